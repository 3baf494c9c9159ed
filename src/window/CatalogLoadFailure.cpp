/*
 * Follows the store's two signals and keeps its first-load error as a message until data arrives.
 */
#include "window/CatalogLoadFailure.h"

#include "store/Store.h"

CatalogLoadFailure::CatalogLoadFailure(Store &store)
    : m_store(store), m_loaded(!store.data().catalog.isEmpty())
{
    connect(&store, &Store::dataChanged, this, [this] {
        m_loaded = true;
        set(std::nullopt);
    });
    connect(&store, &Store::errorChanged, this, [this] {
        if (!m_loaded && m_store.error())
            set(m_store.error());
    });
    // Picks up an error raised before the connections existed; no signal is needed, as nobody can
    // listen yet.
    if (!m_loaded && store.error())
        m_message = store.error();
}

void CatalogLoadFailure::set(std::optional<QString> message)
{
    if (message == m_message)
        return;
    m_message = std::move(message);
    Q_EMIT changed();
}
