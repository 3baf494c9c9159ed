/*
 * Counts open batches and holds the callback back until the outermost one closes.
 */
#include "window/ChangeBatch.h"

void ChangeBatch::end()
{
    if (--m_depth > 0 || !m_changedInBatch)
        return;
    // Cleared first, because the callback may open and end a batch itself.
    m_changedInBatch = false;
    m_ended();
}

void ChangeBatch::changed()
{
    if (m_depth > 0) {
        m_changedInBatch = true;
        return;
    }
    m_ended();
}
