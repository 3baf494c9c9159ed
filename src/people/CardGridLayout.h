#pragma once

#include "model/ViewRect.h"

#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Where every item of a people or face grid lies, in the content's coordinates: adaptive columns of at
// least the minimum width, cards flowing left to right and rows as high as their tallest card (cards
// sit at the top). A wide item (a section's header) takes a row of its own across all columns.
//
// Every frame is computed from the items' heights, so a grid of thousands of cards is laid out without
// a widget per card and scrolls to any of them exactly.
class CardGridLayout
{
public:
    struct Spacing
    {
        double padding = 24;
        double column = 18;
        double row = 22;
    };

    // The largest n with n × minimum + (n − 1) × column spacing ≤ width − 2 × padding, at least 1.
    static int columns(double width, double minimumColumnWidth, const Spacing &spacing);

    CardGridLayout() = default;
    // `height(i, columnWidth)`: the height of item i laid out at that width; `wide(i)`: whether it
    // spans the row.
    CardGridLayout(double width, double minimumColumnWidth, const Spacing &spacing, qsizetype count,
                   const std::function<double(qsizetype, double)> &height,
                   const std::function<bool(qsizetype)> &wide = {});

    qsizetype count() const { return qsizetype(m_frames.size()); }
    int columnCount() const { return m_columns; }
    double columnWidth() const { return m_columnWidth; }
    double contentHeight() const { return m_contentHeight; }

    ViewRect frame(qsizetype index) const;
    // The items whose rows meet the band [top, bottom): a half-open index range.
    std::pair<qsizetype, qsizetype> itemsBetween(double top, double bottom) const;
    std::optional<qsizetype> itemAt(ViewPoint point) const;

private:
    struct Row
    {
        double top = 0;
        qsizetype first = 0;
    };

    int m_columns = 1;
    double m_columnWidth = 0;
    double m_contentHeight = 0;
    std::vector<ViewRect> m_frames;
    std::vector<Row> m_rows;
};
