/*
 * Decodes a small catalog from JSON and encodes an empty one, fixing the key order and the absence
 * of unset optional lists.
 */
#include "model/BackendJsonDecoder.h"
#include "model/CanonicalText.h"

#include <gtest/gtest.h>

TEST(CatalogJsonSmoke, DecodesMinimalCatalog)
{
    BackendJsonDecoder decoder;
    const auto catalog = decoder.decode<Catalog>(
        R"({"roots":[{"id":"r","path":"/p","volume":"v","online":true}],"photos":[],"faces":[],"people":[],"catalog":"/c","message":""})");
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->roots.size(), 1);
    EXPECT_EQ(catalog->roots[0].path, QStringLiteral("/p"));
    // No albums key came in, so the optional stays unset.
    EXPECT_FALSE(catalog->albums);
    EXPECT_EQ(encodedJson(Catalog::empty()),
              QByteArray(R"({"roots":[],"photos":[],"faces":[],"people":[],"catalog":"","message":""})"));
}
