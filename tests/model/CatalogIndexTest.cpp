#include "model/CatalogIndex.h"

#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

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
    EXPECT_EQ(index.photoOrders.size(), 4);
    for (const char *key : {"false:false", "false:true", "true:false", "true:true"}) {
        ASSERT_TRUE(index.photoOrders.contains(t(key))) << key;
        EXPECT_TRUE(index.photoOrders.value(t(key)).isEmpty());
    }
    EXPECT_TRUE(index.roots.isEmpty());
    EXPECT_TRUE(index.photos.isEmpty());
    EXPECT_TRUE(index.faces.isEmpty());
    EXPECT_TRUE(index.people.isEmpty());
    EXPECT_TRUE(index.activePeople.isEmpty());
    EXPECT_TRUE(index.nameChoices.isEmpty());
    EXPECT_TRUE(index.photoSearch.isEmpty());
    EXPECT_TRUE(index.ownerFaces.isEmpty());
    EXPECT_TRUE(index.pending.isEmpty());
    EXPECT_FALSE(index.revision.isNull());
}

TEST(CatalogIndex, PhotoOrders)
{
    const CatalogIndex index(photoCatalog());
    EXPECT_EQ(ids(index.photoOrder(false, true)), list({"p3", "p2", "p4", "p1"}));
    EXPECT_EQ(ids(index.photoOrder(false, false)), list({"p1", "p2", "p4", "p3"}));
    // Equal dates fall to the names, ascending in both directions.
    EXPECT_EQ(ids(index.photoOrder(true, true)), list({"p3", "p4", "p1", "p2"}));
    EXPECT_EQ(ids(index.photoOrder(true, false)), list({"p4", "p1", "p3", "p2"}));
}

TEST(CatalogIndex, ReuseOfOrdersAndSearchTexts)
{
    const Catalog base = photoCatalog();
    const CatalogIndex previous(base);

    // The same catalog again, shared or decoded anew: same content, new revision.
    for (const Catalog &same : {base, photoCatalog()}) {
        const CatalogIndex again(same, &previous);
        EXPECT_NE(again.revision, previous.revision);
        EXPECT_EQ(again.photoOrders, previous.photoOrders);
        EXPECT_EQ(again.photoSearch, previous.photoSearch);
        EXPECT_EQ(again.photos.size(), 4);
        EXPECT_EQ(ids(again.photoOrder(false, true)), list({"p3", "p2", "p4", "p1"}));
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
        const CatalogIndex index(changed, &previous);
        EXPECT_EQ(ids(index.photoOrder(false, true)), c.byNameAscending) << c.what;
        for (const QList<Photo> &order : index.photoOrders) {
            for (const Photo &p : order)
                EXPECT_TRUE(p == *index.photos.find(p.id)) << c.what;
        }
    }

    // A changed date re-sorts by date too.
    Catalog redated = base;
    redated.photos[1].shotDate = t("2019-01-01");
    EXPECT_EQ(ids(CatalogIndex(redated, &previous).photoOrder(true, true)), list({"p2", "p3", "p4", "p1"}));

    // Only places changed: orders kept, search texts rebuilt.
    Catalog placed = base;
    placed.locations = QList<PhotoLocation>{{.photo = t("p2"), .country = t("Россия"), .city = t("Казань")}};
    const CatalogIndex withPlaces(placed, &previous);
    EXPECT_EQ(withPlaces.photoOrders, previous.photoOrders);
    EXPECT_EQ(withPlaces.photoSearch.value(t("p2")), t("b/img2.jpg\n\nроссия\n\nказань\n"));
    EXPECT_EQ(withPlaces.photoSearch.value(t("p1")), t("a/img10.jpg\n\n"));
}

TEST(CatalogIndex, SearchTexts)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "Отпуск/IMG_1.JPG")};
    catalog.photos[0].searchText = t("Море");
    catalog.people = {person("a", "Е\u0308ЛКИН"), person("b", "")};
    catalog.locations = QList<PhotoLocation>{
        {.photo = t("p1"), .country = t("Россия"), .city = t("Сочи"), .region = t(""), .place = t("")}};
    const CatalogIndex index(catalog);
    EXPECT_EQ(index.photoSearch.value(t("p1")), t("отпуск/img_1.jpg\nморе\nроссия\n\nсочи\n"));
    EXPECT_EQ(index.personSearch.value(t("a")), t("ёлкин"));
    EXPECT_EQ(index.personSearch.value(t("b")), QString());
    EXPECT_TRUE(index.personSearch.contains(t("b")));
}

