#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <mutex>
#include <optional>

// The country shapes in world pixels at zoom 0, kept at a few levels of detail: a level drops the
// points closer together than half a screen pixel at its zoom, so a frame of the whole world draws
// a few thousand points, not the hundred thousand a street-level view needs near it.
class MapLand
{
public:
    static const MapLand &shared();
    explicit MapLand(const QList<QPolygonF> &rings);

    // The outlines a view shows at `zoom` within `world` (a rectangle of world pixels at zoom 0,
    // in the world's own copy), as one path to draw under the view's transform. Outlines reaching
    // beyond the view are cut a little outside it, so a close view of a large country draws the
    // few points it shows rather than the whole coast.
    QPainterPath visible(double zoom, const QRectF &world) const;
    // Where the land lies, in world pixels (rings continued across the 180th meridian reach past
    // the world's edges).
    const QRectF &bounds() const { return m_bounds; }

    // The ring with the points dropped that lie within `tolerance` of the line their neighbours
    // kept make; the ends are always kept.
    static QPolygonF simplified(const QPolygonF &ring, double tolerance);
    // The part of a ring inside `rect` (Sutherland–Hodgman), closed along the rectangle's edges.
    static QPolygonF clipped(const QPolygonF &ring, const QRectF &rect);

private:
    struct Ring
    {
        QPolygonF points;
        QRectF bounds;
    };
    struct Level
    {
        QList<Ring> rings;
        QPainterPath whole;
    };

    static constexpr int levels = 10;
    const Level &level(int index) const;

    QList<QPolygonF> m_world;
    QRectF m_bounds;
    mutable QList<std::optional<Level>> m_levels;
    mutable std::mutex m_levelsMade;
};
