/*
 * Chooses which settlements to show on a map view and where each name goes. place() takes
 * candidates in the order given, so an earlier one claims its space before a later one. Three
 * grids of occupied rectangles hold the names placed, the dots placed and the map's marks; a new
 * label is tested against all three. A dot under a placed name is dropped, while one that finds no
 * room for its name is kept without it.
 */
#include "model/SettlementLabels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Placed rectangles bucketed by cells of the view, so a frame of thousands of candidates tests
// each against its neighbours only.
class OccupiedCells
{
public:
    // At least one cell each way, even for an empty view, so the clamps in range() have a valid
    // upper bound.
    explicit OccupiedCells(QSizeF view)
        : m_columns(std::max(1, int(std::ceil(view.width() / cell)))),
          m_rows(std::max(1, int(std::ceil(view.height() / cell)))), m_cells(size_t(m_columns * m_rows))
    {
    }

    // Rectangles that only touch along an edge don't count as overlapping.
    bool overlaps(const QRectF &rect) const
    {
        const Range cells = range(rect);
        for (int row = cells.top; row <= cells.bottom; ++row)
            for (int column = cells.left; column <= cells.right; ++column)
                for (int i : m_cells[size_t(row * m_columns + column)])
                    if (m_rects[size_t(i)].intersects(rect))
                        return true;
        return false;
    }

    void add(const QRectF &rect)
    {
        const int index = int(m_rects.size());
        m_rects.push_back(rect);
        const Range cells = range(rect);
        for (int row = cells.top; row <= cells.bottom; ++row)
            for (int column = cells.left; column <= cells.right; ++column)
                m_cells[size_t(row * m_columns + column)].push_back(index);
    }

private:
    static constexpr double cell = 48;

    struct Range
    {
        int left, right, top, bottom;
    };

    // With cells of 48, a rectangle from x 40 to 100 covers columns 0 to 2. One beyond the view is
    // clamped into the border cells, the same way for add() and overlaps(), so two that intersect
    // still share a cell.
    Range range(const QRectF &rect) const
    {
        return {std::clamp(int(std::floor(rect.left() / cell)), 0, m_columns - 1),
                std::clamp(int(std::floor(rect.right() / cell)), 0, m_columns - 1),
                std::clamp(int(std::floor(rect.top() / cell)), 0, m_rows - 1),
                std::clamp(int(std::floor(rect.bottom() / cell)), 0, m_rows - 1)};
    }

    // Declared before m_cells, whose size is computed from both counts.
    int m_columns;
    int m_rows;
    // Indexes into m_rects; a rectangle spanning several cells is listed in each.
    std::vector<std::vector<int>> m_cells;
    std::vector<QRectF> m_rects;
};

QRectF dotRect(QPointF dot)
{
    using SettlementLabels::dotRadius;
    return {dot.x() - dotRadius, dot.y() - dotRadius, 2 * dotRadius, 2 * dotRadius};
}

} // namespace

// Each band includes its lower zoom: 5 gives 300'000, while 4.9 still gives 1'000'000.
quint32 SettlementLabels::minimumPopulation(double zoom)
{
    if (zoom < 3)
        return std::numeric_limits<quint32>::max();
    if (zoom < 4)
        return 3'000'000;
    if (zoom < 5)
        return 1'000'000;
    if (zoom < 6)
        return 300'000;
    if (zoom < 7)
        return 100'000;
    if (zoom < 8)
        return 40'000;
    return 0;
}

QList<SettlementLabels::Placed> SettlementLabels::place(const QList<Candidate> &candidates, QSizeF view,
                                                        const QList<QRectF> &marks)
{
    const QRectF bounds(QPointF(0, 0), view);
    OccupiedCells names(view);
    OccupiedCells marked(view);
    for (const QRectF &mark : marks)
        marked.add(mark);
    OccupiedCells dots(view);
    QList<Placed> placed;
    for (int i = 0; i < candidates.size(); ++i) {
        const Candidate &candidate = candidates[i];
        const QRectF dot = dotRect(candidate.dot);
        // Only the dot's centre must lie in the view; its edge may stick out.
        if (!bounds.contains(candidate.dot) || names.overlaps(dot))
            continue;
        const double top = candidate.dot.y() - candidate.label.height() / 2;
        const QRectF right(candidate.dot.x() + labelGap, top, candidate.label.width(),
                           candidate.label.height());
        const QRectF left(candidate.dot.x() - labelGap - candidate.label.width(), top,
                          candidate.label.width(), candidate.label.height());
        Placed mark{.candidate = i};
        // A place under one of the map's marks (the photo's own town under its pin) is named beside
        // the mark, where the name can be read, once neither side of the dot is free. A place just
        // above or below the mark (the town of a photo taken at sea, off its coast) is named beside
        // its dot, moved up or down off the mark, else beside the mark.
        QList<QRectF> labels{right, left};
        for (const QRectF &cover : marks) {
            const bool under = cover.contains(candidate.dot);
            if (!under && !cover.intersects(right) && !cover.intersects(left))
                continue;
            if (!under) {
                // For a dot above the mark's centre, a mark top at 100 and a label 12 high put the
                // label's top at 88 less half the gap, just clear of the mark.
                const double moved = candidate.dot.y() < cover.center().y()
                                         ? cover.top() - labelGap / 2 - candidate.label.height()
                                         : cover.bottom() + labelGap / 2;
                labels += {right.translated(0, moved - top), left.translated(0, moved - top)};
            }
            labels +=
                {QRectF(cover.right() + labelGap, top, candidate.label.width(), candidate.label.height()),
                 QRectF(cover.left() - labelGap - candidate.label.width(), top, candidate.label.width(),
                        candidate.label.height())};
        }
        // The first free position wins, so the list is in order of preference: right, left, then
        // those added for each mark in turn.
        for (const QRectF &label : std::as_const(labels)) {
            if (bounds.contains(label) && !names.overlaps(label) && !dots.overlaps(label) &&
                !marked.overlaps(label)) {
                mark.label = label;
                names.add(label);
                break;
            }
        }
        // Added after the search, so a label is tested against earlier dots but not its own.
        dots.add(dot);
        placed.append(mark);
    }
    return placed;
}
