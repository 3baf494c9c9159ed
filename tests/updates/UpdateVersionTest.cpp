/*
 * Pins down how version strings become numbers and how two releases are ordered. A string is split
 * into at most four decimal components, a version exists when both its version and its build
 * string parse, and comparison looks at the version before the build. The ordering cases
 * dereference the parse results directly, so they depend on the parsing rules tested ahead of
 * them.
 */
#include "updates/UpdateVersion.h"

#include <gtest/gtest.h>

TEST(UpdateVersion, ParsesDottedNumbersPaddedToFour)
{
    struct Case
    {
        const char *text;
        std::optional<UpdateVersion::Components> parts;
    };
    // Components must fit a signed 64-bit integer: 9223372036854775807 passes and the next number
    // up fails. A leading zero does not mean octal, so "07.010" gives 7 and 10.
    const Case cases[] = {
        {"1.2", UpdateVersion::Components{1, 2, 0, 0}},
        {"1.2.0.0", UpdateVersion::Components{1, 2, 0, 0}},
        {"512", UpdateVersion::Components{512, 0, 0, 0}},
        {"07.010", UpdateVersion::Components{7, 10, 0, 0}},
        {"9223372036854775807", UpdateVersion::Components{9223372036854775807, 0, 0, 0}},
        {"1.2.3.4.5", std::nullopt},
        {"", std::nullopt},
        {"1.2.", std::nullopt},
        {".1", std::nullopt},
        {"1..2", std::nullopt},
        {" 1.2", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {"1a", std::nullopt},
        {"\u0661", std::nullopt}, // an Arabic-Indic digit
        {"9223372036854775808", std::nullopt},
        {"12345678901234567890", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateVersion::components(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(UpdateVersion, FailsWhenEitherStringFails)
{
    EXPECT_TRUE(UpdateVersion::parse("1.2", "5"));
    EXPECT_FALSE(UpdateVersion::parse("1.2", "5."));
    EXPECT_FALSE(UpdateVersion::parse("x", "5"));
}

TEST(UpdateVersion, OrdersByVersionThenBuild)
{
    struct Case
    {
        const char *lowerVersion, *lowerBuild, *higherVersion, *higherBuild;
    };
    // Components compare as numbers: 1.9 sorts below 1.10, which text order would reverse. Builds
    // follow the same rule.
    const Case cases[] = {
        {"1.9", "900", "2.0", "1"},   {"1.9", "9", "1.9", "10"},     {"1.9", "1", "1.10", "1"},
        {"1.2", "1", "1.2.0.1", "1"}, {"1.2", "1.9", "1.2", "1.10"},
    };
    for (const Case &c : cases) {
        const UpdateVersion lower = *UpdateVersion::parse(c.lowerVersion, c.lowerBuild);
        const UpdateVersion higher = *UpdateVersion::parse(c.higherVersion, c.higherBuild);
        EXPECT_LT(lower, higher) << c.lowerVersion << "+" << c.lowerBuild << " vs " << c.higherVersion;
        EXPECT_GT(higher, lower);
        EXPECT_NE(lower, higher);
    }
    // Zero padding makes the short and long forms equal, in the build as well as in the version.
    EXPECT_EQ(*UpdateVersion::parse("1.2", "7"), *UpdateVersion::parse("1.2.0.0", "7.0"));
    EXPECT_FALSE(*UpdateVersion::parse("2.0", "1") < *UpdateVersion::parse("1.9", "999"));
}
