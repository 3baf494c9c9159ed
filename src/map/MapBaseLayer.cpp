#include "map/MapBaseLayer.h"

#include "map/MapLand.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

namespace {

constexpr double smoothBordersZoom = 6;
// Zoom steps an old picture may be scaled by to stand in for a new one; a larger jump is made at
// once rather than shown as a blur of a few pixels.
constexpr double standInZoomSteps = 2;

QColor seaColour(bool dark)
{
    return dark ? QColor(11, 31, 51) : QColor(170, 211, 223);
}

// Meridians and parallels every 30 degrees, in screen space and only within the view: lines drawn
// across every copy of the world under the map's transform cost a sixth of a frame at world zoom.
// They are upright, so each is a pixel-wide rectangle: as light as a thinner smoothed line and a
// fraction of its cost.
void paintGraticule(QPainter &painter, const MapViewport &viewport, const QColor &colour)
{
    const double scale = std::exp2(viewport.zoom);
    const double worldWidth = MapViewport::tileSize * scale;
    const QPointF middle = MapViewport::worldPoint(viewport.centre);
    const QPointF origin(viewport.size.width() / 2.0 - middle.x() * scale,
                         viewport.size.height() / 2.0 - middle.y() * scale);
    const double top =
        std::max(0.0, origin.y() + MapViewport::worldPoint({MapViewport::maxLatitude, 0}).y() * scale);
    const double bottom =
        std::min(double(viewport.size.height()),
                 origin.y() + MapViewport::worldPoint({-MapViewport::maxLatitude, 0}).y() * scale);
    // Meridians of every copy in view; -180 and 180 meet, so each copy adds those from -180 on.
    const int firstCopy = int(std::floor(-origin.x() / worldWidth)) - 1;
    const int lastCopy = int(std::ceil((viewport.size.width() - origin.x()) / worldWidth));
    for (int copy = firstCopy; copy <= lastCopy; ++copy) {
        for (int lon = -180; lon < 180; lon += 30) {
            const double x =
                origin.x() + copy * worldWidth + MapViewport::worldPoint({0, double(lon)}).x() * scale;
            if (x >= -1 && x <= viewport.size.width() + 1 && top < bottom)
                painter.fillRect(QRectF(std::round(x), std::round(top), 1, std::round(bottom - top)), colour);
        }
    }
    for (int lat = -60; lat <= 60; lat += 30) {
        const double y = origin.y() + MapViewport::worldPoint({double(lat), 0}).y() * scale;
        if (y >= -1 && y <= viewport.size.height() + 1)
            painter.fillRect(QRectF(0, std::round(y), viewport.size.width(), 1), colour);
    }
}

} // namespace

MapBaseLayer::MapBaseLayer(const MapLand &land, QObject *parent) : QObject(parent), m_land(land) {}

void MapBaseLayer::draw(QPainter &painter, const MapViewport &viewport, bool dark, const MapLand &land)
{
    painter.save();
    const QSizeF size = viewport.size;
    painter.fillRect(QRectF(QPointF(), size), seaColour(dark));
    const double scale = std::exp2(viewport.zoom);
    const QPointF middle = MapViewport::worldPoint(viewport.centre);
    const double worldWidth = MapViewport::tileSize * scale;
    // What the view shows, in world pixels at zoom 0 of the world's own copy.
    const QRectF shown(middle.x() - size.width() / 2 / scale, middle.y() - size.height() / 2 / scale,
                       size.width() / scale, size.height() / scale);
    QPen border(dark ? QColor(150, 160, 120) : QColor(150, 140, 125), 0.8);
    border.setCosmetic(true);
    const QTransform base = painter.transform();
    // Copies of the world side by side, as many as the view shows.
    const int copies = int(std::ceil(size.width() / worldWidth / 2)) + 1;
    for (int copy = -copies; copy <= copies; ++copy) {
        const QRectF inCopy = shown.translated(-copy * MapViewport::tileSize, 0);
        if (!inCopy.intersects(land.bounds()) && copy != 0)
            continue;
        QTransform transform;
        transform.translate(size.width() / 2.0 - middle.x() * scale + copy * worldWidth,
                            size.height() / 2.0 - middle.y() * scale);
        transform.scale(scale, scale);
        painter.setTransform(transform * base);
        const QPainterPath outlines = land.visible(viewport.zoom, inCopy);
        // The fill without antialiasing, the borders with it once few of them are in view: the border
        // line covers the fill's edge, and antialiasing the whole world's coasts costs a frame.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(46, 60, 42) : QColor(242, 239, 233));
        painter.drawPath(outlines);
        painter.setRenderHint(QPainter::Antialiasing, viewport.zoom >= smoothBordersZoom);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outlines);
    }
    painter.setTransform(base);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The colour of a 0.6 pixel wide line spread over one pixel.
    paintGraticule(painter, viewport, dark ? QColor(255, 255, 255, 24) : QColor(0, 60, 90, 21));
    painter.restore();
}

