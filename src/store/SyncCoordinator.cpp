/*
 * Turns two triggers, a repeating timer and the mounting of a known volume, into onRequest calls;
 * the synchronisation itself is left to the callback's owner. Both work only between start() and
 * stop(). The preferences are read when a timer is set and again when it fires, so switching one
 * off in between suppresses the request.
 */
#include "store/SyncCoordinator.h"

#include "platform/MountWatcher.h"
#include "store/SyncPreferences.h"

#include <QPointer>

SyncCoordinator::SyncCoordinator(SyncPreferences &preferences, Callbacks callbacks, MountWatcher *center,
                                 TimerSource *timers, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_center(center ? center : MountWatcher::system()),
      m_timers(timers ? *timers : QtTimerSource::shared()), m_callbacks(std::move(callbacks))
{
    // Any change of a synchronisation preference restarts the countdown from the beginning.
    QPointer<SyncCoordinator> self(this);
    // The destructor does not withdraw this callback from the preferences, so the guarded pointer
    // makes it harmless once the coordinator is gone.
    m_preferences.setChanged([self] {
        if (self)
            self->setUpTimer();
    });
}

SyncCoordinator::~SyncCoordinator()
{
    stop();
}

void SyncCoordinator::start()
{
    // A second pass would connect the signals twice and handle each mount twice.
    if (m_started)
        return;
    // Set before setUpTimer(), which starts nothing while this is false.
    m_started = true;
    if (m_center) {
        m_observers.append(
            connect(m_center, &MountWatcher::volumeMounted, this, &SyncCoordinator::volumeMounted));
        m_observers.append(
            connect(m_center, &MountWatcher::volumeUnmounted, this, &SyncCoordinator::volumeUnmounted));
    }
    setUpTimer();
}

// Returns to the state before start(), so the coordinator can be started again; a repeated call
// finds nothing to undo.
void SyncCoordinator::stop()
{
    m_timer.reset();
    m_mountWork.reset();
    for (const QMetaObject::Connection &observer : m_observers)
        disconnect(observer);
    m_observers.clear();
    m_started = false;
}

void SyncCoordinator::setUpTimer()
{
    // Dropped before the check, so turning the periodic preference off ends the running timer.
    m_timer.reset();
    if (!m_started || !m_preferences.periodic())
        return;
    std::chrono::seconds interval(SyncPreferences::effectiveInterval(m_preferences.interval()));
    QPointer<SyncCoordinator> self(this);
    m_timer = m_timers.start(interval, true, [self] {
        if (self && self->m_preferences.periodic() && self->m_callbacks.onRequest)
            self->m_callbacks.onRequest(AutomaticSyncReason::periodic);
    });
}

void SyncCoordinator::volumeMounted(const QString &volume)
{
    if (volume.isEmpty())
        return;
    // Asked whatever the preferences say: the store re-checks the folders on the volume meanwhile.
    bool known = m_callbacks.isKnownVolume && m_callbacks.isKnownVolume(volume);
    if (!m_preferences.onMount() || !known)
        return;
    QPointer<SyncCoordinator> self(this);
    // Replacing the held timer cancels the earlier one: known volumes mounted at 0 and 400 ms give
    // one request at 1000 ms.
    m_mountWork = m_timers.start(mountDelay, false, [self] {
        if (self && self->m_preferences.onMount() && self->m_callbacks.onRequest)
            self->m_callbacks.onRequest(AutomaticSyncReason::mounted);
    });
}

void SyncCoordinator::volumeUnmounted(const QString &volume)
{
    // Passed on at once, whatever the preferences say; a pending mount request stays scheduled.
    if (volume.isEmpty() || !m_callbacks.onUnmount)
        return;
    m_callbacks.onUnmount(volume);
}
