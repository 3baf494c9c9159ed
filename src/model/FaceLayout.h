#pragma once

#include "model/ViewRect.h"

#include <QList>
#include <QString>
#include <optional>

// A face as drawn over a photo: its id and its rectangle in view coordinates.
struct FaceRegion
{
    QString id;
    ViewRect rect;
};

// Where faces and their labels sit over a photo fitted into a view, and which face the pointer is
// over. Functions that find nothing give the zero rectangle, so callers can draw the result as is.
class FaceLayout
{
public:
    static constexpr double smallestDrawnFace = 12;
    static constexpr double plainLabelWidth = 260;
    static constexpr double suggestedLabelWidth = 380;
    static constexpr double labelHeight = 40;
    static constexpr double labelOffset = 42;
    static constexpr double hoverMargin = 3;

    // The image fitted into the canvas without distortion and centred.
    static ViewRect imageRect(double width, double height, ViewSize canvas);
    // A face box (x, y, width, height as fractions of the image) on the image rectangle; a box that
    // reaches beyond the image is clipped to it.
    static ViewRect faceRect(const QList<double> &box, const ViewRect &image);
    // The rectangle dragged from `from` to `to`, limited to the image; a drag must start on the image.
    static ViewRect selectionRect(ViewPoint from, ViewPoint to, const ViewRect &image);
    // The face box a hand-drawn drag stands for, or none when it is too small or off the image.
    static std::optional<QList<double>> manualBox(ViewPoint from, ViewPoint to, const ViewRect &image);
    // The smallest face under the point, so a face inside a larger one stays reachable.
    static std::optional<QString> hoveredFace(ViewPoint point, const QList<FaceRegion> &regions);
    // The name label above a face, kept inside the canvas.
    static ViewRect labelRect(const ViewRect &face, ViewSize canvas, bool suggested);
    // Like hoveredFace, but the face whose label is shown stays hovered while the pointer is on the
    // label or travels the strip between the face and its label.
    static std::optional<QString> hoverTarget(ViewPoint point, const QList<FaceRegion> &regions,
                                              const std::optional<QString> &current, ViewSize canvas,
                                              bool suggested);
};