QImage MapBaseLayer::make(const MapLand &land, const MapBaseArea &area)
{
    const QSize pixels = (area.picture.size * area.pixelRatio).toSize();
    // Opaque, so that a frame copies it without blending.
    QImage picture(pixels, QImage::Format_RGB32);
    picture.setDevicePixelRatio(area.pixelRatio);
    QPainter painter(&picture);
    draw(painter, area.picture, area.dark, land);
    return picture;
}

void MapBaseLayer::paint(QPainter &painter, const MapViewport &view, bool dark, double pixelRatio)
{
    m_last = Wanted{view, dark, pixelRatio};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (const std::optional<QPointF> offset =
            m_area ? m_area->offsetOf(view, dark, pixelRatio) : std::nullopt) {
        painter.drawImage(QPointF(), m_picture, QRectF(*offset * pixelRatio, view.size * pixelRatio));
    } else if (m_area && standsIn(*m_last)) {
        painter.fillRect(QRectF(QPointF(), view.size), seaColour(dark));
        painter.drawImage(m_area->placedIn(view), m_picture);
    } else {
        // The view alone now, as a straight drawing costs; the picture with its margins on the pool.
        m_area = MapBaseArea::around(view, dark, pixelRatio, 0);
        m_picture = make(m_land, *m_area);
        painter.drawImage(QPointF(), m_picture);
    }
    painter.restore();
    startIfWanted();
}

bool MapBaseLayer::standsIn(const Wanted &wanted) const
{
    return m_area->dark == wanted.dark && m_area->pixelRatio == wanted.pixelRatio &&
           std::abs(m_area->picture.zoom - wanted.view.zoom) <= standInZoomSteps &&
           m_area->placedIn(wanted.view).intersects(QRectF(QPointF(), wanted.view.size));
}

void MapBaseLayer::start(const MapBaseArea &area)
{
    m_making = true;
    QPointer<MapBaseLayer> self(this);
    const MapLand *land = &m_land;
    QThreadPool::globalInstance()->start([self, land, area] {
        QImage picture = make(*land, area);
        if (!QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, area, picture = std::move(picture)] {
                if (self)
                    self->arrived(area, picture);
            },
            Qt::QueuedConnection);
    });
}

void MapBaseLayer::startIfWanted()
{
    if (m_making || !m_last || !m_area)
        return;
    const Wanted &last = *m_last;
    const std::optional<QPointF> offset = m_area->offsetOf(last.view, last.dark, last.pixelRatio);
    if (!offset || m_area->nearEdge(last.view))
        start(MapBaseArea::around(last.view, last.dark, last.pixelRatio));
}

void MapBaseLayer::arrived(const MapBaseArea &area, const QImage &picture)
{
    m_making = false;
    if (!m_last)
        return;
    const Wanted &last = *m_last;
    const bool serves = area.offsetOf(last.view, last.dark, last.pixelRatio).has_value();
    const bool served = m_area && m_area->offsetOf(last.view, last.dark, last.pixelRatio);
    // A picture made for a view the user has since left still stands in better than the older one,
    // unless the older one holds the view the new one does not.
    const bool better = serves || (!served && area.dark == last.dark && area.pixelRatio == last.pixelRatio);
    if (better) {
        m_area = area;
        m_picture = picture;
    }
    startIfWanted();
    if (better)
        Q_EMIT pictureMade();
}
