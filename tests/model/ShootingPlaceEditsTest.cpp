/*
 * Covers three pure helpers that describe or rebuild a ShootingLocation while a place is being
 * edited: a coordinate line, the result of resolving a city, and a point picked on the map. Every
 * helper takes a place and returns a new value, so callers must store the result, as the map test
 * does by feeding its draft back in. The flags approximate, manual and replaceCoordinates decide
 * which wording is shown and which position survives.
 */
#include "model/ShootingPlaceEdits.h"

#include <gtest/gtest.h>

namespace {

const ShootingLocation kazanCentre{.country = QStringLiteral("Россия"),
                                   .city = QStringLiteral("Казань"),
                                   .region = QStringLiteral("Татарстан"),
                                   .latitude = 55.7887,
                                   .longitude = 49.1221,
                                   .approximate = true};

} // namespace

TEST(ShootingPlaceEdits, CoordinateLineNamesWhereThePointCameFrom)
{
    // The origin is chosen by precedence: manual set to true wins over approximate, as the second
    // case shows, and with neither one true the point counts as the photo's GPS. Numbers are
    // padded to five decimals, so 55.7887 becomes 55.78870. Half a coordinate gives no text at
    // all, rather than an empty string.
    const struct
    {
        ShootingLocation place;
        std::optional<QString> text;
    } cases[] = {
        {kazanCentre, QStringLiteral("55.78870, 49.12210 · центр населённого пункта")},
        {{.latitude = -33.8688, .longitude = 151.2093, .approximate = true, .manual = true},
         QStringLiteral("-33.86880, 151.20930 · отмечено на карте")},
        {{.latitude = 1, .longitude = 2, .manual = false},
         QStringLiteral("1.00000, 2.00000 · GPS фотографии")},
        {{.latitude = 1}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShootingPlaceEdits::coordinateText(c.place), c.text);
}

TEST(ShootingPlaceEdits, ResolvedCityKeepsOnlyACompleteExactPosition)
{
    // The old position survives when both numbers are present and in range, it isn't approximate
    // and it isn't marked for replacement. Every losing case breaks one of these conditions; a
    // latitude of 95, for example, fails on range alone.
    const struct
    {
        const char *what;
        ShootingLocation old;
        bool keeps;
    } cases[] = {
        {"photo's own GPS",
         {.place = QStringLiteral("Парк"), .latitude = 55.8, .longitude = 49.2, .manual = false},
         true},
        {"previous settlement centre", {.latitude = 55.8, .longitude = 49.2, .approximate = true}, false},
        {"point to replace", {.latitude = 55.8, .longitude = 49.2, .replaceCoordinates = true}, false},
        {"latitude alone", {.latitude = 55.8}, false},
        {"latitude out of range", {.latitude = 95, .longitude = 49.2}, false},
        {"no coordinates", {.country = QStringLiteral("Россия")}, false},
    };
    for (const auto &c : cases) {
        const ShootingLocation result = ShootingPlaceEdits::withResolvedCity(c.old, kazanCentre);
        EXPECT_EQ(result.city, QStringLiteral("Казань")) << c.what;
        // The old place name goes even when its point is kept, as with the park in the first case.
        EXPECT_TRUE(result.place.isEmpty()) << c.what;
        if (c.keeps) {
            EXPECT_EQ(result.latitude, c.old.latitude) << c.what;
            EXPECT_EQ(result.longitude, c.old.longitude) << c.what;
            EXPECT_FALSE(result.approximate) << c.what;
            EXPECT_EQ(result.manual, c.old.manual) << c.what;
        } else {
            // Full equality also proves that a replaceCoordinates flag on the old place doesn't
            // leak into the result.
            EXPECT_TRUE(result == kazanCentre) << c.what;
        }
    }
}

TEST(ShootingPlaceEdits, FirstMapPickStartsNamesAfreshLaterPicksMoveThePoint)
{
    // The last argument marks the first pick: the names described the previous position, so they
    // are dropped and the user starts from the bare point.
    ShootingLocation draft = ShootingPlaceEdits::withPickedPoint(kazanCentre, {10, 20}, true);
    EXPECT_TRUE(draft.country.isEmpty() && draft.city.isEmpty() && draft.region.isEmpty() &&
                draft.place.isEmpty());
    EXPECT_EQ(draft.latitude, 10);
    EXPECT_FALSE(draft.approximate);
    EXPECT_EQ(draft.manual, true);
    EXPECT_EQ(draft.replaceCoordinates, true);

    draft.country = QStringLiteral("Италия");
    // With false, a name typed since the first pick is kept while the point moves.
    draft = ShootingPlaceEdits::withPickedPoint(draft, {11, 21}, false);
    EXPECT_EQ(draft.country, QStringLiteral("Италия"));
    EXPECT_EQ(draft.longitude, 21);
}
