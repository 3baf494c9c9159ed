#include "grid/PhotoGridLayout.h"

#include "grid/PhotoCardGeometry.h"

#include <algorithm>
#include <cmath>

int PhotoGridLayout::columns(double width, double cardSize)
{
    if (!(cardSize > 0) || !std::isfinite(width))
        return 1;
    const double n = std::floor((width - 2 * padding + columnSpacing) / (cardSize + columnSpacing));
    // Clamped before the conversion: a huge width must not overflow the integer.
    return int(std::clamp(n, 1.0, 100000.0));
}

PhotoGridLayout::PhotoGridLayout(double width, double cardSize, const std::vector<bool> &needsReview)
    : m_count(qsizetype(needsReview.size())), m_columns(columns(width, cardSize)), m_width(width),
      m_cardSize(cardSize), m_needsReview(needsReview)
{
    const double available = width - 2 * padding - (m_columns - 1) * columnSpacing;
    m_columnWidth = std::max(cardSize, available / m_columns);

    const double plain = PhotoCardGeometry::cardHeight(cardSize, false);
    const double warned = PhotoCardGeometry::cardHeight(cardSize, true);
    const qsizetype rows = (m_count + m_columns - 1) / m_columns;
    m_rowTops.reserve(size_t(rows));
    m_rowHeights.reserve(size_t(rows));
    double top = padding;
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype first = row * m_columns;
        const qsizetype end = std::min(m_count, first + m_columns);
        const bool anyWarned = std::any_of(needsReview.begin() + first, needsReview.begin() + end,
                                           [](bool flag) { return flag; });
        const double height = anyWarned ? warned : plain;
        m_rowTops.push_back(top);
        m_rowHeights.push_back(height);
        top += height + rowSpacing;
    }
}

PhotoGridLayout PhotoGridLayout::of(double width, double cardSize, const QList<Photo> &photos)
{
    std::vector<bool> needsReview;
    needsReview.reserve(size_t(photos.size()));
    for (const Photo &photo : photos)
        needsReview.push_back(photo.needsReview.value_or(false));
    return PhotoGridLayout(width, cardSize, needsReview);
}

double PhotoGridLayout::contentHeight() const
{
    if (m_rowTops.empty())
        return 2 * padding;
    return m_rowTops.back() + m_rowHeights.back() + padding;
}

double PhotoGridLayout::contentWidth() const
{
    return std::max(m_width, 2 * padding + m_columns * m_columnWidth + (m_columns - 1) * columnSpacing);
}

ViewRect PhotoGridLayout::cardFrame(qsizetype index) const
{
    if (index < 0 || index >= m_count)
        return ViewRect::null();
    const qsizetype row = index / m_columns;
    const qsizetype column = index % m_columns;
    // A card is as high as its own content; only the row takes the tallest card's height.
    return {padding + double(column) * (m_columnWidth + columnSpacing), m_rowTops[size_t(row)], m_columnWidth,
            PhotoCardGeometry::cardHeight(m_cardSize, m_needsReview[size_t(index)])};
}

qsizetype PhotoGridLayout::rowOf(double y) const
{
    // The last row whose top is at or above y.
    const auto it = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), y);
    return qsizetype(it - m_rowTops.begin()) - 1;
}

std::pair<qsizetype, qsizetype> PhotoGridLayout::cardsBetween(double top, double bottom) const
{
    if (m_rowTops.empty() || bottom <= top)
        return {0, 0};
    const qsizetype firstRow = std::max<qsizetype>(0, rowOf(top));
    const qsizetype lastRow = rowOf(bottom);
    if (lastRow < firstRow)
        return {0, 0};
    return {firstRow * m_columns, std::min(m_count, (lastRow + 1) * m_columns)};
}

std::optional<qsizetype> PhotoGridLayout::cardAt(ViewPoint point) const
{
    const qsizetype row = rowOf(point.y);
    if (row < 0 || m_columns < 1)
        return std::nullopt;
    const double column = std::floor((point.x - padding) / (m_columnWidth + columnSpacing));
    if (column < 0 || column >= m_columns)
        return std::nullopt;
    const qsizetype index = row * m_columns + qsizetype(column);
    if (index >= m_count)
        return std::nullopt;
    if (cardFrame(index).contains(point))
        return index;
    return std::nullopt;
}
