#pragma once

#include "model/GeoCoordinate.h"
#include "model/ShootingLocation.h"

#include <QString>
#include <optional>

// The rules by which the place editor and the map picker change a place.
namespace ShootingPlaceEdits {

// "55.79000, 49.12000 · GPS фотографии" and the like; nothing without both coordinates.
std::optional<QString> coordinateText(const ShootingLocation &place);

// A settlement picked from the proposals replaces the place, except that the photo's own exact
// position (both coordinates valid, not a settlement centre, not marked to be replaced) stays.
ShootingLocation withResolvedCity(const ShootingLocation &old, const ShootingLocation &resolved);

// A point picked on the map: the first pick of a picker starts the names afresh, later picks move
// only the point. The place then replaces the coordinates already in the files.
ShootingLocation withPickedPoint(ShootingLocation draft, GeoCoordinate point, bool firstPick);

} // namespace ShootingPlaceEdits
