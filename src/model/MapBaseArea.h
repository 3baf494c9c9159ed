#pragma once

#include "model/MapViewport.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <optional>

// The part of the world one picture of the map's base layer holds (sea, land, borders and
// graticule: what stays as names, pins and the marker change): the view it was made for with a
// margin on every side, at that view's zoom, style, size and device pixel ratio. A frame whose view
// lies within the picture is a copy of part of it; another zoom, style, view size or pixel ratio, or
// a view that left it, needs a new picture.
struct MapBaseArea
{
    // Logical pixels the picture reaches beyond the view on each side: the drag a picture serves.
    static constexpr int margin = 256;

    // The picture's own view: the centre and zoom of the view it was made for, its size with the margins.
    MapViewport picture;
    bool dark = false;
    QSizeF viewSize;
    double pixelRatio = 1;

    // The picture for `view` with `sides` logical pixels around it; one without (made at once, so
    // as quickly as the view alone) is near its edge from the start.
    static MapBaseArea around(const MapViewport &view, bool dark, double pixelRatio, int sides = margin);

    // Whether the picture was made at the view's zoom, style, size and pixel ratio, wherever it lies.
    bool sameKind(const MapViewport &view, bool dark, double pixelRatio) const;
    // Where the view's top-left corner lies in the picture, in logical pixels snapped to device
    // pixels (so a copy never blurs); none when the picture does not hold the whole view.
    std::optional<QPointF> offsetOf(const MapViewport &view, bool dark, double pixelRatio) const;
    // Whether the view holds but came within half the margin of the picture's edge, so the next
    // picture is best made now, before a drag leaves this one.
    bool nearEdge(const MapViewport &view) const;
    // Where the picture lies on the screen of `view` (any zoom), in logical pixels: how an old
    // picture stands in for the new one until it is made.
    QRectF placedIn(const MapViewport &view) const;
};
