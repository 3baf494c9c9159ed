#include "store/OutputTail.h"

#include "model/GraphemeClusters.h"

#include <algorithm>

void OutputTail::append(QStringView text)
{
    m_kept += text;
    if (m_kept.size() <= m_trimAt)
        return;
    // The cut falls on a character boundary, so the characters after it are the same in the kept
    // text as in the whole output.
    m_kept.remove(0, GraphemeClusters::trailingStart(m_kept, m_limit));
    // Characters of many code units make even the cut text long; waiting until it has doubled keeps
    // the cost of cutting in proportion to what was appended.
    m_trimAt = std::max(2 * m_limit, 2 * m_kept.size());
}

QString OutputTail::text() const
{
    return m_kept.mid(GraphemeClusters::trailingStart(m_kept, m_limit));
}
