/*
 * Checks which settlement the map features for a place: the one that gave the point its name when
 * that is known, otherwise the one the written names lead to. A single table drives the test, its
 * cases holding the names, the pin, the optional naming settlement and the city expected.
 * CityIndex and MapSettlements are built from the same city list, and the expected city is turned
 * into its MapSettlements index before it is compared with the result.
 */
#include "map/FeaturedSettlement.h"

#include "map/MapSettlements.h"
#include "model/CityIndex.h"
#include "support/WidgetTestApplication.h"

#include <gtest/gtest.h>

namespace {

// Shares name, country and Latin name with the Kansas one below, so a lookup by name alone cannot
// tell the two apart.
const City kansasCityMissouri{.name = QStringLiteral("Канзас-Сити"),
                              .region = QStringLiteral("Миссури"),
                              .country = QStringLiteral("Соединенные Штаты"),
                              .coordinate = {39.09973, -94.57857},
                              .population = 475378,
                              .latinName = QStringLiteral("Kansas City")};
const City kansasCityKansas{.name = QStringLiteral("Канзас-Сити"),
                            .region = QStringLiteral("Канзас"),
                            .country = QStringLiteral("Соединенные Штаты"),
                            .coordinate = {39.11417, -94.62746},
                            .population = 145786,
                            .latinName = QStringLiteral("Kansas City")};
const City paris{.name = QStringLiteral("Париж"),
                 .region = QStringLiteral("Иль-де-Франс"),
                 .country = QStringLiteral("Франция"),
                 .coordinate = {48.85341, 2.3488},
                 .population = 2138551,
                 .latinName = QStringLiteral("Paris")};

// Between the two Kansas Cities: the smaller one's centre is nearer, the larger one's edge nearer still.
constexpr GeoCoordinate stateLine{39.10808, -94.60683};

// Drops region and population, so a NamedSettlement tells the two Kansas Cities apart by
// coordinates alone.
NamedSettlement named(const City &city)
{
    return {.name = city.name, .latitude = city.coordinate.latitude, .longitude = city.coordinate.longitude};
}

} // namespace

// Names the backend made up from the point come with the settlement that gave them, and the map
// features that one, where looking the name up would find its namesake; names a file holds are
// looked up by name.
TEST(FeaturedSettlement, TheSettlementThatNamedThePointElseTheOneItsNamesStandFor)
{
    widgetTestApplication();
    const QList<City> cities{kansasCityMissouri, kansasCityKansas, paris};
    const CityIndex index(cities);
    const MapSettlements settlements(cities);
    // The stateLine pin lies about 0.006° of latitude and 0.021° of longitude from the Kansas
    // centre, against 0.008° and 0.028° from the Missouri one, so a lookup by name gives the
    // Kansas city. The fourth case is named by a point within 0.002° of the Missouri centre and
    // still expects none: a near coordinate is no match.
    const struct
    {
        const char *title;
        ShootingLocation place;
        GeoCoordinate pin;
        std::optional<NamedSettlement> namedBy;
        std::optional<City> featured;
    } cases[] = {
        {"named from the point: that settlement, not the namesake nearer the pin",
         {.country = kansasCityMissouri.country, .city = kansasCityMissouri.name},
         stateLine,
         named(kansasCityMissouri),
         kansasCityMissouri},
        {"the file's own names: the one of that name nearest the pin",
         {.country = kansasCityMissouri.country, .city = kansasCityMissouri.name},
         stateLine,
         std::nullopt,
         kansasCityKansas},
        {"the file's own names as another program wrote them",
         {.country = QStringLiteral("France"), .city = QStringLiteral("paris")},
         {48.8584, 2.2945},
         std::nullopt,
         paris},
        {"named by a settlement this gazetteer does not hold: none, the name not looked up",
         {.country = kansasCityMissouri.country, .city = kansasCityMissouri.name},
         stateLine,
         NamedSettlement{.name = kansasCityMissouri.name, .latitude = 39.1, .longitude = -94.58},
         std::nullopt},
        {"the file's own names of a place the gazetteer does not hold",
         {.country = QStringLiteral("Россия"), .city = QStringLiteral("Дача")},
         stateLine,
         std::nullopt,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // A case without a featured city expects -1, the index that stands for none.
        const int expected = c.featured ? settlements.placeOf(c.featured->name, c.featured->coordinate) : -1;
        // Stops at a city placeOf cannot find; its negative index could otherwise pass for an
        // expected none.
        ASSERT_TRUE(!c.featured || expected >= 0);
        EXPECT_EQ(FeaturedSettlement::of(c.place, c.pin, c.namedBy, index, settlements), expected);
    }
}