TEST(CatalogIndex, PhotosMatchingSearchesEachTextApart)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "abc"), photo("p2", "def"), photo("p3", "abcabc")};
    const CatalogIndex index(catalog);
    const struct
    {
        QString needle;
        IdSet expected;
    } cases[] = {
        {t("bc"), {t("p1"), t("p3")}},
        {t("abc\n"), {t("p1"), t("p3")}},
        {t("ef\n\n"), {t("p2")}},
        // Texts are laid end to end in the index; a match must not run from one into the next.
        {t("\n\n") + QChar(0) + t("d"), {}},
        {t("c\n\n") + QChar(0), {}},
        {t("xyz"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(index.photosMatching(c.needle), c.expected) << c.needle.toStdString();
}

TEST(CatalogIndex, FaceTables)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "1.jpg"), photo("p2", "2.jpg")};
    catalog.people = {person("a", "Анна"), person("b", "Борис"), person("s", "Света"),
                      person("x", "Без лиц")};
    catalog.faces = {
        face("notPerson", "p1", "a", 1, 0, "s", true),
        face("ignoredConfirmed", "p1", "a", 1, 1),
        face("suggested", "p2", "b", 0, 0, "s"),
        face("confirmedWithSuggestion", "p2", "a", 1, 0, "s"),
        face("unconfirmed", "p1", "b", 0),
        face("confirmedB", "p1", "b", 1),
    };
    const CatalogIndex index(catalog);

    EXPECT_FALSE(index.faces.contains(t("notPerson")));
    EXPECT_EQ(index.faces.size(), 5);
    EXPECT_EQ(ids(index.photoFaces.value(t("p1"))), list({"ignoredConfirmed", "unconfirmed", "confirmedB"}));
    EXPECT_EQ(ids(index.ignoredFaces), list({"ignoredConfirmed"}));
    EXPECT_EQ(ids(index.suggestedFaces), list({"suggested"}));

    EXPECT_EQ(index.confirmedPhotos.value(t("a")), IdSet{t("p2")});
    EXPECT_EQ(index.confirmedPhotos.value(t("b")), IdSet{t("p1")});
    EXPECT_FALSE(index.confirmedPhotos.contains(t("s")));

    EXPECT_EQ(ids(index.ownerFaces.value(t("s"))), list({"suggested"}));
    EXPECT_EQ(ids(index.ownerFaces.value(t("a"))), list({"confirmedWithSuggestion"}));
    // Confirmed first, each group in catalog order.
    EXPECT_EQ(ids(index.ownerFaces.value(t("b"))), list({"confirmedB", "unconfirmed"}));
    EXPECT_EQ(index.pending.value(t("s")), 1);
    EXPECT_EQ(index.pending.size(), 1);

    // Only suggested for, with no face of her own, Света still counts and comes first as pending.
    EXPECT_EQ(ids(index.activePeople), list({"s", "a", "b"}));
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
    EXPECT_FALSE(index.pending.contains(t("u1")));
}

TEST(CatalogIndex, RepeatedIdsLastWinsInTablesListsKeepAll)
{
    Catalog catalog;
    catalog.roots = {{.id = t("r"), .path = t("/a")}, {.id = t("r"), .path = t("/b")}};
    catalog.photos = {photo("p", "b.jpg"), photo("q", "c.jpg"), photo("p", "a.jpg")};
    const CatalogIndex index(catalog);
    EXPECT_EQ(index.roots.value(t("r")).path, t("/b"));
    EXPECT_EQ(index.photos.value(t("p")).rel, t("a.jpg"));
    EXPECT_EQ(index.photoOrder(false, true).size(), 3);
    // The last record's name sorts both, and its search text is the one found.
    EXPECT_EQ(ids(index.photoOrder(false, true)), list({"p", "p", "q"}));
    EXPECT_EQ(index.photosMatching(t("a.jpg")), IdSet{t("p")});
    EXPECT_TRUE(index.photosMatching(t("b.jpg")).isEmpty());
}

TEST(CatalogIndex, IdsAreMatchedByCanonicalEquivalence)
{
    Catalog catalog;
    catalog.photos = {photo("caf\u00e9", "1.jpg")};
    const CatalogIndex index(catalog);
    EXPECT_TRUE(index.photos.contains(t("cafe\u0301")));
}

TEST(CatalogIndex, PhotosOfFacesTakeEachKnownPhotoOnceAtItsFirstFace)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "1.jpg"), photo("caf\u00e9", "2.jpg")};
    const CatalogIndex index(catalog);
    const QList<Face> faces = {face("f1", "cafe\u0301", "a", 1), face("f2", "gone", "a", 1),
                               face("f3", "p1", "a", 0), face("f4", "caf\u00e9", "a", 1),
                               face("f5", "p1", "a", 1)};
    EXPECT_EQ(ids(index.photosOfFaces(faces)), list({"caf\u00e9", "p1"}))
        << "canonically equivalent ids are one photo; a photo the catalog lacks is left out";
    EXPECT_TRUE(index.photosOfFaces({}).isEmpty());
}
