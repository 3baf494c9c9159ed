/*
 * Checks how photo commands are turned into `PhotoActionEffect` values: the test passes in ids, a
 * catalog index and state flags, and compares the returned effect field by field, so no window or
 * backend is needed. Three entry points are covered: `menuEffect` takes ids and may return
 * nothing, while `contextMenu` and `contextEffect` start from the one card the menu was opened on.
 * The tests share the small `catalog()`, whose photos differ in just the properties that the rules
 * look at. Order matters in most comparisons, since `idsOf` keeps the sequence of the photos it is
 * given.
 */
#include "grid/PhotoActionRules.h"

#include "model/CatalogIndex.h"
#include "support/CatalogFixtures.h"

#include <gtest/gtest.h>

namespace {

using Kind = PhotoActionEffect::Kind;

// Each photo has a role in the enablement cases: p1 is the ordinary one, p3 lies in the offline
// root r2, and p4 awaits review. Tests address them by position as well as by id, so index 2 must
// stay p3 and index 3 must stay p4.
Catalog catalog()
{
    Catalog c;
    c.roots = {Root{.id = "r1", .path = "/photos", .online = true},
               Root{.id = "r2", .path = "/drive", .online = false}};
    c.photos = {fixture::photo("p1", "a.jpg"), fixture::photo("p2", "b.jpg"),
                fixture::photo("p3", "c.jpg", {}, "r2"), fixture::photo("p4", "d.jpg")};
    // The reveal test compares these two paths literally, so they are set here and not left to the
    // fixture.
    c.photos[0].path = "/photos/a.jpg";
    c.photos[1].path = "/photos/b.jpg";
    c.photos[3].needsReview = true;
    return c;
}

QStringList idsOf(const QList<Photo> &photos)
{
    QStringList ids;
    for (const Photo &photo : photos)
        ids.append(photo.id);
    return ids;
}

TEST(PhotoActionRulesTest, MenuCommandsDropUnknownIdsAndDoNothingWithoutAKnownOne)
{
    const CatalogIndex index(catalog());
    // Nothing comes back for two different reasons: the first call has no known id left, while
    // `slideshow` and `selectAll` have no photo effect even for the known p1.
    EXPECT_FALSE(PhotoActionRules::menuEffect(KestrelaMenuAction::deletePhoto, {"gone"}, index, true));
    EXPECT_FALSE(PhotoActionRules::menuEffect(KestrelaMenuAction::slideshow, {"p1"}, index, true));
    EXPECT_FALSE(PhotoActionRules::menuEffect(KestrelaMenuAction::selectAll, {"p1"}, index, true));

    // The unknown id sits between two known ones, and p2 comes before p1, so the result shows both
    // that "gone" is dropped and that the caller's order wins over the catalog's p1, p2.
    const auto deletion =
        PhotoActionRules::menuEffect(KestrelaMenuAction::deletePhoto, {"p2", "gone", "p1"}, index, true);
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->kind, Kind::deletePhotos);
    EXPECT_EQ(idsOf(deletion->photos), (QStringList{"p2", "p1"}));
}

