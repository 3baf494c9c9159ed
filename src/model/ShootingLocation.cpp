/*
 * Compares shooting places, joins their title and changes their city. Equality treats canonically
 * equivalent texts as the same, while a city edit compares the strings exactly.
 */
#include "model/ShootingLocation.h"

#include "model/CanonicalText.h"
#include "model/JoinedTexts.h"

bool operator==(const ShootingLocation &a, const ShootingLocation &b)
{
    // std::optional<double> compares the numbers with ==, so NaN differs from everything.
    return CanonicalText::equal(a.country, b.country) && CanonicalText::equal(a.city, b.city) &&
           CanonicalText::equal(a.region, b.region) && CanonicalText::equal(a.place, b.place) &&
           a.latitude == b.latitude && a.longitude == b.longitude && a.approximate == b.approximate &&
           a.manual == b.manual && a.replaceCoordinates == b.replaceCoordinates;
}

QString ShootingLocation::title() const
{
    return joinedNonEmpty({country, city, place}, QStringLiteral(", "));
}

bool ShootingLocation::editCity(const QString &newCity)
{
    // Returning before the reset keeps a settlement's centre when the same city is entered again;
    // a canonically equivalent but differently encoded spelling counts as a change.
    if (newCity == city)
        return false;
    if (approximate) {
        latitude.reset();
        longitude.reset();
    }
    city = newCity;
    return true;
}
