/*
 * Runs one test in two processes. The outer enter() starts the same executable under unshare, with
 * a marker variable and a filter for the current test, and waits; the inner enter() sees the
 * marker, mounts the tmpfs and returns so that the body can run. The outer run then tells skipped,
 * passed and failed apart from the child's exit status and GoogleTest's printed output.
 */
#include "support/MountNamespace.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Without this marker the inner run would start a further child instead of running the body.
const char *insideVariable = "KESTRELA_TEST_IN_MOUNT_NAMESPACE";
}

MountNamespaceRun MountNamespaceRun::enter()
{
    MountNamespaceRun run;
    if (qEnvironmentVariableIsSet(insideVariable)) {
        run.inside = true;
        // `inside` is already true here, but the macro checks skipReason first, so the body does
        // not run without its tmpfs.
        if (!mountTmpfs(QStringLiteral("/mnt")))
            run.skipReason =
                QStringLiteral("this machine refuses to mount a tmpfs in a private mount namespace");
        return run;
    }
    if (::geteuid() != 0) {
        run.skipReason =
            QStringLiteral("real mounts need root (a private mount namespace with tmpfs mounts); "
                           "run the tests as root, as CI does, to cover them");
        return run;
    }
    QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        run.skipReason = QStringLiteral("the program unshare (util-linux) is not installed");
        return run;
    }
    // Null when no test is running, so enter() must be called from within one.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString filter =
        QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The path is resolved here because within unshare /proc/self/exe would name unshare itself.
    child.start(unshare,
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                 QStringLiteral("--gtest_filter=") + filter});
    child.waitForFinished(120000);
    run.childOutput = QString::fromUtf8(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0 &&
        run.childOutput.contains(QStringLiteral("unshare failed"))) {
        run.skipReason = QStringLiteral("this machine refuses a private mount namespace: ") + run.childOutput;
        return run;
    }
    // GoogleTest prints the reason on the line after "Skipped", and the two section() calls cut
    // out just that line.
    if (run.childOutput.contains(QStringLiteral("[  SKIPPED ]"))) {
        run.skipReason =
            run.childOutput.section(QStringLiteral("Skipped\n"), 1).section(QLatin1Char('\n'), 0, 0);
        if (run.skipReason->isEmpty())
            run.skipReason = QStringLiteral("skipped inside the private mount namespace");
        return run;
    }
    // The exit code alone is not enough: a filter that matches no test also ends with 0.
    run.childPassed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                      run.childOutput.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return run;
}

bool mountTmpfs(const QString &target, const QString &source)
{
    QDir().mkpath(target);
    return ::mount(source.toLocal8Bit().constData(), target.toLocal8Bit().constData(), "tmpfs", 0,
                   "size=4m") == 0;
}

bool unmount(const QString &target)
{
    // MNT_DETACH takes the mount out of the tree at once, even while files on it are open.
    return ::umount2(target.toLocal8Bit().constData(), MNT_DETACH) == 0;
}
