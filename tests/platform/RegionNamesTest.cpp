/*
 * Checks the lookup of Russian names by two-letter code, which takes either case and gives an
 * empty string when there is no name, and the shared sorted list of country names.
 */
#include "platform/RegionNames.h"

#include <gtest/gtest.h>

TEST(RegionNames, RussianNamesOfTwoLetterCodesInCodePointOrder)
{
    EXPECT_EQ(RegionNames::russianName(QStringLiteral("RU")), QStringLiteral("Россия"));
    EXPECT_EQ(RegionNames::russianName(QStringLiteral("fr")), QStringLiteral("Франция"));
    EXPECT_EQ(RegionNames::russianName(QStringLiteral("ZZZ")), QString());
    EXPECT_EQ(RegionNames::russianName(QStringLiteral("QQ")), QString());

    const QList<QString> &names = RegionNames::russianCountryNames();
    EXPECT_GT(names.size(), 200);
    EXPECT_TRUE(names.contains(QStringLiteral("Россия")));
    // QString's operator< compares code units, not by locale.
    EXPECT_TRUE(std::is_sorted(names.cbegin(), names.cend()));
    EXPECT_EQ(&names, &RegionNames::russianCountryNames()) << "built once";
}
