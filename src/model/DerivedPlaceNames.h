#pragma once

#include "model/FileMetadata.h"
#include "model/NamedSettlement.h"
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
    // The file's own place as read, whose names are written while the guessed ones stand unconfirmed.
    ShootingLocation own = {};

    // The names of a reading that sends a place named from its coordinates beside the file's own;
    // none otherwise.
    static std::optional<DerivedPlaceNames> of(const FileMetadata &metadata);
    // The place the editors and the inspector show: the named one where the reading has it, else the
    // file's own.
    static std::optional<ShootingLocation> shownPlace(const FileMetadata &metadata);
    // The settlement that gave the shown place its names; none where they are the file's own.
    static std::optional<NamedSettlement> settlement(const FileMetadata &metadata);

    // Whether `value` still holds the names as they were guessed.
    bool shownIn(const ShootingLocation &value) const;
    // `value` as it goes into the file: with the file's own names while the guessed ones stand
    // unconfirmed, so a spot or a point changed alone writes no country, city or region the user
    // never gave.
    ShootingLocation written(const ShootingLocation &value) const;
    // Whether saving `value` would write the names: they were confirmed and still stand.
    bool writtenAsConfirmed(const ShootingLocation &value) const { return confirmed && shownIn(value); }

    // The inspector's place row, marked when its names are derived.
    static QString placeTitle(const FileMetadata &metadata);
    // A catalog place's title (the places sheet's), marked alike.
    static QString placeTitle(const PhotoLocation &place);
};
