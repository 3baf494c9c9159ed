#pragma once

#include "model/GeoCoordinate.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

// A Web-Mercator view of the world: a centre, a continuous zoom (the world is 256 × 2^zoom pixels
// wide) and the size of the view in pixels. Longitude wraps around; latitude is kept within the
// projection's ±85.05° band.
struct MapViewport
{
    static constexpr double tileSize = 256;
    static constexpr double maxLatitude = 85.0511287798;
    static constexpr double minZoom = 1;
    static constexpr double maxZoom = 19;
    // Degrees of longitude a view shows when it opens on one point: enough for the borders of the
    // country around it and its larger cities to show.
    static constexpr double countryLongitudeSpan = 20;
    // The closest a fit comes: one point alone, or points metres apart, are shown among the named
    // settlements around them rather than on an empty field.
    static constexpr double closeFitZoom = 10;

    GeoCoordinate centre = {35, 40};
    double zoom = 2;
    QSizeF size = {800, 600};

    // World pixel of a coordinate at zoom 0, in [0, 256).
    static QPointF worldPoint(GeoCoordinate point);
    static GeoCoordinate coordinateOfWorldPoint(QPointF world);

    QPointF toScreen(GeoCoordinate point) const;
    GeoCoordinate toCoordinate(QPointF screen) const;

    // Moves the map by a drag of `delta` screen pixels.
    void pan(QPointF delta);
    // Zooms by `steps` (positive in) about the screen point `anchor`, which stays under the pointer.
    void zoomAbout(double steps, QPointF anchor);
    // Centred on `centre` with at least the given spans in degrees visible.
    void showRegion(GeoCoordinate centre, double latitudeSpan, double longitudeSpan);
    // Centred on `point`, with `countryLongitudeSpan` across the view.
    void showCountryAround(GeoCoordinate point);
    // Every point visible with a margin of `padding` pixels; one point alone is shown closely.
    void fit(const QList<GeoCoordinate> &points, double padding = 40);

    friend bool operator==(const MapViewport &, const MapViewport &) = default;

private:
    void clamp();
};
