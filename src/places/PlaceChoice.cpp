/*
 * Turns place records into the lists and photo filters that the places sheet works with. The
 * functions keep no state: the caller narrows the catalog's records to its photos with
 * shownLocations, then passes them, or the ones picked on the map, to chosen or withoutPlace. Both
 * return a filter made of photo ids and a title.
 */
#include "places/PlaceChoice.h"

#include "model/DerivedPlaceNames.h"
#include "model/IdSet.h"

QList<PhotoLocation> PlaceChoice::shownLocations(const std::optional<QList<PhotoLocation>> &locations,
                                                 const IdSet &photos)
{
    if (!locations)
        return {};
    QList<PhotoLocation> shown;
    for (const PhotoLocation &location : *locations)
        if (photos.contains(location.photo))
            shown.append(location);
    return shown;
}

bool PlaceChoice::hasPlace(const PhotoLocation &location)
{
    return location.coordinate() || !location.city().isEmpty() || !location.location.place.isEmpty();
}

bool PlaceChoice::anyCoordinate(const QList<PhotoLocation> &locations)
{
    return std::any_of(locations.cbegin(), locations.cend(),
                       [](const PhotoLocation &location) { return location.coordinate().has_value(); });
}

PlacePhotoFilter PlaceChoice::chosen(const QList<PhotoLocation> &places,
                                     const QList<PhotoLocation> &catalogLocations)
{
    PlacePhotoFilter filter;
    // The code below takes the first place as its reference, which needs a list that is not empty.
    if (places.isEmpty())
        return filter;
    const PhotoLocation &reference = places.first();
    // The country is compared too, so that cities of the same name in two countries stay apart.
    const auto inReferenceCity = [&](const PhotoLocation &place) {
        return place.city() == reference.city() && place.country() == reference.country();
    };
    const bool sameCity = std::all_of(places.cbegin(), places.cend(), inReferenceCity);
    const bool anyApproximate = std::any_of(places.cbegin(), places.cend(), [](const PhotoLocation &place) {
        return place.location.approximate;
    });
    // One approximate place among the chosen ones is enough to widen the choice, provided that all
    // share a city. Two pins in one city, one of them approximate, give every catalog photo of
    // that city; pins in two cities give only their own photos. Without the test for an empty
    // city, records with no city would match one another.
    if (sameCity && !reference.city().isEmpty() && anyApproximate) {
        for (const PhotoLocation &location : catalogLocations)
            if (inReferenceCity(location))
                filter.ids.insert(location.photo);
    } else {
        for (const PhotoLocation &place : places)
            filter.ids.insert(place.photo);
    }
    const QString title = places.first().title();
    const bool mixed = std::any_of(places.cbegin(), places.cend(),
                                   [&](const PhotoLocation &place) { return place.title() != title; });
    // Names the catalog made up from the points are marked as such, as the inspector marks them.
    const bool derived = std::all_of(places.cbegin(), places.cend(), [](const PhotoLocation &place) {
        return place.derivedNames.has_value();
    });
    // The order matters: differing titles win over everything, then an empty title. The derived
    // form needs derived names on all the places; a single record without them gives the plain
    // title.
    filter.title = mixed             ? QStringLiteral("Выбранный регион")
                   : title.isEmpty() ? QStringLiteral("Выбранное место")
                   : derived         ? DerivedPlaceNames::placeTitle(places.first())
                                     : title;
    return filter;
}

PlacePhotoFilter PlaceChoice::withoutPlace(const QList<PhotoLocation> &shown)
{
    // Two passes are needed because a photo may have several records. If one is blank and another
    // names a city, the photo is left out whichever comes first.
    IdSet placed;
    for (const PhotoLocation &location : shown)
        if (hasPlace(location))
            placed.insert(location.photo);
    PlacePhotoFilter filter{.title = QStringLiteral("Место не указано")};
    for (const PhotoLocation &location : shown)
        if (!placed.contains(location.photo))
            filter.ids.insert(location.photo);
    return filter;
}
