/*
 * Creates the update checker on the first call to updates() and keeps it for the session. In
 * start() the restart test is installed before checking begins, so the checker has it from the
 * outset.
 */
#include "app/UpdateSession.h"

#include "store/Store.h"

UpdateSession::UpdateSession(UpdateHooks hooks, const QPointer<Store> &store)
    : m_hooks(std::move(hooks)), m_store(store)
{
}

UpdateSession::~UpdateSession() = default;

ApplicationUpdates &UpdateSession::updates()
{
    if (!m_updates)
        m_updates = m_hooks.makeUpdates();
    return *m_updates;
}

void UpdateSession::start()
{
    m_hooks.confirmLaunch();
    updates().setCanRestart([this] { return canRestart(); });
    updates().start();
}

bool UpdateSession::canRestart() const
{
    if (!m_store)
        return false;
    return !m_store->process() && !m_store->busy() && !m_store->syncing() && !m_store->recycling();
}
