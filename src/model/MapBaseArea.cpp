#include "model/MapBaseArea.h"

#include <cmath>

namespace {

// The view's top-left corner in world pixels at its zoom, in the world's own copy of its centre.
QPointF topLeft(const MapViewport &view)
{
    const double scale = std::exp2(view.zoom);
    const QPointF middle = MapViewport::worldPoint(view.centre) * scale;
    return middle - QPointF(view.size.width() / 2, view.size.height() / 2);
}

// `x` moved by whole worlds of `width` to lie nearest `near`: the copy of the world that counts.
double nearestCopy(double x, double near, double width)
{
    return x - width * std::round((x - near) / width);
}

} // namespace

MapBaseArea MapBaseArea::around(const MapViewport &view, bool dark, double pixelRatio, int sides)
{
    MapViewport picture = view;
    picture.size = view.size + QSizeF(2 * sides, 2 * sides);
    return {.picture = picture, .dark = dark, .viewSize = view.size, .pixelRatio = pixelRatio};
}

bool MapBaseArea::sameKind(const MapViewport &view, bool dark, double pixelRatio) const
{
    return view.zoom == picture.zoom && dark == this->dark && view.size == viewSize &&
           pixelRatio == this->pixelRatio;
}

std::optional<QPointF> MapBaseArea::offsetOf(const MapViewport &view, bool dark, double pixelRatio) const
{
    if (!sameKind(view, dark, pixelRatio))
        return std::nullopt;
    const QPointF from = topLeft(picture), to = topLeft(view);
    const double worldWidth = MapViewport::tileSize * std::exp2(view.zoom);
    // The world wraps: the view's corner in the copy nearest the picture's middle.
    const double spare = picture.size.width() - view.size.width();
    const double x = nearestCopy(to.x() - from.x(), spare / 2, worldWidth);
    const double y = to.y() - from.y();
    const QPointF snapped(std::round(x * pixelRatio) / pixelRatio, std::round(y * pixelRatio) / pixelRatio);
    if (snapped.x() < 0 || snapped.y() < 0 || snapped.x() > spare ||
        snapped.y() > picture.size.height() - view.size.height())
        return std::nullopt;
    return snapped;
}

bool MapBaseArea::nearEdge(const MapViewport &view) const
{
    const std::optional<QPointF> offset = offsetOf(view, dark, pixelRatio);
    if (!offset)
        return false;
    const double near = margin / 2.0;
    return offset->x() < near || offset->y() < near ||
           offset->x() > picture.size.width() - view.size.width() - near ||
           offset->y() > picture.size.height() - view.size.height() - near;
}

QRectF MapBaseArea::placedIn(const MapViewport &view) const
{
    const double ratio = std::exp2(view.zoom - picture.zoom);
    const QPointF corner = topLeft(picture) * ratio - topLeft(view);
    const QSizeF size = picture.size * ratio;
    const double worldWidth = MapViewport::tileSize * std::exp2(view.zoom);
    // The copy whose middle is nearest the view's.
    const double x =
        nearestCopy(corner.x() + size.width() / 2, view.size.width() / 2, worldWidth) - size.width() / 2;
    return {QPointF(x, corner.y()), size};
}
