#pragma once

#include "model/FileMetadata.h"
#include "model/PhotoLocation.h"
#include "model/ShootingLocation.h"

#include <QString>
#include <optional>

// The country, city and region a reading named from a point alone (the settlement nearest to the
// photo's coordinates), which the file itself does not hold. They are shown as such, and written into
// the file only once the user changed or confirmed them.
struct DerivedPlaceNames
{
    QString country = {};
    QString city = {};
    QString region = {};
    // The user asked for the names to be written as they stand.
    bool confirmed = false;

    // The names of a reading that says it named its place from the coordinates; none otherwise.
    static std::optional<DerivedPlaceNames> of(const FileMetadata &metadata);

    // Whether `value` still holds the names as they were guessed.
    bool shownIn(const ShootingLocation &value) const;
    // `value` as it goes into the file: without the guessed names while they stand unconfirmed, so
    // a spot or a point changed alone writes no country, city or region the user never gave.
    ShootingLocation written(const ShootingLocation &value) const;
    // Whether saving `value` would write the names: they were confirmed and still stand.
    bool writtenAsConfirmed(const ShootingLocation &value) const { return confirmed && shownIn(value); }

    // The inspector's place row, marked when its names are derived.
    static QString placeTitle(const FileMetadata &metadata);
    // A catalog place's title (the places sheet's), marked alike.
    static QString placeTitle(const PhotoLocation &place);
};
