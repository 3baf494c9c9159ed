/*
 * Parses the outline file in one pass and straightens each ring as it is read, so that callers get
 * polygons ready for a flat map. `shared` keeps one result of `read` for the whole process, and
 * `read` passes each decoded ring through `continuousRing`. A failed check at any point returns
 * the still empty object.
 */
#include "map/MapShapes.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

QPolygonF MapShapes::continuousRing(const QPolygonF &ring)
{
    QPolygonF out;
    out.reserve(ring.size() + 2);
    double shift = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (i > 0) {
            // Steps are taken between the raw longitudes, and `shift` gathers the whole turns: 179
            // followed by -179 is a step of -358, so `shift` becomes 360 and the second point is
            // stored as 181.
            const double step = ring[i].x() - ring[i - 1].x();
            if (step > 180)
                shift -= 360;
            else if (step < -180)
                shift += 360;
        }
        out.append(QPointF(ring[i].x() + shift, ring[i].y()));
    }
    // Once round the globe: the outline ends a whole turn away from where it began.
    if (out.size() > 1 && std::abs(out.last().x() - out.first().x()) > 180) {
        double middle = 0;
        for (const QPointF &point : out)
            middle += point.y();
        // The sign of the mean latitude picks the pole: a ring lying around -70 is closed along
        // -90.
        const double pole = middle < 0 ? -90 : 90;
        out.append(QPointF(out.last().x(), pole));
        out.append(QPointF(out.first().x(), pole));
    }
    return out;
}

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
    QList<QPolygonF> rings;
    for (quint32 i = 0; i < count; ++i) {
        quint32 points = 0;
        // The product is taken in 64 bits: 536870912 points times 8 would wrap to 0 in 32 bits and
        // pass. Checking before `reserve` also keeps a false count from asking for memory.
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
        rings.append(continuousRing(ring));
    }
    // Handed over only after the last ring, so a file cut short gives no rings rather than some of
    // them.
    shapes.m_rings = std::move(rings);
    return shapes;
}
