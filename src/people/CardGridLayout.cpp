/*
 * Computes the frame of every grid item once, in the constructor, and answers lookups from the
 * result. It fixes the column count and width, then walks the items in order, opening and closing
 * rows and asking for each height at the item's final width. The rows are stored from the top
 * down, so itemsBetween can find them by binary search, and itemAt tests only the frames which
 * that search returns.
 */
#include "people/CardGridLayout.h"

#include <algorithm>
#include <cmath>

int CardGridLayout::columns(double width, double minimumColumnWidth, const Spacing &spacing)
{
    if (!(minimumColumnWidth > 0) || !std::isfinite(width))
        return 1;
    // One spacing is added to both sides because n columns have n - 1 gaps. With the default
    // spacing, width 500 and minimum 100 give 470 / 118, so 3 columns.
    const double n =
        std::floor((width - 2 * spacing.padding + spacing.column) / (minimumColumnWidth + spacing.column));
    // Clamped while still a double, so that the conversion to int stays in range.
    return int(std::clamp(n, 1.0, 100000.0));
}

CardGridLayout::CardGridLayout(double width, double minimumColumnWidth, const Spacing &spacing,
                               qsizetype count, const std::function<double(qsizetype, double)> &height,
                               const std::function<bool(qsizetype)> &wide)
    : m_columns(columns(width, minimumColumnWidth, spacing))
{
    const double available = width - 2 * spacing.padding - (m_columns - 1) * spacing.column;
    m_columnWidth = std::max(minimumColumnWidth, available / m_columns);
    const double rowWidth = m_columns * m_columnWidth + (m_columns - 1) * spacing.column;
    // The columns are centred when the width leaves more than the padding.
    const double left = std::max(spacing.padding, (width - rowWidth) / 2);
    m_frames.reserve(size_t(std::max<qsizetype>(0, count)));

    double top = spacing.padding;
    double rowHeight = 0;
    int column = 0;
    bool rowOpen = false;
    auto closeRow = [&] {
        if (!rowOpen)
            return;
        top += rowHeight + spacing.row;
        rowHeight = 0;
        column = 0;
        rowOpen = false;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const bool spans = wide && wide(i);
        // A wide item ends the row before it here, and setting column to m_columns below makes the
        // item after it start a new row too.
        if (spans || column == m_columns)
            closeRow();
        if (!rowOpen) {
            m_rows.push_back({top, i});
            rowOpen = true;
        }
        const double itemWidth = spans ? rowWidth : m_columnWidth;
        const double itemHeight = height(i, itemWidth);
        m_frames.push_back({left + column * (m_columnWidth + spacing.column), top, itemWidth, itemHeight});
        rowHeight = std::max(rowHeight, itemHeight);
        column = spans ? m_columns : column + 1;
    }
    // The last row is still open after the loop, so its height is added without the row spacing
    // that closeRow would put below it.
    if (rowOpen)
        top += rowHeight;
    else if (!m_rows.empty())
        top -= spacing.row;
    m_contentHeight = top + spacing.padding;
}

ViewRect CardGridLayout::frame(qsizetype index) const
{
    if (index < 0 || index >= count())
        return ViewRect::null();
    return m_frames[size_t(index)];
}

std::pair<qsizetype, qsizetype> CardGridLayout::itemsBetween(double top, double bottom) const
{
    if (m_rows.empty() || bottom <= top)
        return {0, 0};
    auto rowOf = [this](double y) {
        // Finds the last row that starts at or above y, or -1 above the first row; the gap below a
        // row counts as that row's.
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), y,
                                         [](double value, const Row &row) { return value < row.top; });
        return qsizetype(it - m_rows.begin()) - 1;
    };
    const qsizetype first = std::max<qsizetype>(0, rowOf(top));
    const qsizetype last = rowOf(bottom);
    if (last < first)
        return {0, 0};
    const qsizetype end = size_t(last + 1) < m_rows.size() ? m_rows[size_t(last + 1)].first : count();
    return {m_rows[size_t(first)].first, end};
}

std::optional<qsizetype> CardGridLayout::itemAt(ViewPoint point) const
{
    const auto [first, end] = itemsBetween(point.y, point.y + 1);
    for (qsizetype i = first; i < end; ++i)
        if (m_frames[size_t(i)].contains(point))
            return i;
    return std::nullopt;
}
