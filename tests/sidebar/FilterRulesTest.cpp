/*
 * Checks how photos are narrowed by year and by people chosen together, and how sidebar sections
 * divide their height. The rule functions are called directly on small photo lists, hand-made
 * sections or an index built from jointCatalog(). The last test loads the same catalog into a
 * window's store, changes the filters step by step and compares the shown photos and the year
 * buttons. Its filters stay set from one step to the next, so the order of the steps matters.
 */
#include "SidebarTestSupport.h"
#include "model/CatalogIndex.h"
#include "sidebar/JointPeopleRules.h"
#include "sidebar/SidebarSectionShares.h"
#include "sidebar/YearStripRules.h"
#include "support/CatalogFixtures.h"
#include "window/PhotosSection.h"

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Marks a chosen entry with " *", so one comparison covers titles, counts, order and the chosen
// mark.
QStringList entryTitles(const QList<YearStripRules::Entry> &entries)
{
    QStringList result;
    for (const auto &entry : entries)
        result.append(entry.title + (entry.chosen ? u" *"_s : QString()));
    return result;
}

TEST(YearStripRulesTest, YearsAscendAfterAllYearsWithTheUndatedLast)
{
    // p1 and p4 share 2019 whether the date is a full day or a bare year. p3 has no date, p5 has
    // the year 0000 and p6 has two digits, so these three make up the undated count.
    const QList<Photo> photos{
        photo("p1", "a", "2019-03-01"), photo("p2", "b", "2003"),       photo("p3", "c"),
        photo("p4", "d", "2019"),       photo("p5", "e", "0000-01-01"), photo("p6", "f", "19")};
    EXPECT_EQ(entryTitles(YearStripRules::entries(photos, std::nullopt)),
              (QStringList{u"Все годы · 6 *"_s, u"2003 · 1"_s, u"2019 · 2"_s, u"Без даты · 3"_s}));
    EXPECT_EQ(entryTitles(YearStripRules::entries(photos, u"2019"_s)),
              (QStringList{u"Все годы · 6"_s, u"2003 · 1"_s, u"2019 · 2 *"_s, u"Без даты · 3"_s}));
    EXPECT_EQ(entryTitles(YearStripRules::entries(photos, u"1999"_s)),
              (QStringList{u"Все годы · 6"_s, u"2003 · 1"_s, u"2019 · 2"_s, u"Без даты · 3"_s}))
        << "a chosen year that no longer occurs has no button and none is marked";
}

TEST(YearStripRulesTest, EdgeListsShowAllYearsAloneOrWithTheUndated)
{
    EXPECT_EQ(entryTitles(YearStripRules::entries({}, std::nullopt)), QStringList{u"Все годы · 0 *"_s});
    // The undated entry is chosen by its own label, and a date without a year, "abcd", counts as
    // undated like a missing one.
    EXPECT_EQ(
        entryTitles(YearStripRules::entries({photo("p1", "a"), photo("p2", "b", "abcd")}, u"Без даты"_s)),
        (QStringList{u"Все годы · 2"_s, u"Без даты · 2 *"_s}));
    const auto entries = YearStripRules::entries({photo("p1", "a", "2020")}, std::nullopt);
    EXPECT_EQ(entries[1].key, u"2020"_s);
    EXPECT_FALSE(entries[0].key);
}

// h1 has confirmed faces in p1 and p2 and is merely proposed for f5 in p3. h2 is confirmed in p2
// but not in p3. h3 has a name and no face, h4 a face and no name. Moving a face changes several
// expected lists below.
Catalog jointCatalog()
{
    Catalog catalog = Catalog::empty();
    catalog.roots = {Root{.id = text("r1"), .path = text("/photos"), .online = true}};
    catalog.photos = {photo("p1", "a.jpg", "2020-01-01"), photo("p2", "b.jpg", "2021-01-01"),
                      photo("p3", "c.jpg", "2020-06-01")};
    catalog.people = {person("h1", "Анна"), person("h2", "Борис"), person("h3", "Вера"), person("h4", "")};
    catalog.faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h1", 1),        face("f3", "p2", "h2", 1),
                     face("f4", "p3", "h2", 0), face("f5", "p3", "", 0, 0, "h1"), face("f6", "p3", "h4", 1)};
    catalog.faces[0].thumb = text("/faces/f1.jpg");
    catalog.albums = QList<Album>{Album{text("a1"), text("Лето"), texts({"p2", "p3"})}};
    return catalog;
}

