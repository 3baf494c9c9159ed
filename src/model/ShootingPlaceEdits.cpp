/*
 * Turns a place into its coordinate line and builds the place that results from choosing a
 * settlement or a map point. The two edits return new values and leave the caller's place
 * untouched. They are linked by replaceCoordinates: a picked point sets it, and a settlement
 * chosen afterwards then brings its own coordinates instead of keeping that point.
 */
#include "model/ShootingPlaceEdits.h"

std::optional<QString> ShootingPlaceEdits::coordinateText(const ShootingLocation &place)
{
    if (!place.latitude || !place.longitude)
        return std::nullopt;
    QString text = QString::number(*place.latitude, 'f', 5) + QStringLiteral(", ") +
                   QString::number(*place.longitude, 'f', 5);
    // The manual mark is tested first, so a place with both flags set reads as marked on the map;
    // an absent mark counts as false.
    if (place.manual.value_or(false))
        text += QStringLiteral(" · отмечено на карте");
    else if (place.approximate)
        text += QStringLiteral(" · центр населённого пункта");
    else
        text += QStringLiteral(" · GPS фотографии");
    return text;
}

ShootingLocation ShootingPlaceEdits::withResolvedCity(const ShootingLocation &old,
                                                      const ShootingLocation &resolved)
{
    ShootingLocation place = resolved;
    const bool keepOld = old.coordinate() && !old.approximate && !old.replaceCoordinates.value_or(false);
    // Only the position and its two origin flags come from the old place; the names and
    // replaceCoordinates stay those of the resolved settlement.
    if (keepOld) {
        place.latitude = old.latitude;
        place.longitude = old.longitude;
        place.approximate = false;
        place.manual = old.manual;
    }
    return place;
}

ShootingLocation ShootingPlaceEdits::withPickedPoint(ShootingLocation draft, GeoCoordinate point,
                                                     bool firstPick)
{
    if (firstPick) {
        draft.country.clear();
        draft.city.clear();
        draft.region.clear();
        draft.place.clear();
    }
    draft.latitude = point.latitude;
    draft.longitude = point.longitude;
    draft.approximate = false;
    draft.manual = true;
    draft.replaceCoordinates = true;
    return draft;
}
