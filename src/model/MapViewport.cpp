/*
 * Converts between coordinates, world pixels at zoom 0 and screen pixels, and moves the view. Both
 * directions go through world pixels: the distance from the centre's world point is multiplied by
 * 2^zoom on the way to the screen and divided by it on the way back. Every method that changes the
 * centre or the zoom ends in clamp(), directly or through pan().
 */
#include "model/MapViewport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double scaleAt(double zoom)
{
    return std::exp2(zoom);
}

} // namespace

// The latitude is clamped first because the Mercator y runs to infinity at the poles. Latitude 0
// and longitude 0 give (128, 128), and y grows southwards.
QPointF MapViewport::worldPoint(GeoCoordinate point)
{
    const double latitude = std::clamp(point.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (point.longitude + 180) / 360 * tileSize;
    const double y =
        (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 * tileSize;
    return {x, y};
}

GeoCoordinate MapViewport::coordinateOfWorldPoint(QPointF world)
{
    double longitude = world.x() / tileSize * 360 - 180;
    // std::fmod keeps the sign of its first operand, hence the correction below: -190 becomes -10,
    // then 350, and ends as 170.
    longitude = std::fmod(longitude + 180, 360);
    if (longitude < 0)
        longitude += 360;
    longitude -= 180;
    const double n = std::numbers::pi * (1 - 2 * world.y() / tileSize);
    const double latitude = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {std::clamp(latitude, -maxLatitude, maxLatitude), longitude};
}

QPointF MapViewport::toScreen(GeoCoordinate point) const
{
    const double scale = scaleAt(zoom);
    const QPointF world = worldPoint(point);
    const QPointF middle = worldPoint(centre);
    // With the centre at longitude 170 and the point at -170, dx is 7.1 - 248.9 = -241.8; adding
    // 256 puts the point 14.2 to the right.
    double dx = world.x() - middle.x();
    // The nearer copy of a world that wraps around.
    if (dx > tileSize / 2)
        dx -= tileSize;
    else if (dx < -tileSize / 2)
        dx += tileSize;
    return {size.width() / 2 + dx * scale, size.height() / 2 + (world.y() - middle.y()) * scale};
}

GeoCoordinate MapViewport::toCoordinate(QPointF screen) const
{
    const double scale = scaleAt(zoom);
    const QPointF middle = worldPoint(centre);
    return coordinateOfWorldPoint({middle.x() + (screen.x() - size.width() / 2) / scale,
                                   middle.y() + (screen.y() - size.height() / 2) / scale});
}

void MapViewport::pan(QPointF delta)
{
    // A drag to the right brings what lay to the left into the middle, so the delta is subtracted.
    centre = toCoordinate(QPointF(size.width() / 2, size.height() / 2) - delta);
    clamp();
}

void MapViewport::zoomAbout(double steps, QPointF anchor)
{
    // Must be read before the zoom changes, as toCoordinate() uses the current scale.
    const GeoCoordinate under = toCoordinate(anchor);
    zoom = std::clamp(zoom + steps, minZoom, maxZoom);
    // Keep the coordinate under the pointer where it was.
    const QPointF moved = toScreen(under);
    pan(anchor - moved);
}

void MapViewport::showRegion(GeoCoordinate middle, double latitudeSpan, double longitudeSpan)
{
    centre = middle;
    const QPointF low =
        worldPoint({middle.latitude - latitudeSpan / 2, middle.longitude - longitudeSpan / 2});
    const QPointF high =
        worldPoint({middle.latitude + latitudeSpan / 2, middle.longitude + longitudeSpan / 2});
    // The floor keeps a zero span from dividing by zero; the huge zoom that results is cut to
    // maxZoom by clamp().
    const double worldWidth = std::max(std::fabs(high.x() - low.x()), 1e-9);
    const double worldHeight = std::max(std::fabs(high.y() - low.y()), 1e-9);
    zoom = std::log2(std::min(size.width() / worldWidth, size.height() / worldHeight));
    clamp();
}

void MapViewport::showCountryAround(GeoCoordinate point)
{
    centre = point;
    // A view 800 pixels wide shows 20 degrees, or 14.2 world pixels, at log2(56.25), about zoom
    // 5.8.
    zoom = std::log2(size.width() / (countryLongitudeSpan / 360 * tileSize));
    clamp();
}

void MapViewport::fit(const QList<GeoCoordinate> &points, double padding)
{
    if (points.isEmpty())
        return;
    // The bounds start inside out so that the first point sets all four.
    double left = tileSize, right = 0, top = tileSize, bottom = 0;
    for (const GeoCoordinate &point : points) {
        const QPointF world = worldPoint(point);
        left = std::min(left, world.x());
        right = std::max(right, world.x());
        top = std::min(top, world.y());
        bottom = std::max(bottom, world.y());
    }
    centre = coordinateOfWorldPoint({(left + right) / 2, (top + bottom) / 2});
    const double width = std::max(size.width() - 2 * padding, 1.0);
    const double height = std::max(size.height() - 2 * padding, 1.0);
    const double spanX = right - left, spanY = bottom - top;
    // An axis without spread gets 1e12, which leaves the choice of zoom to the other axis.
    const double fitted =
        spanX <= 0 && spanY <= 0
            ? closeFitZoom
            : std::log2(std::min(spanX > 0 ? width / spanX : 1e12, spanY > 0 ? height / spanY : 1e12));
    zoom = std::min(fitted, closeFitZoom);
    clamp();
}

void MapViewport::clamp()
{
    // A view of zero width makes log2(0), which is minus infinity; NaN would pass through
    // std::clamp unchanged.
    if (!std::isfinite(zoom))
        zoom = minZoom;
    zoom = std::clamp(zoom, minZoom, maxZoom);
    centre.latitude = std::clamp(centre.latitude, -maxLatitude, maxLatitude);
}
