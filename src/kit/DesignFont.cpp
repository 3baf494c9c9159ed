/*
 * Returns changed copies of a font, sized in pixels or points; the overloads without a font start
 * from the application's current one.
 */
#include "kit/DesignFont.h"

#include <QGuiApplication>
#include <algorithm>

QFont DesignFont::pixels(QFont font, double size, QFont::Weight weight)
{
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QFont DesignFont::pixels(double size, QFont::Weight weight)
{
    return pixels(QGuiApplication::font(), size, weight);
}

QFont DesignFont::points(QFont font, double size, QFont::Weight weight)
{
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QFont DesignFont::points(double size, QFont::Weight weight)
{
    return points(QGuiApplication::font(), size, weight);
}

QFont DesignFont::scaled(QFont font, qreal factor)
{
    // A font sized in points reports a pixel size of -1. In pixels, 13 scaled by 1.5 gives 19.5,
    // rounded to 20.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
