/*
 * Turns rings of coordinates into paths ready to draw for a given zoom and view. The constructor
 * projects the rings to world pixels once; levels of detail are made from them on first use and
 * kept under a mutex. visible() picks the level for the zoom and returns either a copy of its
 * whole path or a path built from the rings that meet the view. The references level() returns
 * stay good after its lock is released, because the list keeps its size and a finished level is
 * not changed again.
 */
#include "map/MapLand.h"

#include "map/MapShapes.h"
#include "model/MapViewport.h"

#include <algorithm>
#include <cmath>

MapLand::MapLand(const QList<QPolygonF> &rings) : m_levels(levels)
{
    m_world.reserve(rings.size());
    for (const QPolygonF &ring : rings) {
        QPolygonF world;
        world.reserve(ring.size());
        // A ring keeps its values as x and y while worldPoint() takes y first, hence the swap.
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
    // Pictures of the map are drawn on the pool as well as on the main thread.
    const std::lock_guard lock(m_levelsMade);
    std::optional<Level> &cached = m_levels[index];
    if (cached)
        return *cached;
    Level made;
    // A pixel at the level's zoom; the last level keeps every point.
    const double tolerance = index + 1 == levels ? 0 : 1.0 / std::exp2(index);
    for (const QPolygonF &ring : m_world) {
        const QRectF bounds = ring.boundingRect();
        // At index 3 the tolerance is 1/8 of a world pixel, so an outline smaller than that both
        // ways is left out. The last level's tolerance of 0 drops no ring here.
        if (bounds.width() < tolerance && bounds.height() < tolerance)
            continue;
        QPolygonF kept;
        kept.reserve(ring.size());
        for (const QPointF &point : ring) {
            // Measured from the last point kept, not the previous one, so tiny steps add up: with
            // a tolerance of 0.125, x values 0, 0.05, 0.1, 0.15 keep 0 and 0.15.
            if (!kept.isEmpty() && std::abs(point.x() - kept.last().x()) < tolerance &&
                std::abs(point.y() - kept.last().y()) < tolerance)
                continue;
            kept.append(point);
        }
        kept = simplified(kept, tolerance / 2);
        // Thinning can leave a small ring with one or two points, which enclose no area.
        if (kept.size() < 3)
            continue;
        made.whole.addPolygon(kept);
        // The path above must take its copy before the points are moved away. The bounds are those
        // of the full ring; they still enclose the thinned one, whose points are a subset.
        made.rings.append({std::move(kept), bounds});
    }
    made.whole.setFillRule(Qt::WindingFill);
    cached = std::move(made);
    return *cached;
}

QPolygonF MapLand::simplified(const QPolygonF &ring, double tolerance)
{
    if (tolerance <= 0 || ring.size() < 4)
        return ring;
    // Douglas–Peucker: a run of points is replaced by its chord while none strays farther from it
    // than the tolerance, so straight and gently curved coasts keep few points and no corner moves.
    QList<bool> keep(ring.size(), false);
    keep.first() = keep.last() = true;
    // Runs still to be checked, kept as a stack in place of recursion, so a very long ring does
    // not deepen the call stack.
    QList<std::pair<qsizetype, qsizetype>> runs{{0, ring.size() - 1}};
    while (!runs.isEmpty()) {
        const auto [from, to] = runs.takeLast();
        const QPointF a = ring[from], chord = ring[to] - a;
        const double length = std::hypot(chord.x(), chord.y());
        double farthest = 0;
        qsizetype at = -1;
        for (qsizetype i = from + 1; i < to; ++i) {
            const QPointF d = ring[i] - a;
            // The cross product over the chord's length is the distance to its line: chord (4, 0)
            // and d (1, 2) give 8 / 4 = 2. A ring whose last point repeats its first has a first
            // chord of no length, so the distance from that point is used instead.
            const double off = length > 0 ? std::abs(chord.x() * d.y() - chord.y() * d.x()) / length
                                          : std::hypot(d.x(), d.y());
            if (off > farthest) {
                farthest = off;
                at = i;
            }
        }
        if (at < 0 || farthest <= tolerance)
            continue;
        keep[at] = true;
        runs.append({from, at});
        runs.append({at, to});
    }
    QPolygonF out;
    for (qsizetype i = 0; i < ring.size(); ++i)
        if (keep[i])
            out.append(ring[i]);
    return out;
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
        // Called only when the two points lie on different sides of the edge, so the divisor is
        // not zero. With x going from 2 to 6 and the edge at 3, t is 0.25.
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
        // Starting from the last point treats the ring as closed, whether or not it repeats its
        // first point.
        QPointF previous = in.last();
        for (const QPointF &point : in) {
            const bool pointIn = inside(point, edge), previousIn = inside(previous, edge);
            // The crossing goes in before the point, which keeps the outline in order on the way
            // in; on the way out only the crossing is added.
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
    // Zoom 5.7 uses level 5, whose tolerance of 1/32 spans about 1.6 screen pixels there. Zooms
    // from 9 up share the last level.
    const Level &shown = level(std::clamp(int(std::floor(zoom)), 0, levels - 1));
    // The whole world in view: the level's path, made once and copied, so that threads drawing it
    // at once never share the path's lazily made caches.
    if (world.contains(m_bounds)) {
        QPainterPath path;
        path.addPath(shown.whole);
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    // Cut a few pixels outside the view, so the cut edges are never seen.
    const double margin = 4 / std::exp2(zoom);
    // At zoom 2 a world pixel covers 4 screen pixels, so the margin of 4 screen pixels is 1 world
    // pixel.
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
