#pragma once

#include <QList>
#include <QPolygonF>
#include <QString>

// The country outlines of the places map, as (longitude, latitude) rings, read once from the
// application folder's "map/world.bin". Missing or damaged data gives no shapes.
class MapShapes
{
public:
    static const MapShapes &shared();
    static MapShapes read(const QString &path);

    const QList<QPolygonF> &rings() const { return m_rings; }

private:
    QList<QPolygonF> m_rings;
};
