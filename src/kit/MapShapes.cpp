/*
 * Loads the outline rings from a little-endian binary file: a four-byte mark, a ring count, then
 * for each ring a point count and its pairs of floats. shared() reads once and keeps the result,
 * even an empty one.
 */
#include "kit/MapShapes.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <cstring>

const MapShapes &MapShapes::shared()
{
    static const MapShapes shapes =
        read(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kestrela/map/world.bin"));
    return shapes;
}

MapShapes MapShapes::read(const QString &path)
{
    MapShapes shapes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return shapes;
    const QByteArray data = file.readAll();
    const char *at = data.constData();
    const char *end = at + data.size();
    auto take32 = [&](quint32 &out) {
        if (end - at < 4)
            return false;
        out = qFromLittleEndian<quint32>(at);
        at += 4;
        return true;
    };
    quint32 count = 0;
    if (data.size() < 8 || std::memcmp(at, "KWM1", 4) != 0)
        return shapes;
    at += 4;
    if (!take32(count))
        return shapes;
    // Rings gather in a local list, so a file that breaks off midway yields none instead of a
    // part.
    QList<QPolygonF> rings;
    for (quint32 i = 0; i < count; ++i) {
        quint32 points = 0;
        // The product is taken in 64 bits: 0x20000000 points times 8 would wrap to 0 in 32.
        // Checking before reserve() also bounds the allocation by the file's size.
        if (!take32(points) || quint64(end - at) < quint64(points) * 8)
            return shapes;
        QPolygonF ring;
        ring.reserve(points);
        for (quint32 p = 0; p < points; ++p) {
            float lon = 0, lat = 0;
            std::memcpy(&lon, at, 4);
            std::memcpy(&lat, at + 4, 4);
            at += 8;
            ring.append(QPointF(qFromLittleEndian(lon), qFromLittleEndian(lat)));
        }
        rings.append(std::move(ring));
    }
    shapes.m_rings = std::move(rings);
    return shapes;
}
