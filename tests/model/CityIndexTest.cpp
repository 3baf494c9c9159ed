/*
 * Checks two lookups over one small list of settlements that the cases share. The prefix search
 * returns a ranked list, while the lookup by name returns one settlement or nothing and breaks
 * ties by country, then by distance to a point. Both compare folded text, so letter case,
 * diacritics and outer spaces in the typed name make no difference. Results are compared as
 * "name/country" strings, which tell namesakes apart.
 */
#include "model/CityIndex.h"

#include <gtest/gtest.h>

namespace {

// Every record gets the country code XX, so a preference for a country can come only from its
// name.
City city(const char *name, const char *country, quint32 population, double latitude = 0,
          double longitude = 0, const char *latinName = "")
{
    return {.name = QString::fromUtf8(name),
            .countryCode = QStringLiteral("XX"),
            .country = QString::fromUtf8(country),
            .coordinate = {latitude, longitude},
            .population = population,
            .latinName = QString::fromUtf8(latinName)};
}

QStringList names(const QList<City> &cities)
{
    QStringList out;
    for (const City &c : cities)
        out.append(c.name + u'/' + c.country);
    return out;
}

// The two Париж entries share both their names, so only country, population or distance separates
// them. Иошкар, with a population of 1, is found by "йошкар" only if й folds to и.
const CityIndex gazetteer({
    city("Москва", "Россия", 10'000'000, 55.75, 37.62, "Moscow"),
    city("Париж", "Франция", 2'100'000, 48.85, 2.35, "Paris"),
    city("Париж", "США", 25'000, 33.66, -95.56, "Paris"),
    city("Saint-Denis", "Франция", 110'000, 48.94, 2.36, "Saint Denis"),
    city("Московский", "Россия", 50'000, 55.6, 37.35),
    city("Мосс", "Норвегия", 30'000, 59.43, 10.66),
    city("Ёлки", "Россия", 16'000, 60, 60),
    city("Елкино", "Россия", 20'000, 61, 61),
    city("Zürich", "Швейцария", 400'000, 47.37, 8.54),
    city("Иошкар", "Россия", 1, 0, 0),
    city("Йошкар-Ола", "Россия", 250'000, 56.63, 47.89),
});

} // namespace

TEST(CityIndex, FoldedPrefixesRankedByPopulation)
{
    const struct
    {
        const char *typed;
        const char *country;
        // Hits in the expected order: those in the given country lead, then larger populations.
        // With Норвегия, "мос" puts Мосс (30,000) before Москва (10,000,000).
        QStringList found;
    } cases[] = {
        {"МОСК", "", {"Москва/Россия", "Московский/Россия"}},
        {"москва", "", {"Москва/Россия"}},
        {"  мос ", "", {"Москва/Россия", "Московский/Россия", "Мосс/Норвегия"}},
        {"мос", "Норвегия", {"Мосс/Норвегия", "Москва/Россия", "Московский/Россия"}},
        {"елки", "", {"Елкино/Россия", "Ёлки/Россия"}},
        {"Ёлк", "", {"Елкино/Россия", "Ёлки/Россия"}},
        {"zur", "", {"Zürich/Швейцария"}},
        {"ZÜRICH", "", {"Zürich/Швейцария"}},
        {"йошкар", "", {"Йошкар-Ола/Россия", "Иошкар/Россия"}},
        {"", "", {}},
        {"Париж", "", {"Париж/Франция", "Париж/США"}},
        {"PARIS", "США", {"Париж/США", "Париж/Франция"}},
        {"moscow", "", {"Москва/Россия"}},
        {"saint", "", {"Saint-Denis/Франция"}},
        {"Берлин", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(gazetteer.search(QString::fromUtf8(c.typed), QString::fromUtf8(c.country))), c.found)
            << c.typed;
    // Three names here begin with "м" (Москва, Московский, Мосс), so a size of 2 shows the limit
    // at work.
    EXPECT_EQ(gazetteer.search(QStringLiteral("м"), {}, 2).size(), 2);
    EXPECT_EQ(CityIndex::fold(QStringLiteral("ЁЛКИ Zürich")), QStringLiteral("елки zurich"));
}

TEST(CityIndex, TheSettlementANameStandsFor)
{
    const struct
    {
        const char *name;
        const char *country;
        GeoCoordinate near;
        const char *found;
    } cases[] = {
        {"Москва", "Россия", {55.7, 37.5}, "Москва/Россия"},
        {"moscow", "", {0, 0}, "Москва/Россия"},
        {" ZÜRICH ", "", {47.4, 8.5}, "Zürich/Швейцария"},
        {"zurich", "Швейцария", {47.4, 8.5}, "Zürich/Швейцария"},
        // Two of the name: the one in the country given, else the one nearer the point.
        {"Paris", "США", {48.86, 2.29}, "Париж/США"},
        {"Париж", "", {48.86, 2.29}, "Париж/Франция"},
        {"Париж", "", {33.7, -95.5}, "Париж/США"},
        {"Париж", "Германия", {33.7, -95.5}, "Париж/США"},
        // Only a whole name: the nearest settlement or one whose name begins so is none.
        {"Моск", "Россия", {55.7, 37.5}, ""},
        {"Сен-Дени", "Франция", {48.94, 2.36}, ""},
        {"", "Россия", {55.7, 37.5}, ""},
    };
    for (const auto &c : cases) {
        const std::optional<City> city =
            gazetteer.named(QString::fromUtf8(c.name), QString::fromUtf8(c.country), c.near);
        // An unset result becomes a null QString, which equals the empty text of the cases that
        // expect no settlement.
        EXPECT_EQ(city ? names({*city}).first() : QString(), QString::fromUtf8(c.found)) << c.name;
    }
    // An index without settlements gives no value.
    EXPECT_FALSE(CityIndex().named(QStringLiteral("Москва"), {}, {0, 0}));
}
