/*
 * Small catalogs and updates are handed to `CatalogChanges`, and the ids of the records that come
 * back are compared in order. The expected lists have the surviving records first, in their old
 * order, and the update's records after them. Decisions are tried with and without a photo id,
 * photo updates against the lists that name a photo, and changed image paths against moved,
 * repeated and added photos. One test runs decisions and photo updates again with ids that are
 * canonically equivalent but spelled differently.
 */
#include "store/CatalogChanges.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The default person "x" is not among the people that `faces` puts in the catalog, so a test that
// looks at the person has to pass one.
Face face(const QString &id, const QString &photo, const QString &person = QStringLiteral("x"))
{
    return Face{.id = id, .photo = photo, .person = person};
}

// The path is "/p/" and the bare id, without the ".jpg" that `rel` gets; the paths expected from
// `changedImagePaths`, such as "/p/b", depend on this.
Photo photoWithID(const QString &id)
{
    return Photo{.id = id, .rel = id + QStringLiteral(".jpg"), .path = QStringLiteral("/p/") + id};
}

// Order and repeats are kept, so a record left in twice or put in the wrong place makes the
// comparison fail.
QStringList ids(const auto &records)
{
    QStringList result;
    for (const auto &record : records)
        result.append(record.id);
    return result;
}

// No photos are added, so the faces name photos that this catalog does not list.
Catalog faces(QList<Face> list)
{
    Catalog catalog;
    catalog.faces = std::move(list);
    catalog.people = {Person{.id = "p1", .name = "Анна"}, Person{.id = "p2", .name = "Борис"}};
    return catalog;
}

} // namespace

TEST(CatalogChanges, DecisionWithAPhotoReplacesEveryFaceOfThatPhoto)
{
    const Catalog before = faces({face("f1", "a"), face("f2", "b"), face("f3", "a"), face("f4", "c")});
    DecisionUpdate update;
    update.photoID = QStringLiteral("a");
    // f3 is on photo a and not named here, so it has to go with its photo. Removing the faces of a
    // leaves f2 and f4; then f5 and f1 follow in the update's own order, although f1 was first
    // before.
    update.faces = {face("f5", "a"), face("f1", "a")};
    const Catalog after = CatalogChanges::withDecision(before, update);
    EXPECT_EQ(ids(after.faces), (QStringList{"f2", "f4", "f5", "f1"}));
}

TEST(CatalogChanges, DecisionWithAPhotoAlsoReplacesTheNamedFacesOfOtherPhotos)
{
    // f2 moved from photo b to photo a: without removing it by id it would be there twice.
    const Catalog before = faces({face("f1", "a"), face("f2", "b"), face("f3", "c")});
    DecisionUpdate update;
    update.photoID = QStringLiteral("a");
    update.faces = {face("f2", "a")};
    // Each face goes for a different reason: f1 because it is on photo a, f2 because the update
    // names it, and f3, on photo c, because of this list alone. What remains is the one new f2.
    update.removedFaces = QList<QString>{QStringLiteral("f3")};
    const Catalog after = CatalogChanges::withDecision(before, update);
    EXPECT_EQ(ids(after.faces), (QStringList{"f2"}));
}

TEST(CatalogChanges, DecisionWithoutAPhotoReplacesFacesAndPeopleById)
{
    const Catalog before = faces({face("f1", "a"), face("f2", "b"), face("f3", "a")});
    DecisionUpdate update;
    // Without a photo id, sharing photo a with f1 does not remove f3; it goes because it is listed
    // as removed.
    update.faces = {face("f1", "a", "p2")};
    update.removedFaces = QList<QString>{QStringLiteral("f3")};
    update.people = {Person{.id = "p1", .name = "Анна Петровна"}};
    // "nobody" is not in the catalog, and an unknown id in the list must do no harm. Removing p2
    // also leaves the new f1 alone, which still names p2 afterwards.
    update.removedPeople = QList<QString>{QStringLiteral("p2"), QStringLiteral("nobody")};
    const Catalog after = CatalogChanges::withDecision(before, update);
    EXPECT_EQ(ids(after.faces), (QStringList{"f2", "f1"}));
    EXPECT_EQ(after.faces.last().person, QStringLiteral("p2"));
    EXPECT_EQ(ids(after.people), (QStringList{"p1"}));
    EXPECT_EQ(after.people.first().name, QStringLiteral("Анна Петровна"));
}

