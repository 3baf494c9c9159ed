/*
 * Each gesture works from the scale or offset stored when the last one ended, so repeated calls
 * within a gesture replace each other instead of adding up.
 */
#include "duplicates/ComparisonZoom.h"

#include <algorithm>

void ComparisonZoom::magnify(double magnification)
{
    scale = std::clamp(magnification * startScale, minimumScale, maximumScale);
}

void ComparisonZoom::endMagnify()
{
    // From a start of 2, a factor of 3 gives 6, which becomes the next start. Back at 1 the offset
    // is dropped, so the picture is centred again.
    startScale = scale;
    if (scale == minimumScale) {
        pan = {};
        startPan = {};
    }
}

void ComparisonZoom::drag(QPointF translation)
{
    if (scale > minimumScale)
        pan = startPan + translation;
}

void ComparisonZoom::endDrag()
{
    startPan = pan;
}

void ComparisonZoom::reset()
{
    *this = ComparisonZoom();
}
