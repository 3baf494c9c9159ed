/*
 * Checks reading an application's JSON manifest from a string or from its folder, and the strict
 * typing of its values. Texts come only from JSON strings and flags only from booleans or the
 * numbers zero and one; a value of another type reads as if it were absent. Input that cannot be
 * read as an object gives an empty manifest instead of an error, so callers see only missing
 * values.
 */
#include "platform/BundleManifest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BundleManifestTest, ReadsTextsOnlyFromJsonStrings)
{
    BundleManifest manifest = BundleManifest::fromJson(R"({
        "CFBundleIdentifier": "local.example.app",
        "KestrelaCommercialProfile": 1,
        "CFBundleVersion": "42",
        "NSHumanReadableCopyright": null
    })");
    EXPECT_EQ(manifest.identifier(), QStringLiteral("local.example.app"));
    EXPECT_EQ(manifest.text(QStringLiteral("CFBundleVersion")), QStringLiteral("42"));
    // The number 1 is not turned into the text "1", and null reads the same as a missing key.
    EXPECT_EQ(manifest.text(QStringLiteral("KestrelaCommercialProfile")), std::nullopt);
    EXPECT_EQ(manifest.text(QStringLiteral("NSHumanReadableCopyright")), std::nullopt);
    EXPECT_EQ(manifest.text(QStringLiteral("Missing")), std::nullopt);
}

TEST(BundleManifestTest, FlagsAcceptBooleansAndTheNumbersZeroAndOne)
{
    struct Case
    {
        const char *value;
        bool expected;
    };
    // Numbers are compared by value, so 1.0 counts as 1, while 2 and -1 do not count as true. The
    // quoted word is a string and gives false.
    const Case cases[] = {
        {"true", true}, {"false", false}, {"1", true},         {"1.0", true},   {"0", false},
        {"2", false},   {"-1", false},    {"\"true\"", false}, {"null", false}, {"[true]", false},
    };
    for (const Case &c : cases) {
        // The value is pasted in as raw JSON, so the quotes in a case decide whether it is a
        // string or a boolean.
        std::string json = std::string(R"({"KestrelaPreview": )") + c.value + "}";
        EXPECT_EQ(BundleManifest::fromJson(json).flag(QStringLiteral("KestrelaPreview")), c.expected)
            << c.value;
    }
    EXPECT_FALSE(BundleManifest::fromJson("{}").flag(QStringLiteral("KestrelaPreview")));
}

TEST(BundleManifestTest, AnythingButAnObjectIsAnEmptyManifest)
{
    // The fourth text lacks its closing brace: the identifier in front of the break must not be
    // picked up from a document that does not parse.
    for (const char *json :
         {"", "[]", "\"CFBundleIdentifier\"", "{\"CFBundleIdentifier\": \"x\"", "nonsense"}) {
        BundleManifest manifest = BundleManifest::fromJson(json);
        EXPECT_EQ(manifest.identifier(), std::nullopt) << json;
    }
}

TEST(BundleManifestTest, LoadsTheManifestAtTheRootOfTheApplicationFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("kestrela-bundle.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"CFBundleIdentifier": "local.example.app", "KestrelaPreview": true})");
    // Closing writes out the buffered bytes; until then `load` could find an empty file.
    file.close();

    BundleManifest manifest = BundleManifest::load(folder.path());
    EXPECT_EQ(manifest.identifier(), QStringLiteral("local.example.app"));
    EXPECT_TRUE(manifest.flag(QStringLiteral("KestrelaPreview")));
    EXPECT_EQ(manifest.applicationFolder(), folder.path());

    // A folder that does not exist gives an empty manifest, just as unreadable JSON does.
    BundleManifest missing = BundleManifest::load(QDir(folder.path()).filePath(QStringLiteral("absent")));
    EXPECT_EQ(missing.identifier(), std::nullopt);
}

TEST(BundleManifestTest, TheRunningApplicationFolderIsTheParentOfTheExecutablesFolder)
{
    // Test programs live in <build>/tests/<folder>/, so their application folder is <build>/tests.
    QString folder = BundleManifest::runningApplicationFolder();
    EXPECT_EQ(QDir(folder).dirName(), QStringLiteral("tests"));
}
