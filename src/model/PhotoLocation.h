#pragma once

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
};
