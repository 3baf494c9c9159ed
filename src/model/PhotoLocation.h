#pragma once

#include "model/ShootingLocation.h"

#include <QString>
#include <optional>

// One photo's shooting place as the catalog knows it; identified by the photo's id. The place's
// `replaceCoordinates` is neither read nor written with it: an edit's instruction, not a stored fact.
struct PhotoLocation
{
    QString photo = {};
    ShootingLocation location = {};
    // The country, city and region were named from the coordinates, not read from the file.
    std::optional<bool> namedFromCoordinates = {};

    const QString &id() const { return photo; }
    // City, place and country, the empty ones left out, joined with ", ": the map's and the places
    // list's name for the photo's place.
    QString title() const;
    std::optional<GeoCoordinate> coordinate() const { return location.coordinate(); }
};