TEST(PhotoActionRulesTest, EachMenuCommandComesToItsEffect)
{
    const CatalogIndex index(catalog());
    // With the unknown id in front, a command for a single photo has to skip it: open and rename
    // must arrive at p2, the first known id, and not give up on "gone".
    const QStringList ids = {"gone", "p2", "p1"};
    // Columns left empty are expectations too: they are compared with the effect's fields, so a
    // command that fills in a field it should leave alone fails its row.
    const struct
    {
        KestrelaMenuAction action;
        bool photosSection;
        Kind kind;
        QStringList photos;
        QStringList effectIds;
        QString command;
        QStringList arguments;
        QString section;
    } cases[] = {
        {KestrelaMenuAction::copyPhoto, true, Kind::copyPhotos, {"p2", "p1"}, {}, {}, {}, {}},
        // Unknown ids go on to the album editor and to the backend as given.
        {KestrelaMenuAction::addToAlbum, true, Kind::addToAlbum, {}, ids, {}, {}, {}},
        {KestrelaMenuAction::openPhoto, true, Kind::openInline, {"p2"}, {}, {}, {}, {}},
        {KestrelaMenuAction::openPhoto, false, Kind::openSheet, {"p2"}, {}, {}, {}, {}},
        {KestrelaMenuAction::renamePhoto, true, Kind::rename, {"p2"}, {}, {}, {}, {}},
        {KestrelaMenuAction::rotateClockwise,
         true,
         Kind::photoCommand,
         {},
         ids,
         "photo-rotate",
         {"clockwise"},
         {}},
        {KestrelaMenuAction::rotateCounterclockwise,
         true,
         Kind::photoCommand,
         {},
         ids,
         "photo-rotate",
         {"counterclockwise"},
         {}},
        {KestrelaMenuAction::editDate, true, Kind::batchMetadata, {"p2", "p1"}, {}, {}, {}, "date"},
        {KestrelaMenuAction::editLocation, true, Kind::batchMetadata, {"p2", "p1"}, {}, {}, {}, "location"},
        {KestrelaMenuAction::editText, true, Kind::batchMetadata, {"p2", "p1"}, {}, {}, {}, "text"},
        {KestrelaMenuAction::editMetadata, true, Kind::batchMetadata, {"p2", "p1"}, {}, {}, {}, ""},
    };
    for (const auto &c : cases) {
        const auto effect = PhotoActionRules::menuEffect(c.action, ids, index, c.photosSection);
        // The fatal check has to come before the dereferences below. It also ends the whole test,
        // so the rows after a missing effect are not run.
        ASSERT_TRUE(effect) << rawValue(c.action).toStdString();
        EXPECT_EQ(effect->kind, c.kind) << rawValue(c.action).toStdString();
        EXPECT_EQ(idsOf(effect->photos), c.photos) << rawValue(c.action).toStdString();
        EXPECT_EQ(effect->ids, c.effectIds) << rawValue(c.action).toStdString();
        EXPECT_EQ(effect->command, c.command);
        EXPECT_EQ(effect->arguments, c.arguments);
        EXPECT_EQ(effect->section, c.section);
    }
}

TEST(PhotoActionRulesTest, MenuRevealHandsEveryPathOverTogether)
{
    const CatalogIndex index(catalog());
    // The menu's reveal yields one effect carrying paths, in the order of the ids, where the
    // context menu's reveal carries a photo instead.
    const auto effect =
        PhotoActionRules::menuEffect(KestrelaMenuAction::revealPhoto, {"p1", "p2"}, index, true);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->kind, Kind::revealFiles);
    EXPECT_EQ(effect->paths, (QStringList{"/photos/a.jpg", "/photos/b.jpg"}));
}

