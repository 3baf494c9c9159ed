#pragma once

#include "model/Catalog.h"
#include "model/IdSet.h"
#include "window/PlacePhotoFilter.h"

#include <QList>

// The places sheet's rules: which place records it shows and which photos a choice filters to.
namespace PlaceChoice {

// The catalog's place records of the given photos, in catalog order.
QList<PhotoLocation> shownLocations(const std::optional<QList<PhotoLocation>> &locations,
                                    const IdSet &photos);
// A valid coordinate, a city or a named spot; a country or a region alone is no place.
bool hasPlace(const PhotoLocation &location);
bool anyCoordinate(const QList<PhotoLocation> &locations);
// The places behind a clicked pin or cluster (never empty). A city chosen by hand (an approximate
// place) stands for the whole city: every photo of the catalog recorded in that city and country.
PlacePhotoFilter chosen(const QList<PhotoLocation> &places, const QList<PhotoLocation> &catalogLocations);
// The shown photos that have records, none of which names a place.
PlacePhotoFilter withoutPlace(const QList<PhotoLocation> &shown);

} // namespace PlaceChoice