TEST(CatalogChanges, PhotoUpdateRemovesPhotosWithEverythingThatNamesThem)
{
    Catalog before;
    before.photos = {photoWithID("a"), photoWithID("b"), photoWithID("c")};
    before.faces = {face("f1", "a"), face("f2", "b"), face("f3", "c")};
    before.locations = QList<PhotoLocation>{PhotoLocation{.photo = "a"}, PhotoLocation{.photo = "b"}};
    before.missingPhotos = QList<Photo>{photoWithID("a"), photoWithID("x")};
    before.albums = QList<Album>{Album{.id = "al1", .name = "Лето", .photos = {"a", "b"}},
                                 Album{.id = "al2", .name = "Зима", .photos = {"a"}}};

    PhotoUpdate update;
    // A replaced photo loses its place: a, b, c becomes c once a and b are taken out, and then b
    // is appended.
    update.photos = {photoWithID("b")};
    update.removedPhotos = {QStringLiteral("a")};
    update.locations = {PhotoLocation{.photo = "b", .location = {.city = "Тверь"}}};
    const Catalog after = CatalogChanges::withPhotoUpdate(before, update);

    EXPECT_EQ(ids(after.photos), (QStringList{"c", "b"}));
    // f2 stays, because its photo b was replaced and not removed; only the faces of a go.
    EXPECT_EQ(ids(after.faces), (QStringList{"f2", "f3"}));
    // An assertion and not an expectation, since the next lines dereference the optional list.
    ASSERT_TRUE(after.locations);
    ASSERT_EQ(after.locations->size(), 1);
    EXPECT_EQ(after.locations->first().location.city, QStringLiteral("Тверь"));
    EXPECT_EQ(ids(*after.missingPhotos), (QStringList{"x"}));
    // This list was not set in `before`, and the update must not bring it into being.
    EXPECT_FALSE(after.acknowledgedMissingPhotos);
    ASSERT_EQ(after.albums->size(), 2);
    EXPECT_EQ(after.albums->at(0).photos, (QList<QString>{"b"}));
    // The second album held nothing but a; it stays in the catalog as an empty album.
    EXPECT_TRUE(after.albums->at(1).photos.isEmpty());
}

TEST(CatalogChanges, PhotoUpdateOnACatalogWithoutPlacesLeavesExactlyTheUpdatesPlaces)
{
    Catalog before;
    before.photos = {photoWithID("a")};
    PhotoUpdate update;
    update.photos = {photoWithID("a")};
    update.locations = {PhotoLocation{.photo = "a", .location = {.country = "Россия"}}};
    const Catalog after = CatalogChanges::withPhotoUpdate(before, update);
    ASSERT_TRUE(after.locations);
    ASSERT_EQ(after.locations->size(), 1);
    EXPECT_EQ(after.locations->first().location.country, QStringLiteral("Россия"));
}

