#include "support/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

// The built program itself, started with throw-away folders, asked to end as a desktop session
// does. It must end through its own quit sequence with status 0, not be cut off by the signal.
TEST(KestrelaProcess, EndsWithStatusZeroWhenTheSessionAsksItToEnd)
{
    ensureQtApplication();
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        QTemporaryDir scratch;
        const QDir folders(scratch.path());
        for (const char *name : {"config", "data", "runtime"})
            ASSERT_TRUE(folders.mkdir(QString::fromLatin1(name)));
        QFile::setPermissions(folders.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.filePath(QStringLiteral("runtime")));
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("intercept_tls_get_addr=0:suppressions=" KESTRELA_SOURCE_DIR "/tests/lsan.supp"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(KESTRELA_APP_DIR "/bin/kestrela"), {});
        ASSERT_TRUE(program.waitForStarted());

        // The instance socket is made after the signals are taken over and before the window opens.
        const QDir runtime(folders.filePath(QStringLiteral("runtime")));
        ASSERT_TRUE(waitUntil(
            [&] { return !runtime.entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty(); }, 30000));
        // Known by its own name to ps, top and pgrep, also after starting itself again for huge pages.
        QFile name(QStringLiteral("/proc/%1/comm").arg(program.processId()));
        ASSERT_TRUE(name.open(QIODevice::ReadOnly));
        EXPECT_EQ(name.readAll().trimmed(), "kestrela");
        ::kill(pid_t(program.processId()), signalNumber);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}
