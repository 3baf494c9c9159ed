#pragma once

#include "store/BackgroundWork.h"
#include "store/Store.h"

#include <QThreadPool>
#include <QUuid>
#include <cstdint>
#include <utility>

// Works a value out of the store's published catalog on a pool thread and hands it to the main thread
// only while it is still current: no later run was started and the store still shows the index it was
// made from. So a pane keeps showing what it has until the newest catalog's value arrives, and a slow
// value of an older catalog never overwrites a newer one. The work gets copies of the catalog and its
// index, which share their data with the store's, so starting costs the main thread nothing.
class CatalogWork
{
public:
    explicit CatalogWork(const Store &store, QThreadPool &pool = *QThreadPool::globalInstance())
        : m_store(store), m_pool(pool)
    {
    }
    CatalogWork(const CatalogWork &) = delete;
    CatalogWork &operator=(const CatalogWork &) = delete;

    // `work(const Catalog &, const CatalogIndex &)` runs on the pool; `done(result)` on the main thread,
    // unless the result is no longer current by then or this object has gone.
    template <typename Work, typename Done> void run(Work work, Done done)
    {
        const std::uint64_t generation = ++m_started;
        const QUuid revision = m_store.index().revision;
        m_work.run(
            m_pool,
            [work = std::move(work), catalog = m_store.data(), index = m_store.index()]() mutable {
                return work(std::as_const(catalog), std::as_const(index));
            },
            [this, generation, revision, done = std::move(done)](auto result) mutable {
                if (generation != m_started)
                    return;
                m_finished = generation;
                if (m_store.index().revision == revision)
                    done(std::move(result));
            });
    }

    // Whether the latest run has not come back yet.
    bool running() const { return m_finished != m_started; }

private:
    const Store &m_store;
    QThreadPool &m_pool;
    std::uint64_t m_started = 0;
    std::uint64_t m_finished = 0;
    BackgroundWork m_work;
};
