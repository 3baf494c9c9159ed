#pragma once

#include "model/GeoCoordinate.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// One settlement of the gazetteer.
struct City
{
    // The Russian name where the gazetteer has one, otherwise its own.
    QString name = {};
    QString region = {};
    // Two-letter ISO code and the country's Russian name.
    QString countryCode = {};
    QString country = {};
    GeoCoordinate coordinate = {};
    quint32 population = 0;
    // The gazetteer's own name in Latin script, when it differs from `name`.
    QString latinName = {};
};

// The settlements by the folded beginnings of their names, Russian and Latin alike: case, "ё"/"е"
// and accents do not count, so "МОСК", "москва", "Москва" and "Moscow" find the same city. Built
// once, then read from any thread.
class CityIndex
{
public:
    CityIndex() = default;
    explicit CityIndex(QList<City> cities);

    // Lower case, without combining marks ("ё" is "е", "é" is "e").
    static QString fold(QStringView text);

    // Cities whose folded name begins with the folded fragment: those in `country` (its Russian
    // name) first, then by population, at most `limit`.
    QList<City> search(QStringView fragment, const QString &country = {}, qsizetype limit = 6) const;
    // The settlement a place's names stand for: named `name` (Russian or Latin, folded), in `country`
    // where one of that name is, the one nearest `near` where several are; none when no settlement
    // bears the name.
    std::optional<City> named(QStringView name, const QString &country, GeoCoordinate near) const;

    qsizetype size() const { return m_cities.size(); }
    const QList<City> &cities() const { return m_cities; }

private:
    QList<City> m_cities;
    // (folded name, city) sorted by name; a city with a Latin name has a key for each.
    std::vector<std::pair<QString, int>> m_keys;
};
