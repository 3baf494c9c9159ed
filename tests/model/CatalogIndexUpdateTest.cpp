#include "FaceDecisions.h"
#include "model/BackendJsonDecoder.h"
#include "model/CatalogIndex.h"
#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <functional>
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
    // The quiet photo's face comes first, so it keeps its place when the decided face leaves the list.
    catalog.faces = {face("f3", "quiet", "a", 1), face("f1", "p1", "g", 0, 0, "b"), face("f2", "p2", "a", 1),
                     face("f4", "p1", "b", 1)};
    const CatalogIndex previous(catalog);
    ASSERT_EQ(ids(previous.activePeople), QList<QString>({text("b"), text("a")})) << "pending first";

    Catalog decided = catalog;
    Face confirmed = decided.faces.takeAt(1);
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
                    .placesOf(text("quiet"))
                    ->isSharedWith(*previous.faceTables().photoFaces().placesOf(text("quiet"))))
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

IdMap<Photo> photoMap(const PhotoTable &table)
{
    IdMap<Photo> map;
    for (auto it = table.places().begin(); it != table.places().end(); ++it)
        map.insert(it.key(), table.list()[it.value()]);
    return map;
}

QStringList photoTablesText(const CatalogIndex &index)
{
    const auto describe = [](const Photo &photo) { return photo.id + u'/' + photo.rel + u'/' + photo.thumb; };
    QStringList text = faceFixture::tableText(photoMap(index.photos), describe);
    for (const PhotoOrder order : everyPhotoOrder) {
        QStringList photos;
        for (const Photo &photo : index.photoOrder(order))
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

namespace {

// Everything a view reads of an index, and the tables its filters walk.
QStringList indexText(const CatalogIndex &index)
{
    QStringList text = photoTablesText(index);
    const auto describe = [](const Photo &photo) {
        return photo.id + u'/' + photo.rel + u'/' + photo.stamp + u'/' + photo.shotDate.value_or(QString());
    };
    text += faceFixture::tableText(photoMap(index.photos), describe);
    for (const PhotoOrder order : everyPhotoOrder) {
        QStringList places;
        for (const qsizetype place : index.orderPlaces(order))
            places.append(QString::number(place));
        text.append(places.join(u','));
        // The ids the grid's heading and selection take must be those of the order's photos.
        QStringList ids;
        for (const Photo &photo : index.photoOrder(order))
            ids.append(photo.id);
        text.append(ids == index.orderIDs(order) ? ids.join(u',') : QStringLiteral("ids differ"));
    }
    for (qsizetype place = 0; place < index.sourcePhotos().size(); ++place) {
        const Photo &photo = index.photoAt(place);
        text.append(describe(photo) + u'@' + QString::number(*index.placeOf(photo.id)));
        // Each photo's own search text finds it, and only the photos holding that text.
        const QString own = index.searchTexts().byPhoto().value(photo.id);
        QStringList found;
        for (const qsizetype match : index.searchTexts().placesMatching(own.left(own.indexOf(u'\n'))))
            found.append(QString::number(match));
        text.append(own + u'→' + found.join(u','));
    }
    text += faceFixture::tableText(index.personSearch, [](const QString &name) { return name; });
    text += tablesText(index.faceTables());
    text += peopleListsText(index);
    return text;
}

Catalog wholeCatalog()
{
    Catalog catalog;
    catalog.roots = {{.id = "r1", .path = "/Фото", .volume = "v", .online = true}};
    catalog.photos = {photo("p1", "2001/Море.jpg", "2001-07-01"),
                      photo("p2", "2001/Горы.jpg", "2001-08-02"),
                      photo("p3", "Без даты.jpg"),
                      photo("p4", "2002/Лес.jpg", "2002"),
                      photo("p5", "2002/Лес 2.jpg", "2002-01-05"),
                      photo("p6", "Зима.heic", "1999-12-31")};
    catalog.photos[2].searchText = QStringLiteral("пляж");
    catalog.locations =
        QList<PhotoLocation>{{.photo = "p2", .location = {.country = "Россия", .city = "Сочи"}}};
    catalog.people = {person("a", "Анна"), person("b", "Борис"), person("g", "")};
    catalog.faces = {face("f1", "p1", "a", 1), face("f2", "p2", "g", 0, 0, "b"), face("f3", "p4", "b", 1),
                     face("f4", "p4", "a", 0, 1)};
    catalog.albums = QList<Album>{{.id = "al", .name = "Лето", .photos = {"p1", "p2"}}};
    return catalog;
}

} // namespace

// A whole new catalog after one change, decoded against the one before as the message reader does: the
// index built from the previous one equals an index built from scratch, whatever the change.
TEST(CatalogIndexUpdate, AWholeCatalogAfterOneChangeGivesTheIndexOfAFreshBuild)
{
    struct Case
    {
        const char *name;
        std::function<void(Catalog &)> change;
        // No photo came, went or changed its file name or date: the orders are the previous index's.
        bool ordersTakenOver = false;
    };
    const QList<Case> cases{
        {"photo renamed, moves in the name orders", [](Catalog &c) { c.photos[0].rel = "2001/Альпы.jpg"; }},
        {"photo renamed, same place", [](Catalog &c) { c.photos[0].rel = "2001/Море 1.jpg"; }},
        {"two photos renamed",
         [](Catalog &c) {
             c.photos[1].rel = "Я.jpg";
             c.photos[4].rel = "А.jpg";
         }},
        {"photo turned: stamp, thumbnail and size",
         [](Catalog &c) {
             c.photos[3].stamp = "s2";
             c.photos[3].thumb = "th2";
             std::swap(c.photos[3].width, c.photos[3].height);
             c.photos[3].width = 3000;
         },
         true},
        {"shooting date changed", [](Catalog &c) { c.photos[5].shotDate = "2003-01-01"; }},
        {"shooting date taken away", [](Catalog &c) { c.photos[0].shotDate.reset(); }},
        {"search text changed", [](Catalog &c) { c.photos[2].searchText = "горы и море"; }, true},
        {"photo removed", [](Catalog &c) { c.photos.removeAt(2); }},
        {"photo added", [](Catalog &c) { c.photos.append(photo("p7", "2001/Ёж.jpg", "2001-07-01")); }},
        {"photo replaced by another id", [](Catalog &c) { c.photos[1] = photo("p9", "2001/Горы.jpg"); }},
        {"place changed", [](Catalog &c) { (*c.locations)[0].location.city = "Анапа"; }, true},
        {"faces changed",
         [](Catalog &c) {
             c.faces[1].confirmed = 1;
             c.faces[1].person = "b";
             c.faces[1].suggestedPerson.reset();
         },
         true},
        {"face removed", [](Catalog &c) { c.faces.removeAt(0); }, true},
        {"people changed",
         [](Catalog &c) {
             c.people[2].name = "Вера";
             c.people.append(person("c", "Яна"));
         },
         true},
        {"albums changed", [](Catalog &c) { (*c.albums)[0].photos.append("p3"); }, true},
        {"renamed to a repeated id", [](Catalog &c) { c.photos[1].id = "p1"; }},
    };
    for (const Case &c : cases) {
        const Catalog before = wholeCatalog();
        const CatalogIndex previous(faceFixture::decodedAnew(before));
        Catalog after = before;
        c.change(after);
        BackendJsonDecoder decoder;
        const std::optional<simdjson::dom::element> json = decoder.parse(encodedJson(after));
        ASSERT_TRUE(json) << c.name;
        Catalog earlier;
        earlier.photos = previous.sourcePhotos();
        earlier.faces = previous.faceTables().source();
        const std::optional<Catalog> decoded = decodedJson(*json, earlier);
        ASSERT_TRUE(decoded) << c.name;

        const CatalogIndex next(*decoded, &previous);
        EXPECT_EQ(indexText(next), indexText(CatalogIndex(after))) << c.name;
        EXPECT_NE(next.revision, previous.revision) << c.name;
        EXPECT_EQ(next.orderPlaces(PhotoOrder::NameAscending)
                      .isSharedWith(previous.orderPlaces(PhotoOrder::NameAscending)),
                  c.ordersTakenOver)
            << c.name;
    }
}
