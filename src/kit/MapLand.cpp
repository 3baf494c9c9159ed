/*
 * Turns longitude/latitude rings into filled outlines for a map view, with less detail at low
 * zooms. The constructor projects the rings once into world coordinates; level() thins them for
 * one zoom step on first request and keeps the result. visible() picks a level from the zoom,
 * returns its ready path when all the land is in view, and otherwise sorts rings by their bounds,
 * so that only those crossing the cut rectangle go through clipped().
 */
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
        // Rings hold longitude in x and latitude in y, but worldPoint is given the latitude first,
        // hence the swap.
        for (const QPointF &point : ring)
            world.append(MapViewport::worldPoint({point.y(), point.x()}));
        m_bounds |= world.boundingRect();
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
    // A pixel at the level's zoom; the last level keeps every point.
    const double tolerance = index + 1 == levels ? 0 : 1.0 / std::exp2(index);
    for (const QPolygonF &ring : m_world) {
        const QRectF bounds = ring.boundingRect();
        // A ring goes only if it is small both ways; a long thin one stays. At the last level the
        // tolerance is 0, so neither this test nor the one below drops anything.
        if (bounds.width() < tolerance && bounds.height() < tolerance)
            continue;
        QPolygonF kept;
        kept.reserve(ring.size());
        // Distance is measured from the last kept point, not the previous one, so small steps add
        // up. At index 2 the tolerance is 0.25: of x = 0, 0.1, 0.2, 0.3 on a level line, 0 and 0.3
        // stay.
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

QPolygonF MapLand::clipped(const QPolygonF &ring, const QRectF &rect)
{
    enum Edge
    {
        left,
        right,
        top,
        bottom
    };
    const auto inside = [&](const QPointF &p, Edge edge) {
        switch (edge) {
        case left:
            return p.x() >= rect.left();
        case right:
            return p.x() <= rect.right();
        case top:
            return p.y() >= rect.top();
        case bottom:
            return p.y() <= rect.bottom();
        }
        return true;
    };
    const auto crossing = [&](const QPointF &a, const QPointF &b, Edge edge) {
        const bool vertical = edge == left || edge == right;
        const double at = edge == left    ? rect.left()
                          : edge == right ? rect.right()
                          : edge == top   ? rect.top()
                                          : rect.bottom();
        // The ends lie on different sides of the edge, so the divisor is never 0. With left = 10,
        // a = (6, 0) and b = (14, 8), t is 0.5 and the crossing (10, 4).
        const double t = vertical ? (at - a.x()) / (b.x() - a.x()) : (at - a.y()) / (b.y() - a.y());
        return a + (b - a) * t;
    };
    QPolygonF out = ring;
    for (const Edge edge : {left, right, top, bottom}) {
        if (out.isEmpty())
            break;
        QPolygonF in = std::move(out);
        out = QPolygonF();
        out.reserve(in.size());
        // Starting from the last point also tests the segment that closes the ring.
        QPointF previous = in.last();
        for (const QPointF &point : in) {
            const bool pointIn = inside(point, edge), previousIn = inside(previous, edge);
            if (pointIn != previousIn)
                out.append(crossing(previous, point, edge));
            if (pointIn)
                out.append(point);
            previous = point;
        }
    }
    return out;
}

QPainterPath MapLand::visible(double zoom, const QRectF &world) const
{
    // Rounding down takes the coarser level: zoom 3.7 uses index 3, whose tolerance of 0.125 is
    // about 1.6 pixels there.
    const Level &shown = level(std::clamp(int(std::floor(zoom)), 0, levels - 1));
    // The whole world in view: the level's path, made once.
    if (world.contains(m_bounds))
        return shown.whole;
    // Cut a few pixels outside the view, so the cut edges are never seen.
    const double margin = 4 / std::exp2(zoom);
    const QRectF cut = world.adjusted(-margin, -margin, margin, margin);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const Ring &ring : shown.rings) {
        if (!ring.bounds.intersects(cut))
            continue;
        if (cut.contains(ring.bounds)) {
            path.addPolygon(ring.points);
            continue;
        }
        const QPolygonF part = clipped(ring.points, cut);
        if (part.size() >= 3)
            path.addPolygon(part);
    }
    return path;
}
