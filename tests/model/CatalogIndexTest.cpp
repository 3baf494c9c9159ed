/*
 * Checks the index built from a catalog: sorted photo orders, lookup tables, people lists and
 * search texts. Orders are made on request and kept, copies of an index share them, and an index
 * built from a previous one has the order last asked for ready beforehand. Many expectations are
 * lists of ids, built by the small helpers on top. Others use isSharedWith() to tell a list taken
 * over from an equal one built again, or compare the index with a fresh one made from the same
 * catalog.
 */
#include "model/CatalogIndex.h"

#include "FaceDecisions.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using fixture::face;
using fixture::ids;
using fixture::person;
using fixture::photo;

QString t(const char *text)
{
    return fixture::text(text);
}

QList<QString> list(std::initializer_list<const char *> texts)
{
    return fixture::texts(texts);
}

// Every order of the index, each made if it was not.
PerPhotoOrder<QList<Photo>> everyOrder(const CatalogIndex &index)
{
    PerPhotoOrder<QList<Photo>> orders;
    for (const PhotoOrder order : everyPhotoOrder)
        orders[order] = index.photoOrder(order);
    return orders;
}

// The folders all differ, two file names are the same but for case, p2 has no date, and p1 and p4
// share one.
Catalog photoCatalog()
{
    Catalog catalog;
    catalog.photos = {photo("p1", "a/img10.jpg", "2021-01-01"), photo("p2", "b/IMG2.jpg"),
                      photo("p3", "img1.jpg", "2020-05-01"), photo("p4", "c/d/img2.jpg", "2021-01-01")};
    return catalog;
}

} // namespace

TEST(CatalogIndex, EmptyCatalog)
{
    const CatalogIndex index;
    for (const PhotoOrder order : everyPhotoOrder) {
        EXPECT_TRUE(index.photoOrder(order).isEmpty());
        EXPECT_TRUE(index.orderPlaces(order).isEmpty());
    }
    EXPECT_TRUE(index.roots.isEmpty());
    EXPECT_TRUE(index.photos.isEmpty());
    EXPECT_TRUE(index.faceTables().faces().isEmpty());
    EXPECT_TRUE(index.people.isEmpty());
    EXPECT_TRUE(index.activePeople.isEmpty());
    EXPECT_TRUE(index.nameChoices.isEmpty());
    EXPECT_TRUE(index.searchTexts().byPhoto().isEmpty());
    EXPECT_TRUE(index.faceTables().ownerFaces().isEmpty());
    // Even an index that holds nothing has a revision of its own.
    EXPECT_FALSE(index.revision.isNull());
}

TEST(CatalogIndex, PhotoOrders)
{
    const CatalogIndex index(photoCatalog());
    // Sorting goes by file name and not by folder, ignores case and reads digits as numbers: 1, 2,
    // 2, 10. The tied p2 and p4 keep their order in both directions.
    EXPECT_EQ(ids(index.photoOrder(PhotoOrder::NameAscending)), list({"p3", "p2", "p4", "p1"}));
    EXPECT_EQ(ids(index.photoOrder(PhotoOrder::NameDescending)), list({"p1", "p2", "p4", "p3"}));
    // Equal dates fall to the names, ascending in both directions.
    EXPECT_EQ(ids(index.photoOrder(PhotoOrder::DateAscending)), list({"p3", "p4", "p1", "p2"}));
    // Without a date, p2 comes last in both directions.
    EXPECT_EQ(ids(index.photoOrder(PhotoOrder::DateDescending)), list({"p4", "p1", "p3", "p2"}));
    // Each order's places name the same photos in the catalog's list.
    for (const PhotoOrder order : everyPhotoOrder) {
        QList<QString> placed;
        for (const qsizetype place : index.orderPlaces(order))
            placed.append(index.photoAt(place).id);
        EXPECT_EQ(placed, ids(index.photoOrder(order))) << int(order);
    }
}

