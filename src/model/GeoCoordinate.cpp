/*
 * Builds a point from two optional numbers by checking presence, finiteness and range in turn.
 */
#include "model/GeoCoordinate.h"

#include <cmath>

std::optional<GeoCoordinate> GeoCoordinate::of(std::optional<double> latitude,
                                               std::optional<double> longitude)
{
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return std::nullopt;
    // NaN would slip through these comparisons, so the finiteness check has to come first.
    if (std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
        return std::nullopt;
    return GeoCoordinate{*latitude, *longitude};
}
