#include "map/GeonamesCities.h"

#include "platform/MessageCatalog.h"
#include "platform/RegionNames.h"

#include <geonames/geonames.h>

namespace {

// Where Debian's libgeonames installs its translations.
const QString russianCatalog = QStringLiteral("/usr/share/locale/ru/LC_MESSAGES/geonames.mo");

// A city of the library is a tuple (id, name, region code, region, country code, country, time
// zone, population, latitude, longitude); its accessors for names translate through gettext, so
// the tuple is read directly.
std::optional<GeonamesCities::Entry> entryOf(GeonamesCity *city)
{
    static const GVariantType *const shape = G_VARIANT_TYPE("(sssssssudd)");
    if (!city || !g_variant_is_of_type(city, shape))
        return std::nullopt;
    const gchar *id = nullptr, *name = nullptr, *regionCode = nullptr, *region = nullptr;
    const gchar *countryCode = nullptr, *country = nullptr, *zone = nullptr;
    guint32 population = 0;
    gdouble latitude = 0, longitude = 0;
    g_variant_get(city, "(&s&s&s&s&s&s&sudd)", &id, &name, &regionCode, &region, &countryCode, &country,
                  &zone, &population, &latitude, &longitude);
    return GeonamesCities::Entry{.id = id,
                                 .name = QString::fromUtf8(name),
                                 .regionCode = regionCode,
                                 .region = QString::fromUtf8(region),
                                 .countryCode = countryCode,
                                 .country = QString::fromUtf8(country),
                                 .population = population,
                                 .coordinate = {latitude, longitude}};
}

} // namespace

QList<City> GeonamesCities::named(const QList<Entry> &entries, const MessageCatalog &russian)
{
    // A region without its own translation is named like the settlement of its country whose own
    // name it bears, the largest one where several do; one with no Russian name has none, never its
    // Latin one.
    QHash<QString, QString> settlementNames;
    QHash<QString, quint32> settlementSizes;
    for (const Entry &entry : entries) {
        const QString russianName = russian.text(entry.id);
        if (russianName.isEmpty())
            continue;
        const QString key = QString::fromLatin1(entry.countryCode) + u'|' + CityIndex::fold(entry.name);
        if (!settlementNames.contains(key) || settlementSizes.value(key) < entry.population) {
            settlementNames.insert(key, russianName);
            settlementSizes.insert(key, entry.population);
        }
    }
    // A region named after its country (Luxembourg's Luxembourg) is named like the country.
    QHash<QByteArray, QString> countries;
    for (const Entry &entry : entries) {
        if (countries.contains(entry.countryCode))
            continue;
        const QString russianCountry = RegionNames::russianName(QString::fromLatin1(entry.countryCode));
        countries.insert(entry.countryCode, russianCountry);
        const QString key = QString::fromLatin1(entry.countryCode) + u'|' + CityIndex::fold(entry.country);
        if (!russianCountry.isEmpty() && !settlementNames.contains(key))
            settlementNames.insert(key, russianCountry);
    }
    QList<City> cities;
    cities.reserve(entries.size());
    for (const Entry &entry : entries) {
        if (entry.name.isEmpty())
            continue;
        City city;
        const QString russianName = russian.text(entry.id);
        city.name = russianName.isEmpty() ? entry.name : russianName;
        if (city.name != entry.name)
            city.latinName = entry.name;
        city.region = russian.text(entry.countryCode + '.' + entry.regionCode);
        if (city.region.isEmpty())
            city.region = settlementNames.value(QString::fromLatin1(entry.countryCode) + u'|' +
                                                CityIndex::fold(entry.region));
        city.countryCode = QString::fromLatin1(entry.countryCode);
        const QString &country = countries[entry.countryCode];
        city.country = country.isEmpty() ? entry.country : country;
        city.coordinate = entry.coordinate;
        city.population = entry.population;
        cities.append(std::move(city));
    }
    return cities;
}

QList<City> GeonamesCities::load()
{
    QList<Entry> entries;
    const gint count = geonames_get_n_cities();
    entries.reserve(count);
    for (gint i = 0; i < count; ++i) {
        GeonamesCity *city = geonames_get_city(i);
        if (std::optional<Entry> entry = entryOf(city))
            entries.append(std::move(*entry));
        if (city)
            geonames_city_free(city);
    }
    return named(entries, MessageCatalog::read(russianCatalog));
}
