/*
 * Turns a width, a card size and the indices of the warned cards into frames by arithmetic.
 * Construction fixes the column count, the column width and the rows that hold a warned card;
 * rowTop and rowHeight then derive a row from those, and cardFrame builds a card's frame on top.
 * The way back, from a point or a band to cards, goes through rowOf. Both warned lists must stay
 * ascending, since they are searched by bisection.
 */
#include "grid/PhotoGridLayout.h"

#include "grid/PhotoCardGeometry.h"

#include <algorithm>
#include <cmath>

int PhotoGridLayout::columns(double width, double cardSize)
{
    // Written as a negation so that a NaN card size also ends up with one column.
    if (!(cardSize > 0) || !std::isfinite(width))
        return 1;
    // The extra spacing in the numerator makes up for the last column having no gap after it:
    // width 800 and size 160 give 786 / 178 = 4.4, so 4 columns.
    const double n = std::floor((width - 2 * padding + columnSpacing) / (cardSize + columnSpacing));
    // Clamped before the conversion: a huge width must not overflow the integer.
    return int(std::clamp(n, 1.0, 100000.0));
}

namespace {

std::vector<qsizetype> setIndices(const std::vector<bool> &flags)
{
    std::vector<qsizetype> indices;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            indices.push_back(qsizetype(i));
    return indices;
}

} // namespace

PhotoGridLayout::PhotoGridLayout(double width, double cardSize, const std::vector<bool> &needsReview)
    : PhotoGridLayout(width, cardSize, qsizetype(needsReview.size()), setIndices(needsReview))
{
}

PhotoGridLayout::PhotoGridLayout(double width, double cardSize, qsizetype count,
                                 std::vector<qsizetype> warned)
    : m_count(count), m_columns(columns(width, cardSize)), m_width(width), m_cardSize(cardSize),
      m_plainHeight(PhotoCardGeometry::cardHeight(cardSize, false)),
      m_warnedHeight(PhotoCardGeometry::cardHeight(cardSize, true)), m_warnedCards(std::move(warned))
{
    // What the columns leave over is shared among them: width 800 and size 160 leave 714 for 4
    // columns, 178.5 each. The maximum matters when not even one card fits: at width 100 the
    // column stays 160 wide and contentWidth exceeds the width.
    const double available = width - 2 * padding - (m_columns - 1) * columnSpacing;
    m_columnWidth = std::max(cardSize, available / m_columns);
    // The cards ascend, so their rows do too, and a look at the last row kept is enough to drop
    // repeats: in 4 columns, cards 1, 3 and 9 give rows 0 and 2.
    for (const qsizetype card : m_warnedCards) {
        const qsizetype row = card / m_columns;
        if (m_warnedRows.empty() || m_warnedRows.back() != row)
            m_warnedRows.push_back(row);
    }
}

PhotoGridLayout PhotoGridLayout::of(double width, double cardSize, const QList<Photo> &photos)
{
    // Walking the photos in order yields the ascending indices the private constructor needs. A
    // photo whose flag is unset counts as not warned.
    std::vector<qsizetype> warned;
    for (qsizetype i = 0; i < photos.size(); ++i)
        if (photos[i].needsReview.value_or(false))
            warned.push_back(i);
    return PhotoGridLayout(width, cardSize, photos.size(), std::move(warned));
}

bool PhotoGridLayout::needsReview(qsizetype index) const
{
    return std::binary_search(m_warnedCards.begin(), m_warnedCards.end(), index);
}

qsizetype PhotoGridLayout::rowCount() const
{
    // Rounds up, so a partly filled last row counts: 9 cards in 4 columns make 3 rows.
    return (m_count + m_columns - 1) / m_columns;
}

double PhotoGridLayout::rowTop(qsizetype row) const
{
    // Counts the warned rows strictly above, so a row's own warning does not move its top. With
    // warned rows 0 and 2, row 2 is pushed down once and row 3 twice.
    const auto warnedAbove =
        std::lower_bound(m_warnedRows.begin(), m_warnedRows.end(), row) - m_warnedRows.begin();
    return padding + double(row) * (m_plainHeight + rowSpacing) +
           double(warnedAbove) * (m_warnedHeight - m_plainHeight);
}

double PhotoGridLayout::rowHeight(qsizetype row) const
{
    return std::binary_search(m_warnedRows.begin(), m_warnedRows.end(), row) ? m_warnedHeight : m_plainHeight;
}

double PhotoGridLayout::contentHeight() const
{
    const qsizetype rows = rowCount();
    if (rows == 0)
        return 2 * padding;
    return rowTop(rows - 1) + rowHeight(rows - 1) + padding;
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
    return {padding + double(column) * (m_columnWidth + columnSpacing), rowTop(row), m_columnWidth,
            needsReview(index) ? m_warnedHeight : m_plainHeight};
}

qsizetype PhotoGridLayout::rowOf(double y) const
{
    // The last row whose top is at or above y: tops grow with the row, so a binary search.
    qsizetype below = 0;
    qsizetype count = rowCount();
    while (count > 0) {
        const qsizetype half = count / 2;
        if (rowTop(below + half) <= y) {
            below += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    // `below` now counts the rows whose top is at or above y. The result is -1 when y lies above
    // the first row or there are no rows; a y in the gap under a row, or past the last one, still
    // gives that row.
    return below - 1;
}

std::pair<qsizetype, qsizetype> PhotoGridLayout::cardsBetween(double top, double bottom) const
{
    if (rowCount() == 0 || bottom <= top)
        return {0, 0};
    // A band that starts in the top padding begins at row 0. One that ends there gets -1 as its
    // last row and so an empty range.
    const qsizetype firstRow = std::max<qsizetype>(0, rowOf(top));
    const qsizetype lastRow = rowOf(bottom);
    if (lastRow < firstRow)
        return {0, 0};
    // The last row may be partly filled, so the end is cut to the card count.
    return {firstRow * m_columns, std::min(m_count, (lastRow + 1) * m_columns)};
}

std::optional<qsizetype> PhotoGridLayout::cardAt(ViewPoint point) const
{
    const qsizetype row = rowOf(point.y);
    if (row < 0 || m_columns < 1)
        return std::nullopt;
    // Stays a double until the range check, so that a point far to the side cannot overflow the
    // integer.
    const double column = std::floor((point.x - padding) / (m_columnWidth + columnSpacing));
    if (column < 0 || column >= m_columns)
        return std::nullopt;
    const qsizetype index = row * m_columns + qsizetype(column);
    if (index >= m_count)
        return std::nullopt;
    // Row and column also cover the gaps and the space under a plain card in a warned row; the
    // frame test rules those out.
    if (cardFrame(index).contains(point))
        return index;
    return std::nullopt;
}
