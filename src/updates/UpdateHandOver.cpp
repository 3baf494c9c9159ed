/*
 * Starts the install helper as a child process and steers it through marker files in the staging
 * folder. start launches it, then check reruns itself by timer until the helper's ready marker
 * appears, the helper exits or the checks run out. Success writes the install marker before asking
 * for the quit; every ending emits finished.
 */
#include "updates/UpdateHandOver.h"

#include "platform/SystemErrorText.h"
#include "updates/UpdateInstallError.h"
#include "updates/UpdateInstallHelper.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// With WNOHANG, waitpid gives 0 only while the child lives; an exited child is reaped here, and an
// error also counts as not running.
bool helperRunning(pid_t pid)
{
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == 0;
}

} // namespace

UpdateHandOver::UpdateHandOver(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    if (!m_setup.timers)
        m_setup.timers = &QtTimerSource::shared();
}

UpdateHandOver::~UpdateHandOver() = default;

UpdateInstallation::Steps::HandOver UpdateHandOver::installationStep(Setup setup, QObject *owner)
{
    return [setup = std::move(setup), owner](const QString &staged, std::function<void()> beforeQuit,
                                             std::function<void(std::optional<QString>)> done) {
        // The step may be called again, so each call fills in its own copy and leaves the captured
        // setup as it was.
        Setup one = setup;
        one.beforeQuit = std::move(beforeQuit);
        auto *handOver = new UpdateHandOver(std::move(one), owner);
        connect(handOver, &UpdateHandOver::finished, handOver,
                [handOver, done = std::move(done)](std::optional<QString> failure) {
                    handOver->deleteLater();
                    done(failure);
                });
        handOver->start(staged);
    };
}

void UpdateHandOver::removeStaging(const QString &staging)
{
    QDir(staging).removeRecursively();
}

void UpdateHandOver::start(const QString &staged)
{
    // The helper gets just the staging folder's name and rebuilds the path beside the application
    // folder. The process id lets it check that this process is its parent.
    m_staging = QFileInfo(staged).absolutePath();
    int launchFailure = 0;
    m_helper = UpdateInstallHelper::launch(
        m_setup.executable,
        {UpdateInstallHelper::installFlag, QFileInfo(m_staging).fileName(), QString::number(::getpid())}, {},
        &launchFailure);
    if (!m_helper)
        return fail(systemErrorText(launchFailure));
    m_checksLeft = m_setup.checks;
    check();
}

void UpdateHandOver::check()
{
    if (QFileInfo::exists(QDir(m_staging).filePath(UpdateInstallHelper::helperReadyMarker))) {
        if (!m_setup.canRestart()) {
            ::kill(*m_helper, SIGTERM);
            return fail(describe(UpdateInstallError::busy));
        }
        // A refused marker leaves the helper running: it gives up by itself when the application stays.
        if (!UpdateInstallHelper::writeMarker(QDir(m_staging).filePath(UpdateInstallHelper::installMarker)))
            return fail(systemErrorText(errno));
        m_timer.reset();
        // The install marker must exist before the quit: the helper looks for it once this process
        // is gone, and without it drops the update.
        if (m_setup.beforeQuit)
            m_setup.beforeQuit();
        if (m_setup.quit)
            m_setup.quit();
        Q_EMIT finished(std::nullopt);
        return;
    }
    if (!helperRunning(*m_helper))
        return fail(describe(UpdateInstallError::preparation));
    // With 50 checks of 100 ms, the first look and 50 timed ones make 51, so the helper gets about
    // five seconds.
    if (m_checksLeft-- <= 0) {
        ::kill(*m_helper, SIGTERM);
        return fail(describe(UpdateInstallError::preparation));
    }
    m_timer = m_setup.timers->start(m_setup.step, false, [this] { check(); });
}

void UpdateHandOver::fail(const QString &description)
{
    m_timer.reset();
    Q_EMIT finished(description);
}
