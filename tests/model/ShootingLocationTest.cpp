/*
 * Checks the value behaviour of ShootingLocation and PhotoLocation: equality, title text, the
 * effect of a city edit on coordinates, and when two numbers make a usable coordinate. The tests
 * build plain aggregates with designated initializers, so a field that isn't named keeps its
 * default, and several expectations rest on such an absent field. Equality comes first because the
 * city edit test relies on it to show that nothing changed. No state is shared between tests, so
 * their order doesn't matter.
 */
#include "model/ShootingLocation.h"

#include "model/PhotoLocation.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

TEST(ShootingLocation, EqualityComparesAllNineFieldsWithAbsenceAsAState)
{
    // manual and replaceCoordinates are left absent on purpose: the cases below set them to false
    // and expect inequality, so "no" and "not stated" must stay distinct. The city starts with the
    // single code point U+0419, while the decomposed case spells the same letter as U+0418 plus
    // U+0306. A plain QString comparison would call those different, so equality has to treat
    // canonically equivalent spellings as one.
    const ShootingLocation base{
        .country = QStringLiteral("Россия"),
        .city = QString::fromUtf8("\u0419\u043e\u0448\u043a\u0430\u0440-\u041e\u043b\u0430"),
        .latitude = 56.6,
        .longitude = 47.9,
        .approximate = true,
    };
    const struct
    {
        const char *what;
        std::function<void(ShootingLocation &)> change;
        bool equal;
    } cases[] = {
        {"unchanged", [](ShootingLocation &) {}, true},
        {"decomposed city spelling",
         [](ShootingLocation &l) {
             l.city = QString::fromUtf8("\u0418\u0306\u043e\u0448\u043a\u0430\u0440-\u041e\u043b\u0430");
         },
         true},
        {"replaceCoordinates false against absent", [](ShootingLocation &l) { l.replaceCoordinates = false; },
         false},
        {"manual false against absent", [](ShootingLocation &l) { l.manual = false; }, false},
        {"latitude absent", [](ShootingLocation &l) { l.latitude.reset(); }, false},
        {"longitude moved", [](ShootingLocation &l) { l.longitude = 47.91; }, false},
        {"approximate", [](ShootingLocation &l) { l.approximate = false; }, false},
        {"region", [](ShootingLocation &l) { l.region = QStringLiteral("Марий Эл"); }, false},
    };
    for (const auto &c : cases) {
        ShootingLocation changed = base;
        c.change(changed);
        // Both operand orders are checked, so a comparison that normalizes or tests just one side
        // would fail here.
        EXPECT_EQ(changed == base, c.equal) << c.what;
        EXPECT_EQ(base == changed, c.equal) << c.what;
    }
}

TEST(ShootingLocation, CoordinateThatIsNotANumberEqualsNothing)
{
    ShootingLocation place;
    // NaN is unequal to itself, so even an exact copy differs from its source. Code that detects
    // edits through == would see such a place as changed every time.
    place.latitude = std::numeric_limits<double>::quiet_NaN();
    const ShootingLocation same = place;
    EXPECT_FALSE(place == same);
    EXPECT_TRUE(ShootingLocation() == ShootingLocation());
}

TEST(ShootingLocation, TitlesLeaveOutEmptyPartsAndOrderThemDifferently)
{
    const ShootingLocation edited{.country = QStringLiteral("Россия"),
                                  .city = QStringLiteral("Казань"),
                                  .region = QStringLiteral("Татарстан")};
    // The country leads here, while PhotoLocation puts it last. The region appears in neither
    // title, even when it is the one field set.
    EXPECT_EQ(edited.title(), QStringLiteral("Россия, Казань"));
    const PhotoLocation catalogued{.photo = QStringLiteral("p1"),
                                   .location = {.country = QStringLiteral("Россия"),
                                                .city = QStringLiteral("Казань"),
                                                .region = QStringLiteral("Татарстан")}};
    EXPECT_EQ(catalogued.title(), QStringLiteral("Казань, Россия"));

    EXPECT_EQ(ShootingLocation().title(), QString());
    EXPECT_EQ((ShootingLocation{.region = QStringLiteral("Татарстан")}.title()), QString());
    // Emptiness is judged without trimming: a city of one space still counts as a part and brings
    // its separator along.
    EXPECT_EQ((ShootingLocation{.city = QStringLiteral(" "), .place = QStringLiteral("Кремль")}.title()),
              QStringLiteral(" , Кремль"));
    EXPECT_EQ(
        (PhotoLocation{.location = {.country = QStringLiteral("Россия"), .place = QStringLiteral("Кремль")}}
             .title()),
        QStringLiteral("Кремль, Россия"));
}

TEST(ShootingLocation, EditCityDropsOnlyASettlementCentre)
{
    // approximate marks the coordinates as standing for the settlement, so they lose their meaning
    // once the city changes.
    const ShootingLocation centre{
        .city = QStringLiteral("Казань"), .latitude = 55.79, .longitude = 49.12, .approximate = true};

    ShootingLocation same = centre;
    // Returning false tells the caller that the same name was entered and the place is untouched,
    // coordinates included.
    EXPECT_FALSE(same.editCity(QStringLiteral("Казань")));
    EXPECT_TRUE(same == centre);

    ShootingLocation moved = centre;
    EXPECT_TRUE(moved.editCity(QStringLiteral("Самара")));
    EXPECT_EQ(moved.city, QStringLiteral("Самара"));
    EXPECT_FALSE(moved.latitude || moved.longitude);
    // The flag outlives the coordinates it described, so approximate being true doesn't imply that
    // a point exists.
    EXPECT_TRUE(moved.approximate);

    ShootingLocation exact = centre;
    exact.approximate = false;
    // An exact point doesn't depend on the city name, so it survives even when the city is
    // cleared.
    EXPECT_TRUE(exact.editCity(QString()));
    EXPECT_EQ(exact.latitude, 55.79);
    EXPECT_EQ(exact.longitude, 49.12);
}

TEST(PhotoLocation, CoordinateOnlyForBothNumbersFiniteAndInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::optional<double> latitude, longitude;
        bool present;
    } cases[] = {
        {90, -180, true},          {-90, 180, true},        {0, 0, true},
        {90.000001, 0, false},     {0, -180.000001, false}, {std::nullopt, 10, false},
        {10, std::nullopt, false}, {inf, 10, false},        {10, -inf, false},
        {nan, 10, false},          {10, nan, false},
    };
    for (const auto &c : cases) {
        const PhotoLocation place{.location = {.latitude = c.latitude, .longitude = c.longitude}};
        const auto coordinate = place.coordinate();
        // -1000 lies outside both ranges, so in a failure message it stands for an absent number
        // and can't be confused with a value from the table.
        EXPECT_EQ(coordinate.has_value(), c.present)
            << c.latitude.value_or(-1000) << " " << c.longitude.value_or(-1000);
        // EXPECT_EQ doesn't stop the test, so both conditions are needed before the optionals are
        // dereferenced after a mismatch.
        if (coordinate && c.present) {
            EXPECT_EQ(*coordinate, (GeoCoordinate{*c.latitude, *c.longitude}));
        }
    }
}
