#include "map/FeaturedSettlement.h"

#include "map/MapSettlements.h"
#include "model/CityIndex.h"

int FeaturedSettlement::of(const ShootingLocation &place, GeoCoordinate pin,
                           const std::optional<NamedSettlement> &namedBy, const CityIndex &cities,
                           const MapSettlements &settlements)
{
    // Names made up from the point come with the settlement that gave them: that very one is shown.
    // Looking its name up again could find another of that name nearer the pin (the backend measures
    // from a settlement's edge), and the map would name a town the place's text does not.
    if (namedBy)
        return settlements.placeOf(namedBy->name, namedBy->centre());
    // Names the file holds say nothing of which settlement they stand for: the one of that name in
    // that country nearest the pin is taken for it.
    const std::optional<City> city = cities.named(place.city, place.country, pin);
    return city ? settlements.placeOf(city->name, city->coordinate) : -1;
}
