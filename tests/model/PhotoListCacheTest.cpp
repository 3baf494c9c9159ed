/*
 * Checks the photo list that is filtered and sorted from a catalog index, and the companion list
 * for years, which ignores the year filter and keeps catalog order. Filters combine, so a photo
 * must pass each one that is set. Results are compared by id for content and order, while
 * isSharedWith tells whether a list was reused or built again. Later tests compare a search with a
 * plain filter over the index's own order and repeat searches on an index made from a previous
 * one.
 */
#include "model/PhotoListCache.h"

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

// p1..p4 in two folders; Анна is confirmed on p1 and p2, Борис on p2 and p3, Вера (unnamed) on p4.
Catalog photosCatalog()
{
    Catalog c;
    c.photos = {
        photo("p1", "Море/IMG_1.jpg", "2021-07-01", "r1"), photo("p2", "Дом/img_2.jpg", "2020-01-01", "r1"),
        photo("p3", "e\u0301te/3.jpg", std::nullopt, "r2"), photo("p4", "x/4.jpg", "2021-02-02", "r2")};
    c.photos[3].searchText = text("праздник");
    c.people = {person("a", "Анна"), person("b", "Борис"), person("v", "")};
    // The last face, f6, puts Анна on p4 with state 0, unconfirmed. Neither the people filter nor
    // a search for her name may bring up p4 because of it.
    c.faces = {face("f1", "p1", "a", 1), face("f2", "p2", "a", 1), face("f3", "p2", "b", 1),
               face("f4", "p3", "b", 1), face("f5", "p4", "v", 1), face("f6", "p4", "a", 0)};
    c.locations = QList<PhotoLocation>{
        {.photo = text("p3"), .location = {.country = text("Франция"), .city = text("Ницца")}}};
    return c;
}

} // namespace

TEST(PhotoListCache, Filters)
{
    const CatalogIndex index(photosCatalog());
    // The album names p4 before p1, but the expected result is p1, p4: an album only selects
    // photos, and the requested order arranges them.
    const Album album{.id = text("al"), .name = text("Лето"), .photos = texts({"p4", "p1"})};
    // Sorting uses the file name without its folder, so descending gives img_2, IMG_1, 4, 3. In
    // the last case folder r1 leaves p1 and p2, both with Анна confirmed; the album and the year
    // 2021 then each rule out p2. The case before it differs only in the Latin "ann", which does
    // not match the Cyrillic name.
    const struct
    {
        const char *what;
        QString search;
        std::optional<QString> root;
        QSet<QString> people;
        std::optional<Album> album;
        std::optional<QString> year;
        QList<QString> expected;
    } cases[] = {
        {"no filter", {}, {}, {}, {}, {}, texts({"p2", "p1", "p4", "p3"})},
        {"folder", {}, text("r2"), {}, {}, {}, texts({"p4", "p3"})},
        {"empty folder id is a folder, not no folder", {}, text(""), {}, {}, {}, {}},
        {"both people confirmed", {}, {}, {text("a"), text("b")}, {}, {}, texts({"p2"})},
        {"a person confirmed nowhere", {}, {}, {text("a"), text("nobody")}, {}, {}, {}},
        {"album", {}, {}, {}, album, {}, texts({"p1", "p4"})},
        {"year", {}, {}, {}, {}, text("2021"), texts({"p1", "p4"})},
        {"undated", {}, {}, {}, {}, text("Без даты"), texts({"p3"})},
        {"search by path, any case", text("IMG_"), {}, {}, {}, {}, texts({"p2", "p1"})},
        {"search by backend text", text("ПРАЗД"), {}, {}, {}, {}, texts({"p4"})},
        {"search by place", text("ницц"), {}, {}, {}, {}, texts({"p3"})},
        {"search by decomposed spelling", text("E\u0301TE"), {}, {}, {}, {}, texts({"p3"})},
        {"search by a confirmed person's name", text("нн"), {}, {}, {}, {}, texts({"p2", "p1"})},
        {"blanks are significant", text(" море"), {}, {}, {}, {}, {}},
        {"everything at once", text("ann"), text("r1"), {text("a")}, album, text("2021"), {}},
        {"everything at once, matching",
         text("анн"),
         text("r1"),
         {text("a")},
         album,
         text("2021"),
         texts({"p1"})},
    };
    // By name, descending.
    for (const auto &c : cases) {
        // A new cache for each case keeps an earlier result from standing in for this one.
        PhotoListCache cache;
        EXPECT_EQ(
            ids(cache.photos(index, c.search, c.root, PhotoOrder::NameDescending, c.people, c.album, c.year)),
            c.expected)
            << c.what;
    }
}

