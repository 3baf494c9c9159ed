#pragma once

#include "model/Catalog.h"
#include "store/AutomaticSyncReason.h"
#include "store/BackgroundWork.h"
#include "store/SyncCoordinator.h"

#include <QSet>
#include <memory>

class Store;
struct StoreSetup;

// The automatic file synchronisations ("sync-files auto"): the reasons asked for while the backend
// was busy or the user paused them, the check due after startup, the check asked for when a catalog
// names thumbnails that are gone, and the coordinator that asks on mounts and on the periodic timer.
// The preferences decide which reasons count.
class AutomaticFileSync
{
public:
    AutomaticFileSync(Store &store, const StoreSetup &setup);
    ~AutomaticFileSync();

    bool paused() const { return m_paused; }
    const QSet<AutomaticSyncReason> &pending() const { return m_pending; }
    bool startupCheckPending() const { return m_startupCheckPending; }

    // Starts the coordinator and, when the preferences ask for it, the check after startup.
    void start();
    void pause(bool paused);
    // Runs a synchronisation at once when the store is idle and has folders, else remembers the reason.
    void request(AutomaticSyncReason reason);
    // Remembers the reason until the store is next idle, whatever the preferences say of it.
    void remember(AutomaticSyncReason reason) { m_pending.insert(reason); }
    // Whether a synchronisation is due now that the store is idle: the check after startup, or a
    // remembered reason the preferences let count while not paused and with folders to check. The
    // reasons it answered for are forgotten.
    bool takeDue(bool hasFolders);
    // Looks off the main thread whether `catalog` names thumbnails that are gone and asks for a
    // synchronisation, which makes them again, unless one is on its way.
    void checkThumbnails(const Catalog &catalog);

    // Created on first use, wired to the store.
    SyncCoordinator &coordinator();
    bool hasCoordinator() const { return m_coordinator != nullptr; }

private:
    bool counts(AutomaticSyncReason reason) const;

    Store &m_store;
    const StoreSetup &m_setup;
    QSet<AutomaticSyncReason> m_pending;
    bool m_paused = false;
    bool m_startupCheckPending = false;
    BackgroundWork m_thumbnailCheck;
    std::unique_ptr<SyncCoordinator> m_coordinator;
};
