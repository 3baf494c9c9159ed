#include "model/DerivedPlaceNames.h"

std::optional<DerivedPlaceNames> DerivedPlaceNames::of(const FileMetadata &metadata)
{
    if (!metadata.location || !metadata.locationNamedFromCoordinates.value_or(false))
        return std::nullopt;
    return DerivedPlaceNames{.country = metadata.location->country,
                             .city = metadata.location->city,
                             .region = metadata.location->region};
}

bool DerivedPlaceNames::shownIn(const ShootingLocation &value) const
{
    return value.country == country && value.city == city && value.region == region;
}

ShootingLocation DerivedPlaceNames::written(const ShootingLocation &value) const
{
    if (confirmed || !shownIn(value))
        return value;
    ShootingLocation out = value;
    out.country.clear();
    out.city.clear();
    out.region.clear();
    return out;
}

namespace {

QString marked(const QString &title, bool derived)
{
    if (title.isEmpty() || !derived)
        return title;
    // The note breaks from the place as a whole, never after "по".
    return title + QStringLiteral(" (по\u00A0координатам)");
}

} // namespace

QString DerivedPlaceNames::placeTitle(const FileMetadata &metadata)
{
    return marked(metadata.location ? metadata.location->title() : QString(), of(metadata).has_value());
}

QString DerivedPlaceNames::placeTitle(const PhotoLocation &place)
{
    return marked(place.title(), place.namedFromCoordinates.value_or(false));
}