// The sections share the height by whole rows, up to all of their own: 8 folders of 56 points, 6
// albums and 30 people of 36, each with 40 points of header and buttons.
TEST(SidebarSectionSharesTest, SectionsShowAsManyRowsAsEachOtherUpToTheirOwn)
{
    using SidebarSectionShares::Section;
    // A section is given as header height, height of all its rows, and row count, so one row of
    // folders is 448 / 8 = 56 high.
    const Section folders{40, 8 * 56, 8}, albums{40, 6 * 36, 6}, people{40, 30 * 36, 30};
    const Section twoAlbums{40, 2 * 36, 2};
    const struct
    {
        const char *what;
        QList<Section> sections;
        int available;
        QList<int> heights;
    } cases[] = {
        {"room for all: each its whole", {folders, twoAlbums}, 1000, {40 + 448, 40 + 72}},
        // 2.19 rows each would share the 280 the headers leave: two whole rows each, of 56, 36 and 36.
        {"short: the same whole rows each, folders' rows taller",
         {folders, albums, people},
         400,
         {152, 112, 112}},
        // The two albums take 72; 2.26 rows each of the others would share the rest: two whole rows.
        {"a short section gives the rest to the others", {folders, twoAlbums, people}, 400, {152, 112, 112}},
        // 7.2 rows: seven whole ones.
        {"one section alone takes the whole rows there is room for", {people}, 300, {292}},
        // 3.6 rows each: three whole rows, and the 44 points left give the albums a fourth.
        {"what whole rows leave gives a row more", {albums, people}, 340, {184, 148}},
        // Less than a row each: a part of one, rather than none.
        {"less than a row each", {folders, albums}, 120, {64, 55}},
        {"not even the headers fit", {folders, albums}, 60, {30, 30}},
    };
    for (const auto &c : cases) {
        const QList<int> heights = SidebarSectionShares::heights(c.sections, c.available);
        ASSERT_EQ(heights.size(), c.heights.size()) << c.what;
        int sum = 0;
        for (qsizetype i = 0; i < heights.size(); ++i) {
            // One point of slack allows for rounding: with 120 points, the 40 left by two headers
            // are split 56 to 36, about 24.3 and 15.7. The sum gets no slack.
            EXPECT_NEAR(heights[i], c.heights[i], 1) << c.what << " #" << i;
            sum += heights[i];
        }
        EXPECT_LE(sum, c.available) << c.what;
    }
}

TEST(JointPeopleRulesTest, NamedPeopleWithPictureAndConfirmedPhotoCounts)
{
    const CatalogIndex index(jointCatalog());
    const auto entries = JointPeopleRules::people(index, QString(), {u"h2"_s});
    // Вера owns no face, so she is none of the index's named people and is not offered.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].person.id, u"h1"_s);
    EXPECT_EQ(entries[0].thumb, u"/faces/f1.jpg"_s);
    EXPECT_EQ(entries[0].photoCount, 2) << "a proposal does not count";
    EXPECT_EQ(entries[1].photoCount, 1) << "an unconfirmed face does not count";
    EXPECT_TRUE(entries[1].ticked);
    EXPECT_FALSE(entries[1].thumb) << "a face without a picture file gives none";
    // The search ignores case and matches part of a name: "БОР" finds Борис.
    EXPECT_EQ(JointPeopleRules::people(index, u"БОР"_s, {}).size(), 1);
    EXPECT_TRUE(JointPeopleRules::people(index, u"никто"_s, {}).isEmpty());
}

TEST(JointPeopleRulesTest, ChipsAreTheNamedChosenInNameOrderWhileCountsTakeEveryId)
{
    const CatalogIndex index(jointCatalog());
    // h4 has no name and "gone" is not in the catalog, so neither gets a chip, yet both are
    // counted: 4 ids, 2 chips.
    const QSet<QString> chosen{u"h2"_s, u"h1"_s, u"h4"_s, u"gone"_s};
    EXPECT_EQ(ids(JointPeopleRules::chips(index, chosen)), (QStringList{u"h1"_s, u"h2"_s}));
    EXPECT_EQ(JointPeopleRules::chosenTitle(chosen), u"Выбранные люди · 4"_s);
    EXPECT_EQ(JointPeopleRules::countText(chosen), u"Выбрано: 4"_s);
    EXPECT_EQ(JointPeopleRules::ticked(chosen, u"gone"_s, false).size(), 3);
}

class FilterListTest : public MainWindowFixture
{
};

TEST_F(FilterListTest, JointPeopleAndYearNarrowTheShownPhotosAndTheStripCountsWithoutTheYear)
{
    store().setData(jointCatalog());
    auto shown = [&] { return ids(window().photos().shownPhotos()); };
    // What the strip counts, as the window's list cache gives it and as the strip's work off the main
    // thread makes it from the catalog alone.
    auto stripTitles = [&] {
        const QList<Photo> cached = window().photos().yearSourcePhotos();
        EXPECT_EQ(ids(PhotosSection::yearSourcePhotos(store().data(), store().index(),
                                                      window().photos().yearFilter())),
                  ids(cached));
        return entryTitles(YearStripRules::entries(cached, view().selectedYear()));
    };
    view().setJointPeople({u"h1"_s});
    EXPECT_EQ(shown(), (QStringList{u"p1"_s, u"p2"_s}));
    // Two people narrow the list to photos holding both: h1 is in p1 and p2, h2 is confirmed in
    // p2, which leaves p2.
    view().setJointPeople(JointPeopleRules::ticked(view().jointPeople(), u"h2"_s, true));
    EXPECT_EQ(shown(), QStringList{u"p2"_s});
    view().setJointPeople({u"h3"_s});
    EXPECT_TRUE(shown().isEmpty());
    view().setJointPeople({});
    view().setSelectedYear(u"2020"_s);
    EXPECT_EQ(shown(), (QStringList{u"p1"_s, u"p3"_s}));
    // The chosen year narrows the list to two photos but not the strip, which still counts all
    // three; otherwise the other years would vanish from it.
    EXPECT_EQ(stripTitles(), (QStringList{u"Все годы · 3"_s, u"2020 · 2 *"_s, u"2021 · 1"_s}));
    // h2's one confirmed photo is from 2021, so with 2020 still chosen nothing is shown. The strip
    // then has no 2020 button and marks no entry, not even the one for all years.
    view().setJointPeople({u"h2"_s});
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(stripTitles(), (QStringList{u"Все годы · 1"_s, u"2021 · 1"_s}));
    // Album and search both admit p2, the one photo h2 had already left, so the counts must not
    // change.
    view().setSelectedAlbum(u"a1"_s);
    view().setSearch(u"b.jpg"_s);
    EXPECT_EQ(stripTitles(), (QStringList{u"Все годы · 1"_s, u"2021 · 1"_s}));
}

} // namespace
