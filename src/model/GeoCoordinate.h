#pragma once

#include <optional>

// A point on the globe in degrees.
struct GeoCoordinate
{
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoCoordinate &, const GeoCoordinate &) = default;

    // Both numbers present, finite and within ±90 and ±180 (bounds included); anything else is no
    // point at all, so a broken value from a file never reaches a map.
    static std::optional<GeoCoordinate> of(std::optional<double> latitude, std::optional<double> longitude);
};
