#pragma once

#include "model/GeoCoordinate.h"
#include "model/NamedSettlement.h"
#include "model/ShootingLocation.h"

#include <optional>

class CityIndex;
class MapSettlements;

// The settlement a small map names for one photo's place, however small, so that the map and the
// place's text name the same one.
namespace FeaturedSettlement {

// The place of `settlements` to feature for `place`, pinned at `pin`; -1 for none. `namedBy`: the
// settlement that gave the place its names from its point, as the backend found it.
int of(const ShootingLocation &place, GeoCoordinate pin, const std::optional<NamedSettlement> &namedBy,
       const CityIndex &cities, const MapSettlements &settlements);

} // namespace FeaturedSettlement
