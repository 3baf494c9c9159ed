#pragma once

#include "model/Photo.h"
#include "model/ViewRect.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Where every card of the photo grid lies, in the grid content's coordinates (origin at the top left
// of the scrolled content, y downwards). The grid has adaptive columns of at least the card size,
// 18 points apart, rows 22 points apart, 16 points of padding all round; a card is as wide as its
// column and as high as its content, and a row is as high as its tallest card (cards sit at the top).
//
// Every frame is computed, none is measured, so the rubber band and clicks on empty space know the
// cards that are scrolled away exactly as well as the visible ones.
class PhotoGridLayout
{
public:
    static constexpr double padding = 16;
    static constexpr double columnSpacing = 18;
    static constexpr double rowSpacing = 22;

    // The largest n with n × size + (n − 1) × 18 ≤ width − 32, at least 1.
    static int columns(double width, double cardSize);

    PhotoGridLayout() = default;
    // `needsReview`: per card, whether it carries the warning line (which makes it taller).
    PhotoGridLayout(double width, double cardSize, const std::vector<bool> &needsReview);
    static PhotoGridLayout of(double width, double cardSize, const QList<Photo> &photos);

    qsizetype count() const { return m_count; }
    int columnCount() const { return m_columns; }
    double columnWidth() const { return m_columnWidth; }
    double cardSize() const { return m_cardSize; }
    // Height of the laid-out rows with the padding; the content is never lower than its viewport.
    double contentHeight() const;
    double contentWidth() const;

    ViewRect cardFrame(qsizetype index) const;
    // The cards whose frames may meet the band [top, bottom): a half-open index range.
    std::pair<qsizetype, qsizetype> cardsBetween(double top, double bottom) const;
    std::optional<qsizetype> cardAt(ViewPoint point) const;
    bool needsReview(qsizetype index) const;

    // Equal layouts put every card in the same frame.
    friend bool operator==(const PhotoGridLayout &, const PhotoGridLayout &) = default;

private:
    // `warned`: the indices of the cards with the warning line, ascending.
    PhotoGridLayout(double width, double cardSize, qsizetype count, std::vector<qsizetype> warned);

    qsizetype rowCount() const;
    double rowTop(qsizetype row) const;
    double rowHeight(qsizetype row) const;
    qsizetype rowOf(double y) const;

    // Rows are plain but for the few with a warned card, so a layout keeps those rows only and
    // computes every top: laying out 100 000 photos costs a pass over their flags and nothing more.
    qsizetype m_count = 0;
    int m_columns = 1;
    double m_width = 0;
    double m_cardSize = 0;
    double m_columnWidth = 0;
    double m_plainHeight = 0;
    double m_warnedHeight = 0;
    std::vector<qsizetype> m_warnedCards;
    std::vector<qsizetype> m_warnedRows;
};
