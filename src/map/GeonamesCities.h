#pragma once

#include "model/CityIndex.h"

#include <QList>

class MessageCatalog;

// The settlements of Debian's libgeonames (about 24 000 places of 15 000 people or more), with the
// Russian names of its translations and the countries' names from ICU.
namespace GeonamesCities {

// One settlement as the library keeps it: its own (Latin) names and codes.
struct Entry
{
    QByteArray id = {};
    QString name = {};
    QByteArray regionCode = {};
    QString region = {};
    QByteArray countryCode = {};
    QString country = {};
    quint32 population = 0;
    GeoCoordinate coordinate = {};
};

// Blocking: call it off the main thread. Reads the library's Russian catalog as a file and touches
// neither the environment nor the locale of the process.
QList<City> load();

// The entries with Russian names: a settlement by its geoname id; a region by its country and
// region code ("BG.59") or, where the catalog has none, by the Russian name of a settlement of the
// same country with the region's name (most regions are named after their capital) or like the
// country it is named after; a country by ICU. A settlement or country with no Russian name keeps the
// gazetteer's own; a region with none is left blank.
QList<City> named(const QList<Entry> &entries, const MessageCatalog &russian);

} // namespace GeonamesCities