TEST(PhotoActionRulesTest, ContextMenuTextsAndEnablement)
{
    const CatalogIndex index(catalog());
    const Catalog c = catalog();
    // `photo` is a position in `c.photos`, not an id: `menu(2, {})` asks for the menu of p3 with
    // nothing checked.
    const auto menu = [&](int photo, QSet<QString> checked, bool busy = false, bool recycling = false) {
        return PhotoActionRules::contextMenu(c.photos[photo], checked, index, busy, recycling);
    };

    const QList<PhotoContextMenuEntry> plain = menu(0, {});
    // Entries are read by position from here on, so a wrong count must stop the test before an
    // index runs past the end.
    ASSERT_EQ(plain.size(), 5);
    EXPECT_EQ(plain[0].text, "Добавить в альбом…");
    EXPECT_EQ(plain[1].text, "Открыть фотографию");
    EXPECT_EQ(plain[2].text, "Переименовать файл…");
    EXPECT_EQ(plain[3].text, "Показать в файловом менеджере");
    EXPECT_EQ(plain[4].text, "Удалить фотографию…");
    EXPECT_TRUE(plain[4].destructive && plain[4].dividerBefore);
    for (const auto &entry : plain)
        EXPECT_TRUE(entry.enabled) << entry.text.toStdString();

    // The plural text needs two things at once: more than one checked photo, and the clicked card
    // among them. The two lines after this one each take away one of the conditions.
    EXPECT_EQ(menu(0, {"p1", "p2"})[0].text, "Добавить выделенные в альбом…");
    EXPECT_EQ(menu(0, {"p1"})[0].text, "Добавить в альбом…");       // only one checked
    EXPECT_EQ(menu(0, {"p2", "p4"})[0].text, "Добавить в альбом…"); // this card unchecked

    // Rename needs an online, known folder and a file not under review; delete does not.
    const struct
    {
        int photo;
        bool busy;
        bool recycling;
        bool rename;
        bool remove;
    } cases[] = {
        {2, false, false, false, true}, // folder offline
        {3, false, false, false, true}, // needs review
        {0, true, false, false, false},
        {0, false, true, true, false},
    };
    // Positions 2 and 4 are the rename and delete entries. Busy turns both off for p1, whereas
    // recycling turns off deletion alone and leaves rename enabled.
    for (const auto &e : cases) {
        const auto entries = menu(e.photo, {}, e.busy, e.recycling);
        EXPECT_EQ(entries[2].enabled, e.rename) << e.photo << e.busy << e.recycling;
        EXPECT_EQ(entries[4].enabled, e.remove) << e.photo << e.busy << e.recycling;
    }

    // No root in the index has the id "nowhere", so the lookup of the folder finds nothing, and
    // that must disable rename just as an offline folder does.
    Photo orphan = fixture::photo("p9", "x.jpg", {}, "nowhere");
    EXPECT_FALSE(PhotoActionRules::contextMenu(orphan, {}, index, false, false)[2].enabled);
}

TEST(PhotoActionRulesTest, ContextActionsTakeTheCheckedPhotosInDisplayOrderOnlyFromACheckedCard)
{
    const Catalog c = catalog();
    // The display order p4, p2, p1, p3 differs from the catalog's on purpose. A `QSet` has no
    // order of its own, so the expected p4, p1 can only come from walking this list.
    const QList<Photo> shown = {c.photos[3], c.photos[1], c.photos[0], c.photos[2]};
    const QSet<QString> checked = {"p1", "p4"};

    const auto onChecked =
        PhotoActionRules::contextEffect(PhotoContextItem::deletePhoto, c.photos[0], shown, checked);
    EXPECT_EQ(idsOf(onChecked.photos), (QStringList{"p4", "p1"}));
    const auto album =
        PhotoActionRules::contextEffect(PhotoContextItem::addToAlbum, c.photos[0], shown, checked);
    EXPECT_EQ(album.ids, (QStringList{"p4", "p1"}));

    // p2 is not checked, so the checked p1 and p4 are left out and the action takes the clicked
    // card alone.
    const auto onOther =
        PhotoActionRules::contextEffect(PhotoContextItem::deletePhoto, c.photos[1], shown, checked);
    EXPECT_EQ(idsOf(onOther.photos), (QStringList{"p2"}));
    EXPECT_EQ(PhotoActionRules::contextEffect(PhotoContextItem::addToAlbum, c.photos[1], shown, checked).ids,
              (QStringList{"p2"}));

    // Reveal stays with the clicked photo even though p1 is checked together with p4; the checked
    // set widens deletion and adding to an album, not this.
    const auto reveal =
        PhotoActionRules::contextEffect(PhotoContextItem::reveal, c.photos[0], shown, checked);
    EXPECT_EQ(reveal.kind, Kind::revealPhoto);
    EXPECT_EQ(idsOf(reveal.photos), (QStringList{"p1"}));
    EXPECT_EQ(PhotoActionRules::contextEffect(PhotoContextItem::open, c.photos[0], shown, checked).kind,
              Kind::openInline);
    EXPECT_EQ(PhotoActionRules::contextEffect(PhotoContextItem::rename, c.photos[0], shown, checked).kind,
              Kind::rename);
}

} // namespace
