/*
 * Checks the face lists built for one person from a catalog index, and the choice of a list entry
 * to return to when the old one may be gone. A named person's confirmed faces come before the
 * unconfirmed ones, each section in photo order, while an unnamed group has one fixed order.
 * Passing a state asks the cache for one section alone.
 */
#include "model/PersonFaceListCache.h"

#include "model/PeopleListReturnPosition.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using fixture::face;
using fixture::ids;
using fixture::person;
using fixture::photo;
using fixture::text;
using fixture::texts;

namespace {

Catalog catalog()
{
    Catalog c;
    c.photos = {photo("p1", "img10.jpg", "2020-01-01"), photo("p2", "img2.jpg", "2021-01-01"),
                photo("p3", "img1.jpg")};
    c.people = {person("named", "Анна"), person("group", "")};
    // The last argument is the face's state: 1 for confirmed, 0 for unconfirmed. The face "lost"
    // points to a photo that is not in the catalog and must still be listed.
    c.faces = {face("u1", "p1", "named", 0), face("c1", "p1", "named", 1), face("u2", "p2", "named", 0),
               face("c2", "p2", "named", 1), face("c3", "p3", "named", 1), face("lost", "gone", "named", 1),
               face("g1", "p2", "group", 0), face("g2", "p1", "group", 1), face("g3", "p3", "group", 0)};
    return c;
}

} // namespace

TEST(PersonFaceListCache, NamedPersonConfirmedFirstInPhotoOrder)
{
    const CatalogIndex index(catalog());
    // Numbers in names go by value, so img2 (u2) precedes img10 (u1). In both date orders undated
    // photos come last and stay in ascending name order, which keeps "lost" before c3 even when
    // dates descend.
    const struct
    {
        PhotoOrder order;
        QList<QString> expected;
    } cases[] = {
        // The missing photo "gone" sorts as a name, undated.
        {PhotoOrder::NameAscending, texts({"lost", "c3", "c2", "c1", "u2", "u1"})},
        {PhotoOrder::NameDescending, texts({"c1", "c2", "c3", "lost", "u1", "u2"})},
        {PhotoOrder::DateAscending, texts({"c1", "c2", "lost", "c3", "u1", "u2"})},
        {PhotoOrder::DateDescending, texts({"c2", "c1", "lost", "c3", "u2", "u1"})},
    };
    for (const auto &c : cases) {
        PersonFaceListCache cache;
        EXPECT_EQ(ids(cache.faces(index, text("named"), c.order)), c.expected) << int(c.order);
    }
}

TEST(PersonFaceListCache, UnnamedGroupKeepsIndexOrder)
{
    const CatalogIndex index(catalog());
    PersonFaceListCache cache;
    // One cache serves each order in turn, and the answer must not change with the order asked
    // for.
    for (const PhotoOrder order : everyPhotoOrder)
        EXPECT_EQ(ids(cache.faces(index, text("group"), order)), texts({"g2", "g1", "g3"}));
    EXPECT_TRUE(cache.faces(index, text("nobody"), PhotoOrder::DateAscending).isEmpty());
}

TEST(PersonFaceListCache, StatesAreSectionsOfOneRebuild)
{
    const CatalogIndex index(catalog());
    PersonFaceListCache cache;
    const QList<Face> unconfirmed = cache.faces(index, text("named"), PhotoOrder::NameAscending, 0);
    EXPECT_EQ(ids(unconfirmed), texts({"u2", "u1"}));
    EXPECT_EQ(ids(cache.faces(index, text("named"), PhotoOrder::NameAscending, 1)),
              texts({"lost", "c3", "c2", "c1"}));
    // The state 1 request in between must not discard this section. Holding the first list keeps
    // its data alive, so sharing proves that nothing was rebuilt.
    EXPECT_TRUE(cache.faces(index, text("named"), PhotoOrder::NameAscending, 0).isSharedWith(unconfirmed));
    EXPECT_TRUE(cache.faces(index, text("named"), PhotoOrder::NameAscending, 2).isEmpty());
    EXPECT_EQ(cache.faces(index, text("nobody"), PhotoOrder::NameAscending, 0).size(), 0);
}

TEST(PeopleListReturnPosition, FindsTheNearestRemainingEntry)
{
    EXPECT_FALSE(PeopleListReturnPosition::make(text("x"), texts({"a", "b"})));
    // The position remembers the neighbours too. If "b" is still listed it wins wherever it now
    // stands; otherwise the next remaining follower is taken, "c" and then "d", and after those
    // the earlier "a". A list holding only the unknown "e" gives "e", and an empty one gives
    // nothing.
    const auto position = PeopleListReturnPosition::make(text("b"), texts({"a", "b", "c", "d"}));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->index, 1);
    const struct
    {
        QList<QString> now;
        std::optional<QString> expected;
    } cases[] = {
        {texts({"d", "b", "a"}), text("b")}, {texts({"a", "c", "d"}), text("c")},
        {texts({"a", "d"}), text("d")},      {texts({"a"}), text("a")},
        {texts({"e"}), text("e")},           {{}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(position->target(c.now), c.expected);
}
