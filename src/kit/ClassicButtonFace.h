#pragma once

#include <QColor>

// How one button of the classic look is drawn in one state: every colour and offset of its face.
// Kept apart from the style so the rules can be checked without painting.
struct ClassicButtonFace
{
    struct State
    {
        bool selected = false;
        bool dark = false;
        bool enabled = true;
        bool pressed = false;
        bool destructive = false;
    };

    QColor label;
    QColor gradientTop;
    QColor gradientBottom;
    QColor highlight; // 1-pixel inner line, inset by 1
    QColor border;    // 0.6-pixel line inside the edge
    double shadowOpacity = 0;
    double shadowOffsetY = 0;
    double faceOffsetY = 0; // the whole face sinks while pressed
    double opacity = 1;     // disabled buttons fade as a whole

    static constexpr double cornerRadius = 6;
    static constexpr double borderWidth = 0.6;
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 6;
    static constexpr int minimumHeight = 32;

    // primaryText: the palette's text colour, used for ordinary labels.
    static ClassicButtonFace of(const State &state, const QColor &primaryText);
};
