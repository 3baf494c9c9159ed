/*
 * Groups photo places into pins by rounded coordinate, and pins into clusters by distance on
 * screen. A map's data comes from pinned, which either groups the places anew or refills the
 * earlier pins when no point changed. Clusters refer to pins by index, so they are valid only with
 * the pin list they were made from.
 */
#include "model/PlacePins.h"

#include <QHash>
#include <cmath>
#include <cstring>

namespace {

// Comparing bytes lets a NaN match the same NaN and keeps -0.0 apart from 0.0; == would do the
// opposite in both cases.
bool identical(const std::optional<double> &a, const std::optional<double> &b)
{
    const double x = a.value_or(0), y = b.value_or(0);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

QString pinTitle(const PhotoLocation &place)
{
    const QString title = place.title();
    return title.isEmpty() ? QStringLiteral("Место съёмки") : title;
}

// Left squared to spare the root; callers compare it with a squared radius.
double squaredDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

bool PlacePins::samePoints(const QList<PhotoLocation> &a, const QList<PhotoLocation> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const ShootingLocation &x = a[i].location, &y = b[i].location;
        if (a[i].photo != b[i].photo || !identical(x.latitude, y.latitude) ||
            !identical(x.longitude, y.longitude))
            return false;
    }
    return true;
}

// Points are matched by rounding, not by distance: 10.000004 and 10.000006 become 10.00000 and
// 10.00001 and get separate pins.
QString PlacePins::key(GeoCoordinate coordinate)
{
    return QString::number(coordinate.latitude, 'f', 5) + u':' +
           QString::number(coordinate.longitude, 'f', 5);
}

QList<PlacePin> PlacePins::build(const QList<PhotoLocation> &places, QList<int> *pinOfPlace)
{
    QList<PlacePin> pins;
    QHash<QString, int> byKey;
    if (pinOfPlace) {
        pinOfPlace->clear();
        pinOfPlace->reserve(places.size());
    }
    for (const PhotoLocation &place : places) {
        const std::optional<GeoCoordinate> coordinate = place.coordinate();
        int pin = -1;
        if (coordinate) {
            const QString pinKey = key(*coordinate);
            const auto found = byKey.constFind(pinKey);
            if (found != byKey.cend()) {
                pin = *found;
                pins[pin].places.append(place);
            } else {
                // Read before the append, so it is the index the new pin is about to get. The
                // first place at a point also fixes the pin's coordinate and title.
                pin = int(pins.size());
                byKey.insert(pinKey, pin);
                pins.append({{place}, *coordinate, pinTitle(place)});
            }
        }
        // Places without a pin are recorded too, which keeps this list index for index with the
        // places: two at one point with an unlocated one between them give 0, -1, 0.
        if (pinOfPlace)
            pinOfPlace->append(pin);
    }
    return pins;
}

void PlacePins::refill(QList<PlacePin> &pins, const QList<int> &pinOfPlace,
                       const QList<PhotoLocation> &places)
{
    // Only the contents are emptied; the pins keep their order and coordinates, so the recorded
    // indexes still fit.
    for (PlacePin &pin : pins)
        pin.places.clear();
    for (qsizetype i = 0; i < places.size() && i < pinOfPlace.size(); ++i)
        if (pinOfPlace[i] >= 0)
            pins[pinOfPlace[i]].places.append(places[i]);
    for (PlacePin &pin : pins)
        if (!pin.places.isEmpty())
            pin.title = pinTitle(pin.places.first());
}

PinnedPlaces PlacePins::pinned(QList<PhotoLocation> places, const PinnedPlaces &earlier, bool &regrouped)
{
    PinnedPlaces out;
    regrouped = !samePoints(places, earlier.places);
    if (regrouped) {
        out.pins = build(places, &out.pinOfPlace);
    } else {
        // These are copies, so refilling them leaves the earlier value as it was.
        out.pins = earlier.pins;
        out.pinOfPlace = earlier.pinOfPlace;
        refill(out.pins, out.pinOfPlace, places);
    }
    // Moved last, because both branches above still read the list.
    out.places = std::move(places);
    return out;
}

QList<PinCluster> PlacePins::cluster(const QList<PlacePin> &pins, const MapViewport &viewport, double radius)
{
    // Clusters are found through a grid of cells one radius wide, so each pin looks at nine cells
    // instead of every cluster.
    QList<PinCluster> clusters;
    // Cell to the clusters whose first pin lies in it. Later pins do not move a cluster, so each
    // is entered once.
    QHash<quint64, QList<int>> cells;
    const double squared = radius * radius;
    // The low half is cut to 32 bits so that a negative y cannot spread its sign over x. Should
    // far cells share a key, the distance test still decides.
    auto cellKey = [](qint64 x, qint64 y) { return (quint64(quint32(x)) << 32) | quint32(y); };
    for (int i = 0; i < pins.size(); ++i) {
        const QPointF screen = viewport.toScreen(pins[i].coordinate);
        // Rounds down, not towards zero, or the cells on both sides of 0 would merge into one of
        // double width: with radius 28, x = -5 belongs to cell -1. The radius must be above zero.
        const qint64 cx = qint64(std::floor(screen.x() / radius));
        const qint64 cy = qint64(std::floor(screen.y() / radius));
        int joined = -1;
        for (qint64 dx = -1; dx <= 1; ++dx)
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto found = cells.constFind(cellKey(cx + dx, cy + dy));
                if (found == cells.cend())
                    continue;
                for (int candidate : *found)
                    if (joined < 0 || candidate < joined)
                        if (squaredDistance(clusters[candidate].screen, screen) <= squared)
                            joined = candidate;
            }
        if (joined >= 0) {
            clusters[joined].pins.append(i);
            continue;
        }
        cells[cellKey(cx, cy)].append(int(clusters.size()));
        // The first pin's position stands for the whole cluster. With radius 28 and pins at x = 0,
        // 20 and 40, the second joins the first, but the third starts a new cluster, being 40 away
        // from 0.
        clusters.append({{i}, screen});
    }
    return clusters;
}

int PlacePins::hit(const QList<PinCluster> &clusters, QPointF point, double radius)
{
    int best = -1;
    // Starting at the limit rules out clusters beyond the radius; one exactly on it counts, and of
    // equally near ones the later wins.
    double bestDistance = radius * radius;
    for (int i = 0; i < clusters.size(); ++i) {
        const double distance = squaredDistance(clusters[i].screen, point);
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QList<PhotoLocation> PlacePins::places(const QList<PlacePin> &pins, const PinCluster &cluster)
{
    QList<PhotoLocation> out;
    for (int pin : cluster.pins)
        out.append(pins[pin].places);
    return out;
}
