/*
 * Swaps a staged application folder with the installed one from a separate process, and swaps back
 * if the new version does not confirm its start. runIfRequested checks the arguments and the
 * staging folder, then HelperRun signals readiness, waits for the application to quit, verifies,
 * exchanges the folders and launches the result. The two sides talk through marker files in the
 * staging folder: ready from the helper, install from the old application, confirmed from
 * confirmLaunch in the new one. Until the staging folder is removed after a swap, it holds the
 * previous copy.
 */
#include "updates/UpdateInstallHelper.h"

#include "platform/SystemErrorText.h"
#include "updates/ApplicationFolderCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace UpdateInstallHelper {
namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` every `step` until it holds or `limit` passed; then asks once more.
bool pollUntil(const std::function<bool()> &done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(step);
    // `done` is asked again even when it has just held, so it must give the same answer twice.
    // With a limit of 250 ms and steps of 100, the looks fall at about 0, 100, 200 and 300 ms.
    return done();
}

// A child of the helper; exit is noticed (and the child reaped) by asking.
class Child
{
public:
    explicit Child(pid_t pid) : m_pid(pid) {}

    bool running()
    {
        if (m_exited)
            return false;
        int status = 0;
        const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for. The exit is remembered because a
        // reaped process id may be given to another process.
        if (result == m_pid || (result < 0 && errno == ECHILD))
            m_exited = true;
        return !m_exited;
    }
    void terminate() const { ::kill(m_pid, SIGTERM); }

private:
    pid_t m_pid;
    bool m_exited = false;
};

bool exists(const QString &path)
{
    // lstat looks at the name itself, so a link whose target is missing still counts as existing.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The staging folder as the helper must find it: no link anywhere in its path or the staged folder's,
// owned by this user, private to them.
bool stagingFolderTrusted(const QString &staging, const QString &staged)
{
    // canonicalFilePath resolves links and is empty for a missing path, so equality demands that
    // both folders exist under exactly these names.
    if (QFileInfo(staging).canonicalFilePath() != staging || QFileInfo(staged).canonicalFilePath() != staged)
        return false;
    struct stat info;
    if (::lstat(QFile::encodeName(staging).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The mode must be exactly 0700; 0750 is refused, and so is 1700 with its sticky bit.
    return info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

class HelperRun
{
public:
    HelperRun(const HelperSetup &setup, QString location, QString staging)
        : m_setup(setup), m_location(std::move(location)), m_staging(std::move(staging)),
          m_staged(QDir(m_staging).filePath(stagedName))
    {
    }

    void run(pid_t application)
    {
        if (!writeMarker(QDir(m_staging).filePath(helperReadyMarker)))
            return removeStaging();
        // The system gives an orphan a new parent, so a changed parent id means the application
        // has quit. Only then is the install marker looked for, and after it the wait for other
        // instances begins.
        if (!pollUntil([application] { return ::getppid() != application; }, m_setup.waits.applicationQuit,
                       m_setup.waits.step) ||
            !exists(QDir(m_staging).filePath(installMarker)) ||
            !pollUntil(m_setup.isOnlyInstance, m_setup.waits.alone, m_setup.waits.step))
            return removeStaging();

        std::optional<UpdateInstallError> refused =
            ApplicationFolderCheck::verifyApplication(m_staged, m_location, std::nullopt, std::nullopt);
        // From a successful exchange on, m_location holds the new version and m_staged the
        // previous one, so removing the staging folder discards the way back.
        if (!refused)
            refused = exchange(m_location, m_staged);
        if (refused) {
            m_setup.log(QStringLiteral("Kestrela: замена приложения не удалась: %1").arg(describe(*refused)));
            launch(m_setup.executable, {failedFlag}, m_setup.log);
            return removeStaging();
        }

        std::optional<pid_t> started =
            launch(m_setup.executable, {readyFlag, QFileInfo(m_staging).fileName()}, m_setup.log);
        // The previous copy is dropped only after the new version has confirmed itself.
        if (started && confirmed(*started))
            return removeStaging();
        rollBack(started);
    }

private:
    bool confirmed(pid_t pid)
    {
        m_newVersion.emplace(pid);
        const QString marker = QDir(m_staging).filePath(confirmedMarker);
        pollUntil([&] { return exists(marker) || !m_newVersion->running(); }, m_setup.waits.confirmation,
                  m_setup.waits.step);
        // The marker decides, not the process: a new version that confirmed and then exited still
        // counts as started.
        return exists(marker);
    }

    void rollBack(const std::optional<pid_t> &started)
    {
        // confirmed has filled m_newVersion whenever `started` holds a value, so the dereference
        // is valid.
        if (started && m_newVersion->running()) {
            m_newVersion->terminate();
            // A new version that will not exit keeps its folder in place; the previous copy then
            // stays in the staging folder and its path is logged.
            if (!pollUntil([&] { return !m_newVersion->running(); }, m_setup.waits.exit, m_setup.waits.step))
                return keepPrevious();
        }
        // The same exchange undoes the first one. A returned value means it failed, and then the
        // staging folder must stay, as it holds the previous copy.
        if (exchange(m_location, m_staged))
            return keepPrevious();
        launch(m_setup.executable, {failedFlag}, m_setup.log);
        removeStaging();
    }

    void keepPrevious() const
    {
        m_setup.log(QStringLiteral("Kestrela: предыдущая копия сохранена в %1").arg(m_staged));
    }

    void removeStaging() const { QDir(m_staging).removeRecursively(); }

    const HelperSetup &m_setup;
    QString m_location;
    QString m_staging;
    QString m_staged;
    std::optional<Child> m_newVersion;
};

} // namespace

void systemLog(const QString &line)
{
    ::openlog("kestrela", LOG_PID, LOG_USER);
    ::syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
    ::closelog();
}

HelperSetup runningSetup()
{
    HelperSetup setup;
    setup.executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // An executable at /opt/Kestrela/bin/app gives /opt/Kestrela.
    setup.applicationFolder =
        QDir::cleanPath(QFileInfo(setup.executable).absolutePath() + QStringLiteral("/.."));
    setup.log = systemLog;
    return setup;
}

bool validStagingName(const QString &name)
{
    if (!name.startsWith(stagingPrefix))
        return false;
    const QString rest = name.mid(stagingPrefix.size());
    // 36 characters is the form without braces that newStagingName makes; the braced form has 38
    // and is refused.
    return rest.size() == 36 && !QUuid::fromString(rest).isNull();
}

QString newStagingName()
{
    return stagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool writeMarker(const QString &path)
{
    // O_EXCL makes an already existing name a failure, so success means that this call created the
    // marker.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<UpdateInstallError> exchange(const QString &first, const QString &second)
{
    // Both names change places in one step, so the application's path is never empty in between.
    // Both must exist on one file system, which is why staging lies beside the application folder.
    if (::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD,
                    QFile::encodeName(second).constData(), RENAME_EXCHANGE) != 0)
        return UpdateInstallError::location;
    return std::nullopt;
}

std::optional<pid_t> launch(const QString &executable, const QStringList &arguments,
                            const std::function<void(const QString &)> &log, int *failure)
{
    QList<QByteArray> storage{QFile::encodeName(executable)};
    for (const QString &argument : arguments)
        storage.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    // argv points into `storage`, which must stay unchanged until posix_spawn returns.
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (error != 0) {
        if (log)
            log(QStringLiteral("Kestrela: перезапуск не удался: %1").arg(systemErrorText(error)));
        if (failure)
            *failure = error;
        return std::nullopt;
    }
    return pid;
}

bool runIfRequested(const QStringList &arguments, const HelperSetup &setup)
{
    if (arguments.size() < 2 || arguments[1] != installFlag)
        return false;
    // From here on the process is the helper, whatever happens; refusals before the marker are silent.
    if (arguments.size() != 4)
        return true;
    bool numeric = false;
    const int application = arguments[3].toInt(&numeric, 10);
    // The later wait watches for the parent to change, so it makes sense only if the named
    // application is the parent now.
    if (!numeric || application != int(::getppid()) || setup.executable.isEmpty())
        return true;
    const QString name = arguments[2];
    if (!validStagingName(name))
        return true;
    const ApplicationFolderCheck::Location location =
        ApplicationFolderCheck::installationLocation(setup.applicationFolder);
    if (location.error)
        return true;
    // An application in /opt/Kestrela has its staging folder directly in /opt.
    const QString staging = QDir(QFileInfo(location.folder).absolutePath()).filePath(name);
    if (!stagingFolderTrusted(staging, QDir(staging).filePath(stagedName)))
        return true;
    HelperRun(setup, location.folder, staging).run(pid_t(application));
    return true;
}

void confirmLaunch(const QStringList &arguments, const QString &applicationFolder,
                   const std::function<void()> &showFailure)
{
    if (arguments.size() < 2)
        return;
    if (arguments[1] == failedFlag) {
        showFailure();
        return;
    }
    if (arguments.size() != 3 || arguments[1] != readyFlag || !validStagingName(arguments[2]))
        return;
    const QString parent = QFileInfo(QDir::cleanPath(applicationFolder)).absolutePath();
    // This is the marker HelperRun polls for; if it does not appear in time, the helper rolls the
    // update back.
    writeMarker(QDir(QDir(parent).filePath(arguments[2])).filePath(confirmedMarker));
}

} // namespace UpdateInstallHelper
