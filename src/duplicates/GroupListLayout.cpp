/*
 * Turns row heights into a sorted list of top positions once, then answers questions about
 * position and scrolling from it by binary search.
 */
#include "duplicates/GroupListLayout.h"

#include <algorithm>

GroupListLayout::GroupListLayout(const QList<int> &heights) : m_heights(heights)
{
    m_tops.reserve(heights.size());
    int y = 0;
    // Heights 50 and 70 give tops 0 and 60, with the 10 pixels of spacing in between.
    for (const int h : heights) {
        m_tops.append(y);
        y += h + spacing;
    }
}

int GroupListLayout::contentHeight() const
{
    // The last row has no spacing after it: with heights 50 and 70 the content is 60 + 70 = 130
    // high.
    return m_tops.isEmpty() ? 0 : m_tops.last() + m_heights.last();
}

qsizetype GroupListLayout::rowAt(int y) const
{
    if (y < 0 || m_tops.isEmpty())
        return -1;
    // Finds the last row that starts at or above `y`. With tops 0 and 60 and a first height of 50,
    // `y` = 55 finds row 0, but 55 is past its bottom, so the result is -1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    const qsizetype row = (after - m_tops.cbegin()) - 1;
    return y < m_tops[row] + m_heights[row] ? row : -1;
}

std::pair<qsizetype, qsizetype> GroupListLayout::visibleRows(int top, int height) const
{
    // The first row whose bottom is below `top`.
    qsizetype first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin();
    // The search gives the first row that starts below `top`; the row before it counts too if it
    // reaches past `top`.
    if (first > 0 && m_tops[first - 1] + m_heights[first - 1] > top)
        --first;
    const qsizetype last = std::lower_bound(m_tops.cbegin(), m_tops.cend(), top + height) - m_tops.cbegin();
    // `max` keeps the range from running backwards, so a loop over it does nothing when no row is
    // in view.
    return {first, std::max(first, last)};
}

int GroupListLayout::scrollToShow(qsizetype row, int scroll, int viewport) const
{
    if (row < 0 || row >= count())
        return scroll;
    const int rowTop = m_tops[row];
    const int rowBottom = rowTop + m_heights[row];
    // A row cut off at the top is aligned to the top, one cut off below to the bottom: a row from
    // 60 to 130 in a viewport 100 high at scroll 0 gives 30.
    if (rowTop < scroll)
        return rowTop;
    if (rowBottom > scroll + viewport)
        return std::max(0, rowBottom - viewport);
    return scroll;
}
