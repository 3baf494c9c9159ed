#pragma once

#include <QPointF>

// The zoom and offset of one duplicate image: a pinch scales within 1 to 8 from the scale at its
// start, a drag moves the image only while zoomed, a double click resets both. The offset is in view
// points, not multiplied by the scale, and has no bounds.
struct ComparisonZoom
{
    static constexpr double minimumScale = 1.0;
    static constexpr double maximumScale = 8.0;

    double scale = 1.0;
    double startScale = 1.0;
    QPointF pan;
    QPointF startPan;

    // `magnification` is the factor since the pinch began.
    void magnify(double magnification);
    void endMagnify();
    void drag(QPointF translation);
    void endDrag();
    void reset();
};
