/*
 * Checks the searchable text made for each photo from its path, its own search text and its place,
 * and the lookups that run over all these texts at once. One lookup answers with photo ids, the
 * other with positions in the photo list. The last test builds the texts a second time from an
 * earlier set and demands the same result as a build from nothing, so whatever is reused must not
 * leave old words or old positions behind.
 */
#include "model/PhotoSearchTexts.h"

#include "support/CatalogFixtures.h"
#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

using fixture::photo;
using fixture::text;

namespace {

using Places = std::optional<QList<PhotoLocation>>;

// Gives each place a country and a city only; region, settlement names and coordinates stay unset,
// so a test that needs them sets them itself.
Places places(std::initializer_list<std::pair<const char *, const char *>> cities)
{
    QList<PhotoLocation> list;
    for (const auto &[id, city] : cities)
        list.append({.photo = text(id), .location = {.country = text("Россия"), .city = text(city)}});
    return list;
}

} // namespace

TEST(PhotoSearchTexts, PathSearchTextAndPlaceInSearchNormalForm)
{
    QList<Photo> photos = {photo("p1", "Отпуск/IMG_1.JPG"), photo("p2", "Е\u0308ЛКА.jpg"),
                           photo("p3", "3.jpg")};
    photos[0].searchText = text("Море");
    Places located = places({{"p1", "Сочи"}});
    // A point alone is found by the names its settlement gave it, as the places sheet shows them.
    located->append({.photo = text("p3"),
                     .location = {.latitude = 55.79, .longitude = 49.12},
                     .derivedNames = SettlementNames{.country = text("Россия"), .city = text("Казань")}});
    const PhotoSearchTexts texts(photos, located);
    // The text is path, search text and then the place's fields, each parted by a line break, and
    // empty fields keep their break. For p1 that is path, море, россия, an empty field, сочи and
    // an empty field. A photo without a place, as p2, ends after the empty search text.
    EXPECT_EQ(texts.byPhoto().value(text("p1")), text("отпуск/img_1.jpg\nморе\nроссия\n\nсочи\n"));
    EXPECT_EQ(texts.byPhoto().value(text("p2")), text("ёлка.jpg\n\n"));
    EXPECT_EQ(texts.byPhoto().value(text("p3")), text("3.jpg\n\nроссия\n\nказань\n"));
}

TEST(PhotoSearchTexts, AMatchStaysWithinOneText)
{
    const PhotoSearchTexts texts({photo("p1", "abc"), photo("p2", "def"), photo("p3", "abcabc")},
                                 std::nullopt);
    const struct
    {
        QString needle;
        IdSet photos;
        // Positions in the photo list, ascending. A text that holds the needle twice counts once:
        // "bc" lies twice in abcabc, yet position 2 is reported a single time.
        std::vector<qsizetype> places;
    } cases[] = {
        {text("bc"), {text("p1"), text("p3")}, {0, 2}},
        {text("abc\n"), {text("p1"), text("p3")}, {0, 2}},
        {text("ef\n\n"), {text("p2")}, {1}},
        // The texts lie end to end; a match must not run from one into the next.
        {text("\n\n") + QChar(0) + text("d"), {}, {}},
        {text("c\n\n") + QChar(0), {}, {}},
        {text("xyz"), {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(texts.photosMatching(c.needle), c.photos) << c.needle.toStdString();
        EXPECT_EQ(texts.placesMatching(c.needle), c.places) << c.needle.toStdString();
    }
}

TEST(PhotoSearchTexts, ARepeatedIdIsFoundByItsLastText)
{
    // The lookup by id can hold one text for p, so the later a.jpg replaces b.jpg and the earlier
    // name must stop matching.
    const PhotoSearchTexts texts({photo("p", "b.jpg"), photo("q", "c.jpg"), photo("p", "a.jpg")},
                                 std::nullopt);
    EXPECT_EQ(texts.photosMatching(text("a.jpg")), IdSet{text("p")});
    EXPECT_TRUE(texts.photosMatching(text("b.jpg")).isEmpty());
}

// Texts taken over from the previous catalog's must be what a fresh build makes of the new one.
TEST(PhotoSearchTexts, TextsBuiltFromThePreviousOnesEqualAFreshBuild)
{
    const QList<Photo> photos = {photo("p1", "a.jpg"), photo("p2", "b.jpg"), photo("p3", "c.jpg")};
    const Places cities = places({{"p1", "Казань"}, {"p3", "Сочи"}});
    struct Case
    {
        const char *what;
        std::function<void(QList<Photo> &, Places &)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](QList<Photo> &, Places &) {}},
        {"the same places decoded anew",
         [](QList<Photo> &, Places &p) {
             // Equal values in fresh storage: reuse may not depend on the places being the very
             // same data.
             p = places({{"p1", "Казань"}, {"p3", "Сочи"}});
         }},
        {"a place changed", [](QList<Photo> &, Places &p) { (*p)[1].location.city = text("Ялта"); }},
        {"a place's names made up from its point",
         [](QList<Photo> &, Places &p) {
             (*p)[1].derivedNames = SettlementNames{.country = text("Россия"), .city = text("Ялта")};
         }},
        {"a place added",
         [](QList<Photo> &, Places &p) {
             p->append({.photo = text("p2"), .location = {.city = text("Омск")}});
         }},
        {"no places any more", [](QList<Photo> &, Places &p) { p.reset(); }},
        {"a file renamed", [](QList<Photo> &list, Places &) { list[1].rel = text("d.jpg"); }},
        {"a search text added", [](QList<Photo> &list, Places &) { list[0].searchText = text("Закат"); }},
        {"a photo removed, places kept", [](QList<Photo> &list, Places &) { list.removeAt(0); }},
    };
    const PhotoSearchTexts previous(photos, cities);
    for (const Case &c : cases) {
        QList<Photo> nextPhotos = photos;
        Places nextPlaces = cities;
        c.change(nextPhotos, nextPlaces);
        // The last argument tells the constructor whether the photo list equals the one behind
        // previous. It is true for the rows that touch only places and false after a rename, a new
        // search text or a removal.
        const PhotoSearchTexts next(nextPhotos, nextPlaces, &previous, nextPhotos == photos);
        const PhotoSearchTexts fresh(nextPhotos, nextPlaces);
        EXPECT_EQ(next.byPhoto(), fresh.byPhoto()) << c.what;
        for (const char *needle : {"jpg", "казань", "ялта", "омск", "d.jpg", "закат"}) {
            // Positions show what the texts by id cannot: with p1 removed, p3 moves from position
            // 2 to 1, and a position kept from before would be wrong.
            EXPECT_EQ(next.placesMatching(text(needle)), fresh.placesMatching(text(needle)))
                << c.what << " " << needle;
        }
    }
}
