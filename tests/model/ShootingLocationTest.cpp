#include "model/ShootingLocation.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

TEST(ShootingLocation, EqualityComparesAllNineFieldsWithAbsenceAsAState)
{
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
        EXPECT_EQ(changed == base, c.equal) << c.what;
        EXPECT_EQ(base == changed, c.equal) << c.what;
    }
}

TEST(ShootingLocation, CoordinateThatIsNotANumberEqualsNothing)
{
    ShootingLocation place;
    place.latitude = std::numeric_limits<double>::quiet_NaN();
    const ShootingLocation same = place;
    EXPECT_FALSE(place == same);
    EXPECT_TRUE(ShootingLocation() == ShootingLocation());
}
