#pragma once

#include <QFont>

// The system font at the point sizes the window's texts are designed with.
struct WindowFonts
{
    static QFont sized(QFont font, int points, bool semibold = false)
    {
        font.setPointSize(points);
        if (semibold)
            font.setWeight(QFont::DemiBold);
        return font;
    }
};
