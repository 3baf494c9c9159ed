#pragma once

#include "updates/UpdateInstallError.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

// The install helper: a second run of the application's own executable that swaps the staged
// application folder with the installed one once the application has quit, starts the new version,
// waits for it to confirm, and puts the previous version back when it does not. The helper has no
// QApplication; the two processes talk only through marker files in the staging folder, the command
// line and the parent process id.
namespace UpdateInstallHelper {

inline const QString installFlag = QStringLiteral("--kestrela-install-update");
inline const QString readyFlag = QStringLiteral("--kestrela-update-ready");
inline const QString failedFlag = QStringLiteral("--kestrela-update-failed");
inline const QString stagingPrefix = QStringLiteral(".kestrela-update-");
inline const QString stagedName = QStringLiteral("replacement.app");
inline const QString helperReadyMarker = QStringLiteral("helper-ready");
inline const QString installMarker = QStringLiteral("install");
inline const QString confirmedMarker = QStringLiteral("ready");

// Every wait of the helper is a bounded poll.
struct Waits
{
    std::chrono::milliseconds applicationQuit = std::chrono::seconds(30);
    std::chrono::milliseconds alone = std::chrono::seconds(5);
    std::chrono::milliseconds confirmation = std::chrono::seconds(45);
    std::chrono::milliseconds exit = std::chrono::seconds(10);
    std::chrono::milliseconds step = std::chrono::milliseconds(100);
};

struct HelperSetup
{
    // The program's own executable and application folder, taken before anything is exchanged.
    QString executable;
    QString applicationFolder;
    // Whether no other instance of the application runs.
    std::function<bool()> isOnlyInstance = [] { return true; };
    // One line to the system log.
    std::function<void(const QString &)> log;
    Waits waits;
};

// The system log, with the program's own name.
void systemLog(const QString &line);
// The setup of the running program: its executable and folder from /proc/self/exe, the system log.
HelperSetup runningSetup();

// False for an ordinary start. True when the process was started as the helper: it has done its work
// (or refused silently) and must end at once.
bool runIfRequested(const QStringList &arguments, const HelperSetup &setup);

// At launch: with the failed flag asks for the failure alert; with the ready flag and a staging
// name writes the confirmation marker into that staging folder beside the application folder.
void confirmLaunch(const QStringList &arguments, const QString &applicationFolder,
                   const std::function<void()> &showFailure);

// Whether a name is ".kestrela-update-" and a UUID in its standard 36-character form.
bool validStagingName(const QString &name);
// A new staging folder name.
QString newStagingName();

// Trades the two entries' places in one step; `location` when the file system cannot.
std::optional<UpdateInstallError> exchange(const QString &first, const QString &second);

// Starts a program directly (no shell) with standard input, output and error on /dev/null; the
// process id, or absent after logging why it could not start (and keeping the error number in `failure`).
std::optional<pid_t> launch(const QString &executable, const QStringList &arguments,
                            const std::function<void(const QString &)> &log, int *failure = nullptr);

// Creates an empty file that must not exist yet.
bool writeMarker(const QString &path);

// The helper's failure alert texts, shown by the version that was put back.
inline const QString failureTitle = QStringLiteral("Не удалось установить обновление Kestrela");
inline const QString failureText =
    QStringLiteral("Открыта прежняя версия. Можно продолжить работу или повторить обновление позже.");

} // namespace UpdateInstallHelper