TEST(CatalogIndex, ReuseOfOrdersAndSearchTexts)
{
    const Catalog base = photoCatalog();
    const CatalogIndex previous(base);
    // QList shares its data on copy, so this holds only while the index has neither detached nor
    // rebuilt the catalog's list.
    EXPECT_TRUE(previous.sourcePhotos().isSharedWith(base.photos));

    // The same catalog again, shared or decoded anew: same content, new revision.
    for (const Catalog &same : {base, photoCatalog()}) {
        // The first pass shares its data with the base catalog and the second has equal content in
        // lists of its own, so the result may not depend on sharing.
        const CatalogIndex again(same, &previous);
        EXPECT_NE(again.revision, previous.revision);
        EXPECT_EQ(everyOrder(again), everyOrder(previous));
        EXPECT_EQ(again.searchTexts().byPhoto(), previous.searchTexts().byPhoto());
        EXPECT_EQ(again.photos.size(), 4);
        EXPECT_EQ(ids(again.photoOrder(PhotoOrder::NameAscending)), list({"p3", "p2", "p4", "p1"}));
    }

    struct Case
    {
        const char *what;
        std::function<void(Catalog &)> change;
        QList<QString> byNameAscending;
    };
    const Case cases[] = {
        {"stamp and thumbnail changed: re-mapped, new values carried",
         [](Catalog &c) {
             c.photos[1].stamp = t("s2");
             c.photos[1].thumb = t("th2");
         },
         list({"p3", "p2", "p4", "p1"})},
        {"a file renamed: sorted again", [](Catalog &c) { c.photos[0].rel = t("a/img0.jpg"); },
         list({"p1", "p3", "p2", "p4"})},
        {"a photo removed: sorted again", [](Catalog &c) { c.photos.removeAt(2); }, list({"p2", "p4", "p1"})},
        {"a photo added: sorted again", [](Catalog &c) { c.photos.append(photo("p0", "img0.jpg")); },
         list({"p0", "p3", "p2", "p4", "p1"})},
    };
    for (const Case &c : cases) {
        Catalog changed = base;
        c.change(changed);
        // Each change is made to a copy, so the previous index still describes the untouched base.
        const CatalogIndex index(changed, &previous);
        EXPECT_EQ(ids(index.photoOrder(PhotoOrder::NameAscending)), c.byNameAscending) << c.what;
        // The catalog's own list, not a copy of its 100 000 records.
        EXPECT_TRUE(index.sourcePhotos().isSharedWith(changed.photos)) << c.what;
        // Each ordered record must equal the one in the new table, so a record left over from the
        // previous index, with its old stamp or name, fails here.
        for (const PhotoOrder order : everyPhotoOrder) {
            for (const Photo &p : index.photoOrder(order))
                EXPECT_TRUE(p == *index.photos.find(p.id)) << c.what;
        }
    }

    // A changed date re-sorts by date too.
    Catalog redated = base;
    // The new date puts p2, last while undated, ahead of p3 from 2020.
    redated.photos[1].shotDate = t("2019-01-01");
    EXPECT_EQ(ids(CatalogIndex(redated, &previous).photoOrder(PhotoOrder::DateAscending)),
              list({"p2", "p3", "p4", "p1"}));

    // Only places changed: orders kept, search texts rebuilt.
    Catalog placed = base;
    placed.locations =
        QList<PhotoLocation>{{.photo = t("p2"), .location = {.country = t("Россия"), .city = t("Казань")}}};
    const CatalogIndex withPlaces(placed, &previous);
    EXPECT_EQ(everyOrder(withPlaces), everyOrder(previous));
    // Search texts are in lower case and hold the path followed by the place names, so Россия and
    // Казань turn up as россия and казань; p1 has no place and keeps only its path part.
    EXPECT_EQ(withPlaces.searchTexts().byPhoto().value(t("p2")), t("b/img2.jpg\n\nроссия\n\nказань\n"));
    EXPECT_EQ(withPlaces.searchTexts().byPhoto().value(t("p1")), t("a/img10.jpg\n\n"));
}

