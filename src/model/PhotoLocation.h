#pragma once

#include "model/GeoCoordinate.h"

#include <QString>
#include <optional>

// One photo's shooting place as the catalog knows it; identified by the photo's id.
struct PhotoLocation
{
    QString photo = {};
    QString country = {};
    QString city = {};
    QString region = {};
    QString place = {};
    std::optional<double> latitude = {};
    std::optional<double> longitude = {};
    bool approximate = false;
    std::optional<bool> manual = {};

    const QString &id() const { return photo; }
    // City, place and country, the empty ones left out, joined with ", ".
    QString title() const;
    std::optional<GeoCoordinate> coordinate() const { return GeoCoordinate::of(latitude, longitude); }
};
