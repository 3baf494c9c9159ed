// A stand-in for the application in the install helper's tests: the same executable plays the
// running application (handing an update over), the helper, and the relaunched version, which
// confirms, stays silent or exits early as "share/probe-mode" in its application folder says.
// Every step is appended to the file named by KESTRELA_PROBE_LOG.

#include "platform/BundleManifest.h"
#include "platform/InstanceLock.h"
#include "updates/UpdateHandOver.h"
#include "updates/UpdateInstallHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <thread>

namespace {

void note(const QString &line)
{
    QFile log(qEnvironmentVariable("KESTRELA_PROBE_LOG"));
    if (log.open(QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

QString mode(const QString &applicationFolder)
{
    QFile file(QDir(applicationFolder).filePath("share/probe-mode"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    UpdateInstallHelper::HelperSetup setup = UpdateInstallHelper::runningSetup();
    setup.log = note;
    const int quitMs = qEnvironmentVariableIntValue("KESTRELA_PROBE_QUIT_MS");
    setup.waits.applicationQuit = std::chrono::milliseconds(quitMs > 0 ? quitMs : 20000);
    setup.waits.alone = std::chrono::milliseconds(5000);
    setup.waits.confirmation =
        std::chrono::milliseconds(qEnvironmentVariableIntValue("KESTRELA_PROBE_CONFIRM_MS"));
    setup.waits.exit = std::chrono::milliseconds(10000);
    setup.waits.step = std::chrono::milliseconds(10);
    const QString lock = qEnvironmentVariable("KESTRELA_PROBE_LOCK");
    setup.isOnlyInstance = [lock] { return InstanceLock::acquire(lock).lock.has_value(); };
    if (UpdateInstallHelper::runIfRequested(arguments, setup)) {
        note("helper ended");
        return 0;
    }

    const BundleManifest manifest = BundleManifest::load(setup.applicationFolder);
    const QString version = manifest.text("CFBundleShortVersionString").value_or("?");
    if (arguments.value(1) == "--probe-hand-over") {
        QCoreApplication application(argc, argv);
        UpdateHandOver::Setup handOver;
        handOver.executable = setup.executable;
        handOver.canRestart = [] { return qEnvironmentVariable("KESTRELA_PROBE_BUSY").isEmpty(); };
        handOver.quit = [] { QCoreApplication::exit(0); };
        UpdateHandOver over(handOver);
        QObject::connect(&over, &UpdateHandOver::finished, [](std::optional<QString> failure) {
            if (failure) {
                note("hand-over failed: " + *failure);
                QCoreApplication::exit(3);
            }
        });
        over.start(arguments.value(2));
        const int status = application.exec();
        note("application " + version + " quit");
        return status;
    }

    note("started " + version + " " + arguments.mid(1).join(' '));
    const QString behaviour = mode(setup.applicationFolder);
    if (behaviour == "silent") {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        return 0;
    }
    if (behaviour == "exit")
        return 1;
    UpdateInstallHelper::confirmLaunch(arguments, setup.applicationFolder, [] { note("failure shown"); });
    return 0;
}
