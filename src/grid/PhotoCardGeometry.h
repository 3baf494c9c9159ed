#pragma once

#include "model/ViewRect.h"

// The parts of one thumbnail card inside its frame: a column padded 7 points holding the thumbnail
// (0.65 × the card size high) and, 6 points below, a row of the check box and the labels (file name,
// date line of fixed height, and the warning line for a changed file). The padding around them is
// part of the card but belongs to no part: a click there does nothing.
class PhotoCardGeometry
{
public:
    static constexpr double cardPadding = 7;
    static constexpr double spacing = 6;
    static constexpr double thumbnailRatio = 0.65;
    static constexpr double checkBoxSize = 16;
    static constexpr double checkBoxGap = 8;
    static constexpr double nameHeight = 18;
    static constexpr double dateHeight = 16;
    static constexpr double warningHeight = 17;
    static constexpr double cornerRadius = 6;
    static constexpr double thumbnailCornerRadius = 3;

    enum class Part
    {
        none,
        thumbnail,
        checkBox,
        labels,
    };

    static double cardHeight(double cardSize, bool needsReview);

    PhotoCardGeometry(const ViewRect &frame, double cardSize, bool needsReview);

    const ViewRect &frame() const { return m_frame; }
    ViewRect thumbnail() const;
    ViewRect checkBox() const;
    ViewRect labels() const;
    ViewRect name() const;
    ViewRect date() const;
    // Empty for a card without the warning line.
    ViewRect warning() const;

    Part partAt(ViewPoint point) const;

private:
    double rowTop() const;

    ViewRect m_frame;
    double m_cardSize;
    bool m_needsReview;
};
