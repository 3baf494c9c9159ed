/*
 * Derived names replace the file's three names as a set: an empty derived city hides the file's
 * city.
 */
#include "model/PhotoLocation.h"

#include "model/JoinedTexts.h"

ShootingLocation PhotoLocation::shown() const
{
    ShootingLocation out = location;
    if (derivedNames) {
        out.country = derivedNames->country;
        out.city = derivedNames->city;
        out.region = derivedNames->region;
    }
    return out;
}

QString PhotoLocation::title() const
{
    // The place has no derived counterpart and comes from the file.
    return joinedNonEmpty({city(), location.place, country()}, QStringLiteral(", "));
}
