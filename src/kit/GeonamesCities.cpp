/*
 * Copies the geonames library's city table into a list of City values. The message language is set
 * up once per process, before the first library call here, while the table is read again on each
 * call. Entries that are null or have no name are left out, so the list can be shorter than the
 * library's count.
 */
#include "kit/GeonamesCities.h"

#include "platform/RegionNames.h"

#include <clocale>
#include <cstdlib>
#include <geonames/geonames.h>
#include <mutex>

QList<City> GeonamesCities::load()
{
    static std::once_flag languageSet;
    std::call_once(languageSet, [] {
        // Russian names come only through a UTF-8 messages locale other than plain "C".
        ::setenv("LANGUAGE", "ru", 1);
        // A null locale only queries the current one; a setting such as ru_RU.UTF-8 is kept.
        const char *messages = std::setlocale(LC_MESSAGES, nullptr);
        if (!messages || QByteArray(messages) == "C" || QByteArray(messages) == "POSIX")
            std::setlocale(LC_MESSAGES, "C.UTF-8");
    });
    QList<City> cities;
    const gint count = geonames_get_n_cities();
    cities.reserve(count);
    for (gint i = 0; i < count; ++i) {
        GeonamesCity *entry = geonames_get_city(i);
        if (!entry)
            continue;
        City city;
        city.name = QString::fromUtf8(geonames_city_get_name(entry));
        city.region = QString::fromUtf8(geonames_city_get_state(entry));
        city.countryCode = QString::fromUtf8(geonames_city_get_country_code(entry));
        city.country = RegionNames::russianName(city.countryCode);
        // The library's own country name fills in when RegionNames has none for the code.
        if (city.country.isEmpty())
            city.country = QString::fromUtf8(geonames_city_get_country(entry));
        city.coordinate = {geonames_city_get_latitude(entry), geonames_city_get_longitude(entry)};
        city.population = geonames_city_get_population(entry);
        geonames_city_free(entry);
        if (!city.name.isEmpty())
            cities.append(std::move(city));
    }
    return cities;
}
