/*
 * Passes a plan straight to the handler, or keeps the latest one until a handler is set.
 */
#include "store/PhotoTrashHandoff.h"

#include <utility>

void PhotoTrashHandoff::recycle(const PhotoTrashPlan &plan)
{
    if (m_handler)
        m_handler(plan);
    else
        m_pending = plan;
}

void PhotoTrashHandoff::setHandler(Handler handler)
{
    m_handler = std::move(handler);
    if (m_handler && m_pending) {
        // Emptied before the call, so a handler that calls back finds nothing pending.
        const PhotoTrashPlan plan = *std::exchange(m_pending, std::nullopt);
        m_handler(plan);
    }
}
