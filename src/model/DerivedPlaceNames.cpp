/*
 * Decides which place a photo shows and which names go into its file when some were derived from
 * coordinates. `of` is the test the other functions taking metadata share: derived names count
 * only when the reading holds both a place of its own and a derived one.
 */
#include "model/DerivedPlaceNames.h"

std::optional<DerivedPlaceNames> DerivedPlaceNames::of(const FileMetadata &metadata)
{
    if (!metadata.location || !metadata.derivedLocation)
        return std::nullopt;
    return DerivedPlaceNames{.country = metadata.derivedLocation->country,
                             .city = metadata.derivedLocation->city,
                             .region = metadata.derivedLocation->region,
                             .own = *metadata.location};
}

std::optional<ShootingLocation> DerivedPlaceNames::shownPlace(const FileMetadata &metadata)
{
    return of(metadata) ? metadata.derivedLocation : metadata.location;
}

std::optional<NamedSettlement> DerivedPlaceNames::settlement(const FileMetadata &metadata)
{
    return of(metadata) ? metadata.derivedSettlement : std::nullopt;
}

bool DerivedPlaceNames::shownIn(const ShootingLocation &value) const
{
    return value.country == country && value.city == city && value.region == region;
}

ShootingLocation DerivedPlaceNames::written(const ShootingLocation &value) const
{
    // Editing just one of the three names makes shownIn false, and all three are then written as
    // given.
    if (confirmed || !shownIn(value))
        return value;
    // Starting from `value` keeps its other changes, such as a moved point; only the names revert.
    ShootingLocation out = value;
    out.country = own.country;
    out.city = own.city;
    out.region = own.region;
    return out;
}

namespace {

QString marked(const QString &title, bool derived)
{
    // An empty title stays empty, so the note never stands alone.
    if (title.isEmpty() || !derived)
        return title;
    // The note breaks from the place as a whole, never after "по".
    return title + QStringLiteral(" (по\u00A0координатам)");
}

} // namespace

QString DerivedPlaceNames::placeTitle(const FileMetadata &metadata)
{
    const std::optional<ShootingLocation> shown = shownPlace(metadata);
    return marked(shown ? shown->title() : QString(), of(metadata).has_value());
}

QString DerivedPlaceNames::placeTitle(const PhotoLocation &place)
{
    return marked(place.title(), place.derivedNames.has_value());
}
