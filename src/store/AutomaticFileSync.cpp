/*
 * Decides when an automatic file synchronisation runs. Reasons arrive through request(), from the
 * coordinator by way of the store, or from the thumbnail check; they start a run at once or wait
 * in m_pending. The store collects waiting work through takeDue() once it is idle. The store and
 * the setup are held by reference and must outlive this object.
 */
#include "store/AutomaticFileSync.h"

#include "store/BackendCommand.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace {

QStringList automaticSync()
{
    return {Command::syncFiles, Argument::automatic};
}

} // namespace

AutomaticFileSync::AutomaticFileSync(Store &store, const StoreSetup &setup) : m_store(store), m_setup(setup)
{
}

AutomaticFileSync::~AutomaticFileSync() = default;

void AutomaticFileSync::start()
{
    // The startup check is only marked here; it runs when takeDue() is next asked.
    coordinator().start();
    m_startupCheckPending = m_setup.syncPreferences->onLaunch();
}

void AutomaticFileSync::pause(bool paused)
{
    // The flag must change before runDeferred(), because takeDue() holds remembered reasons back
    // while it is set.
    m_paused = paused;
    if (!paused)
        m_store.runDeferred();
}

bool AutomaticFileSync::counts(AutomaticSyncReason reason) const
{
    const SyncPreferences &preferences = *m_setup.syncPreferences;
    switch (reason) {
    case AutomaticSyncReason::periodic:
        return preferences.periodic();
    case AutomaticSyncReason::mounted:
        return preferences.onMount();
    case AutomaticSyncReason::missingPhoto:
    case AutomaticSyncReason::resumed:
    case AutomaticSyncReason::thumbnailsMissing:
        return true;
    }
    return false;
}

void AutomaticFileSync::request(AutomaticSyncReason reason)
{
    // A reason the preferences switch off is dropped, not remembered.
    if (!counts(reason))
        return;
    if (m_store.process() || m_paused) {
        // The set keeps a reason once, so ten mounts during a long command lead to one run.
        m_pending.insert(reason);
        return;
    }
    if (!m_store.data().roots.isEmpty())
        m_store.run(automaticSync());
}

bool AutomaticFileSync::takeDue(bool hasFolders)
{
    // The startup check ignores the pause and the folders and leaves m_pending alone: with a mount
    // also waiting, the first call answers for startup and the second for the mount.
    if (m_startupCheckPending) {
        m_startupCheckPending = false;
        return true;
    }
    if (m_pending.isEmpty() || m_paused)
        return false;
    // Asked again here because preferences may have changed since, and remember() adds reasons
    // without asking.
    const bool applies = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                     [this](AutomaticSyncReason reason) { return counts(reason); });
    m_pending.clear();
    return applies && hasFolders;
}

void AutomaticFileSync::checkThumbnails(const Catalog &catalog)
{
    // The worker gets copies of the catalog and the check function, so it never reaches into this
    // object.
    m_thumbnailCheck.run(
        *QThreadPool::globalInstance(),
        [catalog, missing = m_setup.thumbnailsMissing] { return missing(catalog); },
        [this](bool missing) {
            // A check already on its way makes them too.
            const QList<QStringList> &waiting = m_store.deferredActions();
            const bool checkComing =
                m_store.runningFileSync() || m_startupCheckPending ||
                std::any_of(waiting.cbegin(), waiting.cend(), [](const QStringList &queued) {
                    return BackendCommand(queued).raises(BackendCommandRow::StoreFlag::fileSync);
                });
            if (missing && !checkComing)
                request(AutomaticSyncReason::thumbnailsMissing);
        });
}

SyncCoordinator &AutomaticFileSync::coordinator()
{
    if (!m_coordinator) {
        // The callbacks hold a guarded pointer: once the store is gone they do nothing, and no
        // volume is known.
        QPointer<Store> store(&m_store);
        SyncCoordinator::Callbacks callbacks;
        callbacks.onRequest = [store](AutomaticSyncReason reason) {
            if (store)
                store->requestFileSync(reason);
        };
        callbacks.onUnmount = [store](const QString &volume) {
            if (store)
                store->volumeUnmounted(volume);
        };
        callbacks.isKnownVolume = [store](const QString &volume) {
            return store && store->knownVolume(volume);
        };
        m_coordinator = std::make_unique<SyncCoordinator>(*m_setup.syncPreferences, std::move(callbacks),
                                                          m_setup.mountWatcher, m_setup.timers);
    }
    return *m_coordinator;
}
