#pragma once

#include "model/GeoCoordinate.h"
#include "model/MapViewport.h"
#include "model/PhotoLocation.h"

#include <QList>
#include <QPointF>
#include <QString>

// One pin on a places map: the places whose coordinates agree to five decimal places (about a metre),
// in the order they were given.
struct PlacePin
{
    QList<PhotoLocation> places;
    GeoCoordinate coordinate;
    // The first place's title, or "Место съёмки".
    QString title;
};

// Pins that lie close together on screen, drawn as one; a single pin is a cluster of one.
struct PinCluster
{
    QList<int> pins;
    QPointF screen;
};

// The places a map shows with their pins. Made on any thread; a map takes it as it is.
struct PinnedPlaces
{
    QList<PhotoLocation> places;
    QList<PlacePin> pins;
    // The pin of each place (-1 for none), so that places given again at the same points refill the
    // pins instead of grouping them anew.
    QList<int> pinOfPlace;
};

namespace PlacePins {

// The same photos at the same points, in the same order: ids equal, coordinates identical bit for bit
// (an absent one counts as 0). Only then do pins grouped for one list serve the other.
bool samePoints(const QList<PhotoLocation> &a, const QList<PhotoLocation> &b);
// "%.5f:%.5f"
QString key(GeoCoordinate coordinate);
// Places without a valid coordinate get no pin. `pinOfPlace`, when given, receives the pin of each
// place (-1 for none), for `refill`.
QList<PlacePin> build(const QList<PhotoLocation> &places, QList<int> *pinOfPlace = nullptr);
// Pins built from places of the same signature given the places as they are now (their names may
// have changed), grouped as they were, without looking the points up again.
void refill(QList<PlacePin> &pins, const QList<int> &pinOfPlace, const QList<PhotoLocation> &places);
// `places` with their pins: those of `earlier` refilled when the points are the same, else grouped
// anew (`regrouped`).
PinnedPlaces pinned(QList<PhotoLocation> places, const PinnedPlaces &earlier, bool &regrouped);
// Greedy screen-space clustering: each pin joins the first cluster whose first pin lies within
// `radius` pixels, in pin order, so a cluster splits as the map zooms in.
QList<PinCluster> cluster(const QList<PlacePin> &pins, const MapViewport &viewport, double radius = 28);
// The cluster under a screen point (within `radius`), nearest first; -1 for none.
int hit(const QList<PinCluster> &clusters, QPointF point, double radius = 16);
// The places behind a cluster, pin by pin.
QList<PhotoLocation> places(const QList<PlacePin> &pins, const PinCluster &cluster);

} // namespace PlacePins