TEST(PhotoListCache, NoFilterGivesTheIndexOrderItself)
{
    const CatalogIndex index(photosCatalog());
    PhotoListCache cache;
    // Without filters the index's own list is handed out, sharing its data instead of copying
    // every photo.
    EXPECT_TRUE(cache.photos(index, {}, {}, PhotoOrder::DateDescending, {}, {}, {})
                    .isSharedWith(index.photoOrder(PhotoOrder::DateDescending)));
}

TEST(PhotoListCache, YearPhotosAreInCatalogOrderWithoutYearFilterAndMakeNoOrder)
{
    const CatalogIndex index(photosCatalog());
    PhotoListCache cache;
    EXPECT_EQ(ids(cache.yearPhotos(index, {}, {}, {}, {})), texts({"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(ids(cache.yearPhotos(index, text("img"), {}, {}, {})), texts({"p1", "p2"}));
    EXPECT_EQ(ids(cache.yearPhotos(index, text("Ницц"), {}, {}, {})), texts({"p3"}));
    EXPECT_EQ(ids(cache.yearPhotos(index, text("анн"), text("r1"), {}, {})), texts({"p1", "p2"}));
    // This has to come after the calls above, since it checks that none of them made the index
    // build a sorted order. The years can thus be listed without paying for a sort.
    for (const PhotoOrder order : everyPhotoOrder)
        EXPECT_FALSE(index.photoOrderMade(order)) << int(order);
}

TEST(PhotoListCache, MemoisesByInputsAndRevision)
{
    const Catalog c = photosCatalog();
    const CatalogIndex index(c);
    PhotoListCache cache;
    // Both this list and the year list below are held until the end of the test. While they live
    // their data cannot be freed and its address reused, so the sharing checks are reliable.
    const QList<Photo> first = cache.photos(index, text("img"), {}, PhotoOrder::NameAscending, {}, {}, {});
    EXPECT_TRUE(
        cache.photos(index, text("img"), {}, PhotoOrder::NameAscending, {}, {}, {}).isSharedWith(first));

    // Changing only the sort choice recomputes photos but not the year list.
    const QList<Photo> years = cache.yearPhotos(index, text("img"), {}, {}, {});
    EXPECT_FALSE(
        cache.photos(index, text("img"), {}, PhotoOrder::NameDescending, {}, {}, {}).isSharedWith(first));
    EXPECT_TRUE(cache.yearPhotos(index, text("img"), {}, {}, {}).isSharedWith(years));

    // Same inputs, new index: filtered again.
    const CatalogIndex rebuilt(c, &index);
    // The catalog is the same, so the contents would match either way; only the unshared data
    // shows that the cache noticed the new index.
    EXPECT_FALSE(cache.yearPhotos(rebuilt, text("img"), {}, {}, {}).isSharedWith(years));
}

TEST(PhotoListCache, FiltersThatWouldShareAJoinedTextKeyStayApart)
{
    // Joined with ":" these two filters read the same: root "a:b" with search "c", and root "a" with
    // search "b:c".
    Catalog c;
    c.photos = {photo("1", "b:c.jpg", std::nullopt, "a"), photo("2", "c.jpg", std::nullopt, "a:b")};
    const CatalogIndex index(c);
    // One cache must answer both filters in turn. If the two shared a key, the second call would
    // return photo 2, left over from the first.
    PhotoListCache cache;
    EXPECT_EQ(ids(cache.photos(index, text("c"), text("a:b"), PhotoOrder::NameAscending, {}, {}, {})),
              texts({"2"}));
    EXPECT_EQ(ids(cache.photos(index, text("b:c"), text("a"), PhotoOrder::NameAscending, {}, {}, {})),
              texts({"1"}));
    EXPECT_EQ(ids(cache.yearPhotos(index, text("c"), text("a:b"), {}, {})), texts({"2"}));
    EXPECT_EQ(ids(cache.yearPhotos(index, text("b:c"), text("a"), {}, {})), texts({"1"}));
}

TEST(PhotoListCache, FewFoundPhotosComeInTheListOrder)
{
    // Enough photos that a selective search orders its few finds by itself; the result must be the
    // list's own order, filtered.
    Catalog c;
    // Some names differ only in case, such as IMG2.jpg and img2.jpg, which makes close calls for
    // the sort. A few finds sorted on their own must settle them just as the full list does.
    const char *names[] = {"img10.jpg", "IMG2.jpg", "img2.jpg", "Фото 1.jpg", "фото 1.jpg", "a.jpg"};
    // A bare year, an empty date and no date at all are separate inputs: the null entry becomes
    // nullopt below, while "" is passed on as a date.
    const char *dates[] = {"2021-01-01", "2020", "", "2020-06-01", nullptr};
    for (int i = 0; i < 60; ++i) {
        const char *date = dates[i % 5];
        // Ids run from 100 down to 41, against the order of the list. Names repeat every 6 photos
        // and dates every 5, so each pairing occurs twice in 60 photos, under different ids.
        c.photos.append(photo(QByteArray::number(100 - i).constData(),
                              (QByteArray(i % 3 == 0 ? "keep/" : "skip/") + names[i % 6]).constData(),
                              date ? std::optional<const char *>(date) : std::nullopt, i % 2 ? "r1" : "r2"));
    }
    const CatalogIndex index(c);
    // The queries differ in how much they find: "keep" matches 20 of the 60 paths, "keep/img" 10,
    // "skip" 40 and "1" 30. With folder r1, "keep/img" finds nothing, because those photos all
    // have an even i and lie in r2.
    for (const char *query : {"keep", "keep/img", "skip", "1"}) {
        for (const PhotoOrder order : everyPhotoOrder) {
            for (const std::optional<QString> &root : {std::optional<QString>(), std::optional(text("r1"))}) {
                QList<QString> expected;
                // The expected list is the index's order with non-matching photos left out. Paths
                // are lowered because some names have capitals while the queries are in lower
                // case.
                for (const Photo &p : index.photoOrder(order)) {
                    if (p.rel.toLower().contains(text(query)) && (!root || p.root == *root))
                        expected.append(p.id);
                }
                PhotoListCache cache;
                EXPECT_EQ(ids(cache.photos(index, text(query), root, order, {}, {}, {})), expected)
                    << query << int(order);
            }
        }
    }
}

TEST(PhotoListCache, SearchAfterReuseAndWithRepeatedIDs)
{
    Catalog c = photosCatalog();
    const CatalogIndex first(c);
    // A changed stamp re-maps the orders; photos moved in the list keep their search working.
    c.photos.move(0, 3);
    // After the move the list reads p2, p3, p4, p1, so this stamps p3, the photo that the search
    // by place must still find. The path search covers p2 and p1, which both changed position.
    c.photos[1].stamp = text("changed");
    const CatalogIndex remapped(c, &first);
    PhotoListCache cache;
    EXPECT_EQ(ids(cache.photos(remapped, text("img_"), {}, PhotoOrder::NameDescending, {}, {}, {})),
              texts({"p2", "p1"}));
    EXPECT_EQ(ids(cache.photos(remapped, text("ницц"), {}, PhotoOrder::NameDescending, {}, {}, {})),
              texts({"p3"}));

    // Every record of a repeated id is judged by the text of the last one.
    Catalog repeated;
    repeated.photos = {photo("p", "x/a.jpg"), photo("q", "b.jpg"), photo("p", "y/c.jpg")};
    const CatalogIndex index(repeated);
    // The last record of "p" has the path y/c.jpg, so "c.jpg" returns both records with that id.
    // For the same reason "a.jpg" finds nothing, although the first record's own path contains it.
    EXPECT_EQ(ids(cache.photos(index, text("c.jpg"), {}, PhotoOrder::NameAscending, {}, {}, {})),
              texts({"p", "p"}));
    EXPECT_TRUE(cache.photos(index, text("a.jpg"), {}, PhotoOrder::NameAscending, {}, {}, {}).isEmpty());
}
