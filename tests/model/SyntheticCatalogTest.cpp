/*
 * Generates catalogs from a size and a seed, writes them as JSON message lines and reads them back
 * through BackendJsonDecoder. Comparisons run on serialized bytes or on decoded values, so the
 * generator, the encoder and the decoder check one another.
 */
#include "support/SyntheticCatalog.h"

#include "model/BackendJsonDecoder.h"

#include <gtest/gtest.h>

// The generated catalog is a fixture for the benchmarks; here it checks that the decoder reads the
// catalog message in both spellings a backend may use, and that the fixture stays deterministic.

TEST(SyntheticCatalog, SameSeedGivesTheSameCatalog)
{
    const QByteArray first = SyntheticCatalog::messageLine(SyntheticCatalog::make(300, 5));
    EXPECT_EQ(first, SyntheticCatalog::messageLine(SyntheticCatalog::make(300, 5)));
    EXPECT_NE(first, SyntheticCatalog::messageLine(SyntheticCatalog::make(300, 6)));
}

TEST(SyntheticCatalog, HasTheAdvertisedShape)
{
    // The sizes follow from the photo count: 3000 photos give 4500 faces, or three for every two
    // photos. At least one person has to be unnamed, so code using the fixture also meets that
    // case.
    const Catalog catalog = SyntheticCatalog::make(3000);
    EXPECT_EQ(catalog.photos.size(), 3000);
    EXPECT_EQ(catalog.faces.size(), 4500);
    EXPECT_EQ(catalog.people.size(), 100);
    EXPECT_EQ(catalog.roots.size(), 20);
    EXPECT_TRUE(std::any_of(catalog.people.cbegin(), catalog.people.cend(),
                            [](const Person &p) { return p.name.isEmpty(); }));
    EXPECT_TRUE(catalog.albums && catalog.locations && catalog.folderGroups && catalog.missingPhotos);
}

TEST(SyntheticCatalog, BothSpellingsDecodeToTheSameCatalog)
{
    const Catalog catalog = SyntheticCatalog::make(500);
    const QByteArray compact = SyntheticCatalog::messageLine(catalog);
    const QByteArray python =
        SyntheticCatalog::messageLine(catalog, SyntheticCatalog::JsonStyle::PythonDefault);
    // This style puts a space after colons and commas and escapes non-ASCII letters. In the raw
    // string the backslashes are literal, so the match is on the escape text itself, not on
    // Cyrillic bytes.
    EXPECT_TRUE(python.contains(
        R"({"catalog": {"roots": [{"id": "root-1", "path": "/media/user/\u0414\u0438\u0441\u043a 1/)"));

    BackendJsonDecoder decoder;
    // One decoder reads both lines. simdjson elements point into their parser's memory, so each
    // message is turned into a Catalog before the next parse.
    for (const QByteArray &line : {compact, python}) {
        const std::optional<simdjson::dom::element> message = decoder.parse(line);
        ASSERT_TRUE(message);
        simdjson::dom::element value;
        ASSERT_EQ((*message)["catalog"].get(value), simdjson::SUCCESS);
        const std::optional<Catalog> decoded = decodedJson<Catalog>(value);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->photos, catalog.photos);
        // Encoding both sides again extends the check from photos to whatever else the catalog
        // message carries.
        EXPECT_EQ(encodedJson(*decoded), encodedJson(catalog));
    }
}
