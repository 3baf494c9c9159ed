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

    // A ring of the data as the flat map draws it. An outline that crosses the 180th meridian jumps
    // from one edge of the map to the other; drawn as it is, it becomes a band across the whole
    // map. Its longitudes are made continuous instead (the map draws the world's neighbouring copies,
    // so what passes 180 shows at the other edge), and a ring that goes round a pole is closed along
    // the map's edge beyond that pole.
    static QPolygonF continuousRing(const QPolygonF &ring);

private:
    QList<QPolygonF> m_rings;
};
