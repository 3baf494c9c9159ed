#pragma once

#include "store/AutomaticSyncReason.h"
#include "store/TimerSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class MountWatcher;
class SyncPreferences;

// Asks for automatic file synchronisations: shortly after a volume holding added folders is mounted and
// on a repeating timer while the periodic preference is on. It also passes unmounts on to the store.
// Main thread only.
class SyncCoordinator : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // Asks for an automatic synchronisation.
        std::function<void(AutomaticSyncReason)> onRequest;
        // Reports an unmounted volume.
        std::function<void(const QString &volume)> onUnmount;
        // Reports a mounted volume and answers whether it holds added folders.
        std::function<bool(const QString &volume)> isKnownVolume;
    };

    // Mounts in quick succession lead to one request this long after the last of them.
    static constexpr std::chrono::milliseconds mountDelay{600};

    // `center` defaults to the system's mount watcher and `timers` to real Qt timers.
    SyncCoordinator(SyncPreferences &preferences, Callbacks callbacks, MountWatcher *center = nullptr,
                    TimerSource *timers = nullptr, QObject *parent = nullptr);
    ~SyncCoordinator() override;

    // Begins watching mounts and sets up the timer; does nothing when already started.
    void start();
    // Ends watching, the timer and a pending mount request.
    void stop();

    bool isStarted() const { return m_started; }
    bool hasTimer() const { return m_timer != nullptr; }

private:
    void setUpTimer();
    void volumeMounted(const QString &volume);
    void volumeUnmounted(const QString &volume);

    SyncPreferences &m_preferences;
    MountWatcher *m_center;
    TimerSource &m_timers;
    Callbacks m_callbacks;
    QList<QMetaObject::Connection> m_observers;
    std::unique_ptr<PendingTimer> m_timer;
    std::unique_ptr<PendingTimer> m_mountWork;
    bool m_started = false;
};
