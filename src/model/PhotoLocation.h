#pragma once

#include "model/SettlementNames.h"
#include "model/ShootingLocation.h"

#include <QString>
#include <optional>

// One photo's shooting place as the catalog knows it; identified by the photo's id. The place's
// `replaceCoordinates` is neither read nor written with it: an edit's instruction, not a stored fact.
struct PhotoLocation
{
    QString photo = {};
    // The place as the photo's file holds it.
    ShootingLocation location = {};
    // Where the file holds a point without names: the names of the settlement nearest to it, kept
    // beside the file's own as a reading sends them (see DerivedPlaceNames); the file does not hold them.
    std::optional<SettlementNames> derivedNames = {};

    const QString &id() const { return photo; }
    // The names shown for the place: the derived ones where there are some, else the file's own.
    const QString &country() const { return derivedNames ? derivedNames->country : location.country; }
    const QString &city() const { return derivedNames ? derivedNames->city : location.city; }
    const QString &region() const { return derivedNames ? derivedNames->region : location.region; }
    // The place as shown: the file's own with the shown names.
    ShootingLocation shown() const;
    // City, place and country as shown, the empty ones left out, joined with ", ": the map's and the
    // places list's name for the photo's place.
    QString title() const;
    std::optional<GeoCoordinate> coordinate() const { return location.coordinate(); }
};
