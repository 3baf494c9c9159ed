#include "kit/MapLand.h"

#include "kit/MapShapes.h"
#include "model/MapViewport.h"

#include <algorithm>
#include <cmath>

MapLand::MapLand(const QList<QPolygonF> &rings) : m_levels(levels)
{
    m_world.reserve(rings.size());
    for (const QPolygonF &ring : rings) {
        QPolygonF world;
        world.reserve(ring.size());
        for (const QPointF &point : ring)
            world.append(MapViewport::worldPoint({point.y(), point.x()}));
        m_world.append(std::move(world));
    }
}

const MapLand &MapLand::shared()
{
    static const MapLand land(MapShapes::shared().rings());
    return land;
}

const MapLand::Level &MapLand::level(int index) const
{
    std::optional<Level> &cached = m_levels[index];
    if (cached)
        return *cached;
    Level made;
    // Half a pixel at the level's zoom; the last level keeps every point.
    const double tolerance = index + 1 == levels ? 0 : 0.5 / std::exp2(index);
    for (const QPolygonF &ring : m_world) {
        const QRectF bounds = ring.boundingRect();
        if (bounds.width() < tolerance && bounds.height() < tolerance)
            continue;
        QPolygonF kept;
        kept.reserve(ring.size());
        for (const QPointF &point : ring) {
            if (!kept.isEmpty() && std::abs(point.x() - kept.last().x()) < tolerance &&
                std::abs(point.y() - kept.last().y()) < tolerance)
                continue;
            kept.append(point);
        }
        if (kept.size() < 3)
            continue;
        made.whole.addPolygon(kept);
        made.rings.append({std::move(kept), bounds});
    }
    made.whole.setFillRule(Qt::WindingFill);
    cached = std::move(made);
    return *cached;
}

QPainterPath MapLand::visible(double zoom, const QRectF &world) const
{
    const Level &shown = level(std::clamp(int(std::floor(zoom)), 0, levels - 1));
    // Most of the world is in view: the level's whole path, made once.
    if (world.width() * world.height() > MapViewport::tileSize * MapViewport::tileSize / 8)
        return shown.whole;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const Ring &ring : shown.rings)
        if (ring.bounds.intersects(world))
            path.addPolygon(ring.points);
    return path;
}
