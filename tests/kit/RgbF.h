#pragma once

#include <QColor>

// A colour from float components, as the palettes under test are written.
inline QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