TEST(CatalogChanges, CanonicallyEquivalentIdsAreOneId)
{
    // "й" precomposed, and as "и" with a combining breve.
    const QString composed = QStringLiteral("\u0439");
    const QString decomposed = QStringLiteral("\u0438\u0306");
    // Both directions are run, so normalising just the stored id or just the named one is not
    // enough.
    for (const auto &[stored, named] : {std::pair(composed, decomposed), std::pair(decomposed, composed)}) {
        Catalog before = faces({face("f" + stored, "a" + stored), face("g", "b")});
        before.people = {Person{.id = "p" + stored, .name = "Анна"}};
        before.photos = {photoWithID("a" + stored), photoWithID("b"), photoWithID("c" + stored)};
        before.locations = QList<PhotoLocation>{PhotoLocation{.photo = "a" + stored}};
        before.missingPhotos = QList<Photo>{photoWithID("a" + stored)};
        before.albums = QList<Album>{Album{.id = "al", .name = "Лето", .photos = {"a" + stored, "b"}}};

        DecisionUpdate byPhoto;
        byPhoto.photoID = "a" + named;
        byPhoto.faces = {face("h", "a" + named)};
        EXPECT_EQ(ids(CatalogChanges::withDecision(before, byPhoto).faces), (QStringList{"g", "h"}));

        DecisionUpdate byId;
        byId.faces = {face("f" + named, "a" + named)};
        byId.removedPeople = QList<QString>{"p" + named};
        const Catalog decided = CatalogChanges::withDecision(before, byId);
        // Equivalent ids match, but the strings compared here are not normalised: the result has
        // to carry the update's spelling, not the stored one.
        EXPECT_EQ(ids(decided.faces), (QStringList{"g", "f" + named}));
        EXPECT_TRUE(decided.people.isEmpty());

        PhotoUpdate update;
        update.removedPhotos = {"a" + named};
        update.photos = {photoWithID("c" + named)};
        const Catalog updated = CatalogChanges::withPhotoUpdate(before, update);
        EXPECT_EQ(ids(updated.photos), (QStringList{"b", "c" + named}));
        EXPECT_EQ(ids(updated.faces), (QStringList{"g"}));
        EXPECT_TRUE(updated.locations->isEmpty());
        EXPECT_TRUE(updated.missingPhotos->isEmpty());
        EXPECT_EQ(updated.albums->first().photos, (QList<QString>{"b"}));
    }
}

// The paths whose cached images must go: looked up at the same place first, so the cases move, repeat
// and add photos around the place where the stamp changed.
TEST(CatalogChanges, ChangedImagePathsFollowTheStampWhereverThePhotoStands)
{
    const auto stamped = [](const QString &id, const QString &stamp) {
        Photo result = photoWithID(id);
        result.stamp = stamp;
        return result;
    };
    // `includeNew` says whether a photo with no earlier record counts as changed; `paths` is the
    // expected answer in order.
    struct Case
    {
        const char *what;
        QList<Photo> before;
        QList<Photo> after;
        bool includeNew;
        QStringList paths;
    };
    // Take the photo that moved and changed: b now stands where a stood, so the lookup at the same
    // place finds another id and has to go on by id. That gives stamp 1 against 2 and the path
    // "/p/b", while a still has stamp 1 and adds nothing. For the repeated id the known stamp is
    // 2; taking the first record, with stamp 1, would wrongly report "/p/a".
    const QList<Case> cases = {
        {"one stamp changed in place",
         {stamped("a", "1"), stamped("b", "1")},
         {stamped("a", "1"), stamped("b", "2")},
         false,
         {"/p/b"}},
        {"photos swapped places, stamps kept",
         {stamped("a", "1"), stamped("b", "1")},
         {stamped("b", "1"), stamped("a", "1")},
         false,
         {}},
        {"a photo moved and changed",
         {stamped("a", "1"), stamped("b", "1")},
         {stamped("b", "2"), stamped("a", "1")},
         false,
         {"/p/b"}},
        {"the last record of a repeated id is the known one",
         {stamped("a", "1"), stamped("a", "2")},
         {stamped("a", "2")},
         false,
         {}},
        {"a new photo only when asked",
         {stamped("a", "1")},
         {stamped("a", "1"), stamped("n", "1")},
         false,
         {}},
        {"a new photo", {stamped("a", "1")}, {stamped("a", "1"), stamped("n", "1")}, true, {"/p/n"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CatalogChanges::changedImagePaths(PhotoTable(c.before), c.after, c.includeNew), c.paths)
            << c.what;
    }
}
