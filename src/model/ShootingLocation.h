#pragma once

#include "model/GeoCoordinate.h"

#include <QString>
#include <optional>

// A shooting place: as the editors change and send it, as the backend reads it from a file, and, held
// by a PhotoLocation, as the catalog keeps it for a photo.
struct ShootingLocation
{
    QString country = {};
    QString city = {};
    QString region = {};
    QString place = {};
    std::optional<double> latitude = {};
    std::optional<double> longitude = {};
    // The coordinates are a settlement's centre, not the photo's position.
    bool approximate = false;
    // The coordinates were set by the user on the map.
    std::optional<bool> manual = {};
    // The coordinates of this value, or their absence, replace those already written in the files.
    std::optional<bool> replaceCoordinates = {};

    // Country, city and place, the empty ones left out, joined with ", ".
    QString title() const;
    std::optional<GeoCoordinate> coordinate() const { return GeoCoordinate::of(latitude, longitude); }

    // A new city moves a settlement's centre away: approximate coordinates are dropped with it.
    // Returns whether the city changed.
    bool editCity(const QString &newCity);

    // All nine fields equal; texts by canonical equivalence, an absent value only equals an absent
    // one, and a coordinate that is not a number equals nothing.
    friend bool operator==(const ShootingLocation &a, const ShootingLocation &b);
};
