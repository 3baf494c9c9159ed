#include "FaceDecisions.h"
#include "model/CatalogIndex.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// An index built from the previous one must equal one built from scratch; the face tables' own
// patching is tested with FaceTables.

using faceFixture::tablesText;
using fixture::face;
using fixture::ids;
using fixture::person;
using fixture::photo;
using fixture::text;

namespace {

QStringList peopleListsText(const CatalogIndex &index)
{
    return {ids(index.activePeople).join(u','), ids(index.namedPeople).join(u','),
            index.nameChoices.join(u',')};
}

} // namespace

// A merged decision that confirms a suggestion: the index patches its face tables, and the people lists
// follow the patched tables as they would a fresh build's.
TEST(CatalogIndexUpdate, AFaceDecisionPatchesTheFaceTablesAndTheLists)
{
    Catalog catalog;
    catalog.photos = {photo("p1", "1.jpg"), photo("p2", "2.jpg"), photo("quiet", "3.jpg")};
    catalog.people = {person("a", "Анна"), person("b", "Борис"), person("g", "")};
    catalog.faces = {face("f1", "p1", "g", 0, 0, "b"), face("f2", "p2", "a", 1), face("f3", "quiet", "a", 1),
                     face("f4", "p1", "b", 1)};
    const CatalogIndex previous(catalog);
    ASSERT_EQ(ids(previous.activePeople), QList<QString>({text("b"), text("a")})) << "pending first";

    Catalog decided = catalog;
    Face confirmed = decided.faces.takeAt(0);
    confirmed.person = text("b");
    confirmed.confirmed = 1;
    confirmed.suggestedPerson.reset();
    decided.faces.append(confirmed);
    const CatalogIndex next(decided, &previous);
    const CatalogIndex fresh(decided);

    EXPECT_EQ(tablesText(next.faceTables()), tablesText(fresh.faceTables()));
    EXPECT_EQ(peopleListsText(next), peopleListsText(fresh));
    EXPECT_EQ(ids(next.activePeople), QList<QString>({text("a"), text("b")}));
    EXPECT_TRUE(next.faceTables()
                    .photoFaces()
                    .value(text("quiet"))
                    .isSharedWith(previous.faceTables().photoFaces().value(text("quiet"))))
        << "the tables were patched, not built anew";
}

TEST(CatalogIndexUpdate, UnchangedFaceListKeepsTheTables)
{
    faceFixture::RandomDecisions random(7);
    Catalog catalog = random.catalog();
    const CatalogIndex first(catalog);
    catalog.photos[0].thumb = QStringLiteral("new");
    const CatalogIndex second(catalog, &first);
    EXPECT_EQ(tablesText(second.faceTables()), tablesText(first.faceTables()));
    EXPECT_NE(second.revision, first.revision);
}

namespace {

QStringList photoTablesText(const CatalogIndex &index)
{
    const auto describe = [](const Photo &photo) { return photo.id + u'/' + photo.rel + u'/' + photo.thumb; };
    QStringList text = faceFixture::tableText(index.photos, describe);
    for (const PhotoOrder order : everyPhotoOrder) {
        QStringList photos;
        for (const Photo &photo : index.photoOrders[order])
            photos.append(describe(photo));
        text.append(photos.join(u' '));
    }
    return text;
}

} // namespace

// A new catalog whose photos equal the old ones takes over the old photo tables; where a text comes in
// other code units (canonically the same), the tables must hold the new record, as a fresh build does.
TEST(CatalogIndexUpdate, EqualPhotosOfANewCatalogGiveTheTablesOfAFreshBuild)
{
    // "й" composed, and as "и" with a combining breve.
    const QString composed = QStringLiteral("\u0439.jpg");
    const QString decomposed = QStringLiteral("\u0438\u0306.jpg");
    const QString other = QStringLiteral("b.jpg");
    struct Case
    {
        const char *name;
        QList<Photo> before;
        QList<Photo> after;
    };
    const auto photo = [](const char *id, const QString &rel) {
        Photo p = fixture::photo(id, "x.jpg");
        p.rel = rel;
        return p;
    };
    const QList<Case> cases{
        {"identical",
         {photo("p1", composed), photo("p2", other)},
         {photo("p1", composed), photo("p2", other)}},
        {"other code units",
         {photo("p1", composed), photo("p2", other)},
         {photo("p1", decomposed), photo("p2", other)}},
        {"repeated id, earlier record in other code units",
         {photo("p1", composed), photo("p2", other), photo("p1", composed)},
         {photo("p1", decomposed), photo("p2", other), photo("p1", composed)}},
        {"repeated id, last record in other code units",
         {photo("p1", composed), photo("p2", other), photo("p1", composed)},
         {photo("p1", composed), photo("p2", other), photo("p1", decomposed)}},
    };
    for (const Case &c : cases) {
        Catalog before;
        before.photos = c.before;
        Catalog after;
        after.photos = c.after;
        const CatalogIndex previous(before);
        const CatalogIndex next(faceFixture::decodedAnew(after), &previous);
        EXPECT_EQ(photoTablesText(next), photoTablesText(CatalogIndex(after))) << c.name;
    }
}
