#include "model/ShootingLocation.h"

#include "model/CanonicalText.h"

bool operator==(const ShootingLocation &a, const ShootingLocation &b)
{
    // std::optional<double> compares the numbers with ==, so NaN differs from everything.
    return CanonicalText::equal(a.country, b.country) && CanonicalText::equal(a.city, b.city) &&
           CanonicalText::equal(a.region, b.region) && CanonicalText::equal(a.place, b.place) &&
           a.latitude == b.latitude && a.longitude == b.longitude && a.approximate == b.approximate &&
           a.manual == b.manual && a.replaceCoordinates == b.replaceCoordinates;
}