TEST(CatalogIndex, OnlyTheOrderLastAskedForIsMadeBeforeUse)
{
    // Each call builds its own list of photos, equal to the base but not sharing its storage. The
    // é matters because it has a second, decomposed spelling, which the recoded catalog below
    // uses.
    const auto accented = [] {
        Catalog catalog = photoCatalog();
        catalog.photos[1].rel = t("b/\u00e9t\u00e9.jpg");
        return catalog;
    };
    const Catalog base = accented();
    const CatalogIndex first(base);
    for (const PhotoOrder order : everyPhotoOrder)
        EXPECT_FALSE(first.photoOrderMade(order)) << int(order);
    const CatalogIndex copy = first;
    // The order is asked of the copy, yet the original then reports it as made. It is now the
    // order last asked for, the one that each index built from the original below makes
    // beforehand.
    copy.photoOrder(PhotoOrder::DateDescending);
    EXPECT_TRUE(first.photoOrderMade(PhotoOrder::DateDescending)) << "copies share what is made";

    Catalog stamped = base;
    stamped.photos[1].stamp = t("s2");
    Catalog renamed = base;
    renamed.photos[0].rel = t("a/img0.jpg");
    Catalog reversed = base;
    std::reverse(reversed.photos.begin(), reversed.photos.end());
    Catalog added = base;
    added.photos.append(photo("p0", "img0.jpg", "2020-01-01"));
    Catalog recoded = base;
    // The decomposed text is canonically equal but has other code units, so taking over the old
    // list would give back the old spelling.
    recoded.photos[1].rel = base.photos[1].rel.normalized(QString::NormalizationForm_D);
    struct Case
    {
        const char *what;
        Catalog catalog;
        bool shared;
    };
    const Case cases[] = {
        {"the same photos: the order taken over", base, true},
        {"the same photos decoded anew", accented(), true},
        {"the same photos, a text in other code units", recoded, false},
        {"a stamp changed in place", stamped, false},
        {"a file renamed in place", renamed, false},
        {"the same photos listed the other way round", reversed, false},
        {"a photo added", added, false},
    };
    for (const Case &c : cases) {
        const CatalogIndex next(c.catalog, &first);
        EXPECT_TRUE(next.photoOrderMade(PhotoOrder::DateDescending)) << c.what;
        for (const PhotoOrder order :
             {PhotoOrder::NameAscending, PhotoOrder::NameDescending, PhotoOrder::DateAscending})
            EXPECT_FALSE(next.photoOrderMade(order)) << c.what << int(order);
        const QList<Photo> made = next.photoOrder(PhotoOrder::DateDescending);
        // Shared storage shows that the old list was taken over. In the other rows the list must
        // be a new one, even where the ids keep their order, as after a changed stamp.
        EXPECT_EQ(made.isSharedWith(first.photoOrder(PhotoOrder::DateDescending)), c.shared) << c.what;
        // What was made beforehand is what a fresh index makes, record for record.
        const QList<Photo> fresh = CatalogIndex(c.catalog).photoOrder(PhotoOrder::DateDescending);
        // This is an assertion because the loop below indexes both lists and needs them equally
        // long.
        ASSERT_EQ(ids(made), ids(fresh)) << c.what;
        for (qsizetype i = 0; i < made.size(); ++i)
            EXPECT_TRUE(made[i].rel == fresh[i].rel && made[i].stamp == fresh[i].stamp) << c.what << i;
    }
}

TEST(CatalogIndex, PersonSearchTexts)
{
    Catalog catalog;
    catalog.people = {person("a", "Е\u0308ЛКИН"), person("b", "")};
    const CatalogIndex index(catalog);
    // Search text is composed as well as in lower case: Е with U+0308 becomes one ё.
    EXPECT_EQ(index.personSearch.value(t("a")), t("ёлкин"));
    EXPECT_EQ(index.personSearch.value(t("b")), QString());
    // value() also returns an empty text for a missing key, so only contains() shows that the
    // unnamed person has an entry.
    EXPECT_TRUE(index.personSearch.contains(t("b")));
}

TEST(CatalogIndex, PeopleLists)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "1.jpg"), photo("p2", "2.jpg")};
    catalog.people = {person("a", "Анна"), person("b", "Борис"), person("s", "Света"),
                      person("x", "Без лиц")};
    catalog.faces = faceFixture::oneOfEachKind();
    const CatalogIndex index(catalog);
    EXPECT_EQ(index.faceTables().faces().size(), 5);

    // Only suggested for, with no face of her own, Света still counts and comes first as pending.
    EXPECT_EQ(ids(index.activePeople), list({"s", "a", "b"}));
    // A person without a face stays in this table but appears in none of the three lists checked
    // here.
    EXPECT_TRUE(index.people.contains(t("x")));
    EXPECT_EQ(ids(index.namedPeople), list({"a", "b", "s"}));
    EXPECT_EQ(index.nameChoices, list({"Анна", "Борис", "Света"}));
}

