/*
 * Checks how location records turn into a photo filter: which records count as a place, which
 * photos have none, and what ids and title a clicked pin or cluster gives. The records are built
 * by hand and passed straight to PlaceChoice, with no window or store. Names written in the record
 * and names derived from its point are kept apart throughout, because the title depends on which
 * kind it has.
 */
#include "places/PlaceChoice.h"

#include "support/CatalogFixtures.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// By default the record has a country and no point. Pass an empty country as well to get a record
// without names; approximate marks a city chosen by hand instead of an exact point.
PhotoLocation place(const char *photo, const char *city, const char *country = "Россия",
                    std::optional<double> latitude = std::nullopt,
                    std::optional<double> longitude = std::nullopt, bool approximate = false,
                    const char *spot = "")
{
    return {.photo = text(photo),
            .location = {.country = text(country),
                         .city = text(city),
                         .place = text(spot),
                         .latitude = latitude,
                         .longitude = longitude,
                         .approximate = approximate}};
}

// A point alone, named by the catalog from the settlement it lies in: the file's own names stay empty.
PhotoLocation named(const char *photo, const char *city = "Сочи", double latitude = 43.6,
                    double longitude = 39.7)
{
    // The record stays exact (approximate is false), so clicking it alone selects that photo and
    // not its whole city.
    PhotoLocation out = place(photo, "", "", latitude, longitude);
    out.derivedNames = SettlementNames{.country = text("Россия"), .city = text(city)};
    return out;
}

// A set, because the filter's ids have no order to compare.
QSet<QString> idSet(std::initializer_list<const char *> ids)
{
    QSet<QString> out;
    for (const char *id : ids)
        out.insert(text(id));
    return out;
}

} // namespace

TEST(PlaceChoice, ShownRecordsHasPlaceAndNoPlace)
{
    Catalog catalog;
    // Photo "b" has two records, the first with a country alone and the second with a point. The
    // latitude 95 of "d" is beyond the limit of 90.
    catalog.locations = QList<PhotoLocation>{place("a", "Казань", "Россия", 55.8, 49.1),
                                             place("b", "", "Россия"),
                                             place("hidden", "Сочи"),
                                             place("c", "", "", std::nullopt, std::nullopt, false, "Парк"),
                                             place("d", "", "", 95, 10),
                                             place("b", "", "", 1, 2)};
    const IdSet photos{text("a"), text("b"), text("c"), text("d"), text("none")};
    const QList<PhotoLocation> shown = PlaceChoice::shownLocations(catalog.locations, photos);
    QStringList order;
    for (const PhotoLocation &location : shown)
        order.append(location.photo);
    // Records keep the catalog's order and are not merged by photo: "b" appears twice, and
    // "hidden" is dropped because it is not among the photos.
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "d", "b"}));

    EXPECT_TRUE(PlaceChoice::hasPlace(shown[0]));
    EXPECT_FALSE(PlaceChoice::hasPlace(shown[1])) << "a country alone";
    EXPECT_TRUE(PlaceChoice::hasPlace(shown[2])) << "a named spot";
    EXPECT_FALSE(PlaceChoice::hasPlace(shown[3])) << "an out-of-range coordinate";

    // "b" has one record with a point, so it is left out; "none" has no record at all.
    const PlacePhotoFilter without = PlaceChoice::withoutPlace(shown);
    // "d" does have numbers in its record, but they are no valid point and it has no names, so it
    // counts as a photo without a place.
    EXPECT_EQ(without.ids, idSet({"d"}));
    EXPECT_EQ(without.title, text("Место не указано"));
    EXPECT_EQ(PlaceChoice::withoutPlace({}).ids, QSet<QString>());
    // Neither record gives a usable point: one has no coordinates, the other is out of range.
    EXPECT_FALSE(PlaceChoice::anyCoordinate({shown[1], shown[3]}));
    EXPECT_TRUE(PlaceChoice::anyCoordinate(shown));
    // A catalog with no location list at all gives an empty result, the same as one with no
    // matches.
    EXPECT_TRUE(PlaceChoice::shownLocations(std::nullopt, photos).isEmpty());
}

TEST(PlaceChoice, AChosenPinOrClusterFiltersByItsPhotosOrByTheWholeCity)
{
    // Only k1 is approximate. k3 has no point, kz shares the city's name in another country, and
    // kn has its city only from derived names, so each tests a different edge of "the whole city".
    const QList<PhotoLocation> catalog{place("k1", "Казань", "Россия", 55.79, 49.12, true),
                                       place("k2", "Казань", "Россия", 55.80, 49.10),
                                       place("k3", "Казань", "Россия"),
                                       place("kz", "Казань", "Казахстан", 1, 1),
                                       place("s1", "Самара", "Россия", 53.2, 50.1),
                                       named("kn", "Казань", 55.78, 49.13)};
    const struct
    {
        const char *what;
        QList<PhotoLocation> clicked;
        // One approximate record with a city widens the choice: k1 and k2 clicked give k1, k2, k3
        // and kn, but not kz. Without such a record the ids are those clicked, as with k2 alone.
        QSet<QString> ids;
        // Records that agree on their names share that title, and differing ones become a region.
        // The note about coordinates appears only when all the clicked names are derived; n3, with
        // names of its own, removes it.
        QString title;
    } cases[] = {
        {"exact place: the clicked photo", {catalog[1]}, idSet({"k2"}), text("Казань, Россия")},
        {"a city chosen by hand: every photo of that city and country, its name the file's or made up",
         {catalog[0], catalog[1]},
         idSet({"k1", "k2", "k3", "kn"}),
         text("Казань, Россия")},
        {"different titles", {catalog[1], catalog[4]}, idSet({"k2", "s1"}), text("Выбранный регион")},
        {"approximate without a city",
         {place("x", "", "", 1, 1, true)},
         idSet({"x"}),
         text("Выбранное место")},
        {"names made up from the point",
         {named("n1")},
         idSet({"n1"}),
         text("Сочи, Россия (по\u00A0координатам)")},
        {"one pin, all its names made up",
         {named("n1"), named("n2")},
         idSet({"n1", "n2"}),
         text("Сочи, Россия (по\u00A0координатам)")},
        {"a city made up from the point, beside a city chosen by hand",
         {catalog[5], catalog[0]},
         idSet({"k1", "k2", "k3", "kn"}),
         text("Казань, Россия")},
        {"the same names, one of them from its file",
         {named("n1"), place("n3", "Сочи", "Россия", 43.6, 39.7)},
         idSet({"n1", "n3"}),
         text("Сочи, Россия")},
    };
    for (const auto &c : cases) {
        // The second argument is the full list that a city is widened from. The clicked records
        // need not be in it: x, n1, n2 and n3 are not, yet their ids are returned.
        const PlacePhotoFilter filter = PlaceChoice::chosen(c.clicked, catalog);
        EXPECT_EQ(filter.ids, c.ids) << c.what;
        EXPECT_EQ(filter.title, c.title) << c.what;
    }
}
