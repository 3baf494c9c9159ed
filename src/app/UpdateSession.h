#pragma once

#include "app/ApplicationUpdates.h"

#include <QPointer>
#include <memory>

class Store;

// The update checker of this run: made from the hooks on first use, started at launch after the
// launch is confirmed, and allowed to restart the application only while the store is idle (no
// command running, nothing syncing or moving to the Trash).
class UpdateSession
{
public:
    // `store` is the delegate's weak reference; without a store nothing may restart.
    UpdateSession(UpdateHooks hooks, const QPointer<Store> &store);
    ~UpdateSession();

    ApplicationUpdates &updates();
    // Confirms the launch (a relaunch after an update, or a failed one) and starts checking.
    void start();
    bool canRestart() const;

private:
    UpdateHooks m_hooks;
    const QPointer<Store> &m_store;
    std::unique_ptr<ApplicationUpdates> m_updates;
};
