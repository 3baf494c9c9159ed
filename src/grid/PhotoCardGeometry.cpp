/*
 * Computes the rectangles of a card's parts from its frame, the card size and whether a warning
 * line is present, and maps a point back to a part. The name, date and warning lines are cut from
 * the labels column, which shares its top with the check box through rowTop. cardHeight sums the
 * same constants without a frame, so a change to the vertical arrangement must be made in both
 * places.
 */
#include "grid/PhotoCardGeometry.h"

#include <algorithm>

// For a card size of 200 without a warning, the labels take 18 + 6 + 16 = 40 and the card 7 + 130
// + 6 + 40 + 7 = 190. The warning adds 6 + 17, giving 213.
double PhotoCardGeometry::cardHeight(double cardSize, bool needsReview)
{
    double labels = nameHeight + spacing + dateHeight;
    if (needsReview)
        labels += spacing + warningHeight;
    const double row = std::max(checkBoxSize, labels);
    return cardPadding + cardSize * thumbnailRatio + spacing + row + cardPadding;
}

PhotoCardGeometry::PhotoCardGeometry(const ViewRect &frame, double cardSize, bool needsReview)
    : m_frame(frame), m_cardSize(cardSize), m_needsReview(needsReview)
{
}

ViewRect PhotoCardGeometry::thumbnail() const
{
    // The width follows the frame but the height follows the card size, so a wider frame widens
    // the thumbnail area without making it taller.
    return {m_frame.x + cardPadding, m_frame.y + cardPadding, m_frame.width - 2 * cardPadding,
            m_cardSize * thumbnailRatio};
}

double PhotoCardGeometry::rowTop() const
{
    return m_frame.y + cardPadding + m_cardSize * thumbnailRatio + spacing;
}

ViewRect PhotoCardGeometry::checkBox() const
{
    // Centred on the file name's line, as a check box beside the first line of its label sits.
    return {m_frame.x + cardPadding, rowTop() + (nameHeight - checkBoxSize) / 2, checkBoxSize, checkBoxSize};
}

ViewRect PhotoCardGeometry::labels() const
{
    const double left = m_frame.x + cardPadding + checkBoxSize + checkBoxGap;
    const double right = m_frame.x + m_frame.width - cardPadding;
    double height = nameHeight + spacing + dateHeight;
    if (m_needsReview)
        height += spacing + warningHeight;
    // A frame narrower than 7 + 16 + 8 + 7 = 38 would give a negative width, so it is held at
    // zero.
    return {left, rowTop(), std::max(0.0, right - left), height};
}

ViewRect PhotoCardGeometry::name() const
{
    const ViewRect column = labels();
    return {column.x, column.y, column.width, nameHeight};
}

ViewRect PhotoCardGeometry::date() const
{
    const ViewRect column = labels();
    return {column.x, column.y + nameHeight + spacing, column.width, dateHeight};
}

ViewRect PhotoCardGeometry::warning() const
{
    if (!m_needsReview)
        return {};
    const ViewRect column = labels();
    return {column.x, column.y + nameHeight + spacing + dateHeight + spacing, column.width, warningHeight};
}

// The parts do not overlap. The gaps between them, such as the 8 points between check box and
// labels, give none, like the padding.
PhotoCardGeometry::Part PhotoCardGeometry::partAt(ViewPoint point) const
{
    if (thumbnail().contains(point))
        return Part::thumbnail;
    if (checkBox().contains(point))
        return Part::checkBox;
    if (labels().contains(point))
        return Part::labels;
    return Part::none;
}