TEST(CatalogIndex, PeopleOrder)
{
    Catalog catalog;
    catalog.photos = {photo("p", "1.jpg")};
    catalog.people = {person("u2", ""),         person("n10", "Гость 10"),    person("u1", ""),
                      person("blank", "  "),    person("pendingUnnamed", ""), person("n2", "гость 2"),
                      person("n2b", "Гость 2"), person("none", "Никто")};
    // f7 belongs to u1 and suggests pendingUnnamed, so the one suggested is pending and the owner
    // is not. No face mentions the person with the id none, who therefore appears in no list
    // below.
    catalog.faces = {face("f1", "p", "u2", 0),
                     face("f2", "p", "n10", 1),
                     face("f3", "p", "u1", 0),
                     face("f4", "p", "blank", 1),
                     face("f5", "p", "n2b", 1),
                     face("f6", "p", "n2", 1),
                     face("f7", "p", "u1", 0, 0, "pendingUnnamed")};
    const CatalogIndex index(catalog);
    // Pending first even without a name; blanks count as a name (and sort first); names by value, case
    // ignored, ties by id; unnamed by id.
    EXPECT_EQ(ids(index.activePeople), list({"pendingUnnamed", "blank", "n2", "n2b", "n10", "u1", "u2"}));
    EXPECT_EQ(ids(index.namedPeople), list({"blank", "n2", "n2b", "n10"}));
    // A blank name is never offered; the two spellings of "гость 2" differ in case and stay apart.
    EXPECT_EQ(index.nameChoices, list({"гость 2", "Гость 2", "Гость 10"}));
    EXPECT_FALSE(index.faceTables().pending().contains(t("u1")));
}

TEST(CatalogIndex, RepeatedIdsLastWinsInTablesListsKeepAll)
{
    Catalog catalog;
    catalog.roots = {{.id = t("r"), .path = t("/a")}, {.id = t("r"), .path = t("/b")}};
    catalog.photos = {photo("p", "b.jpg"), photo("q", "c.jpg"), photo("p", "a.jpg")};
    const CatalogIndex index(catalog);
    EXPECT_EQ(index.roots.value(t("r")).path, t("/b"));
    EXPECT_EQ(index.photos.value(t("p")).rel, t("a.jpg"));
    // The last record's name sorts both, and its search text is the one found.
    EXPECT_EQ(ids(index.photoOrder(PhotoOrder::NameAscending)), list({"p", "p", "q"}));
    EXPECT_EQ(index.searchTexts().photosMatching(t("a.jpg")), IdSet{t("p")});
    EXPECT_TRUE(index.searchTexts().photosMatching(t("b.jpg")).isEmpty());
}

TEST(CatalogIndex, IdsAreMatchedByCanonicalEquivalence)
{
    Catalog catalog;
    catalog.photos = {photo("caf\u00e9", "1.jpg")};
    const CatalogIndex index(catalog);
    // The id is stored with a single é and asked for as e with U+0301.
    EXPECT_TRUE(index.photos.contains(t("cafe\u0301")));
}

TEST(CatalogIndex, PhotosOfFacesTakeEachKnownPhotoOnceAtItsFirstFace)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "1.jpg"), photo("caf\u00e9", "2.jpg")};
    const CatalogIndex index(catalog);
    // f1 spells the id decomposed and f4 composed, so f4 adds nothing; f2 points to no photo; f3
    // and f5 both give p1. That leaves café and p1 in the order of their first faces, in the
    // catalog's spelling.
    const QList<Face> faces = {face("f1", "cafe\u0301", "a", 1), face("f2", "gone", "a", 1),
                               face("f3", "p1", "a", 0), face("f4", "caf\u00e9", "a", 1),
                               face("f5", "p1", "a", 1)};
    EXPECT_EQ(ids(index.photosOfFaces(faces)), list({"caf\u00e9", "p1"}))
        << "canonically equivalent ids are one photo; a photo the catalog lacks is left out";
    EXPECT_TRUE(index.photosOfFaces({}).isEmpty());
}
