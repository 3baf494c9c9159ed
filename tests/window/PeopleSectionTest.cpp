/*
 * Tests how the People section of a main window lists people, opens them and their faces, and
 * sends the answers about a group's faces. A test sets up the view through its setters, calls the
 * section, and then reads the view, the store or the commands the fixture collected. View and
 * store last for the whole test, so later steps start from what earlier ones left, and several
 * tests reset a value on purpose. Commands about faces name a JSON file in their last argument,
 * and the selection helper reads the ids back from it.
 */
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace fixture;

class PeopleSectionTest : public MainWindowFixture
{
protected:
    // The catalog goes into the store before window() is called, so the window returned there
    // already works on the enlarged data.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Catalog catalog = sampleCatalog();
        // Two more unnamed groups, a named person without faces and a people album of Борис.
        catalog.people += {person("h4", ""), person("h5", ""), person("h6", "Вера")};
        // h6 gets no face here, and the lists expected below leave it out even in the mode for all
        // people.
        catalog.faces += {face("f6", "p1", "h4", 0), face("f7", "p2", "h4", 0), face("f8", "p1", "h5", 0)};
        // Assigned, not appended like the lists above, so pa1 is the only people album and an id
        // such as "gone" matches none.
        catalog.peopleAlbums =
            QList<PeopleAlbum>{{.id = text("pa1"), .name = text("Друзья"), .people = texts({"h2"})}};
        store().setData(catalog);
        window();
    }
    PeopleSection &people() { return window().people(); }
    QList<QString> shownIDs() { return ids(people().shownPeople()); }
    // Search and album are written on every call, so leaving them out resets them instead of
    // keeping the last case's values. The Change object lives to the end of the function and so
    // spans all four setters.
    void set(const QString &mode, const char *search = "", std::optional<const char *> album = std::nullopt)
    {
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setPeopleMode(mode);
        view().setSearch(text(search));
        view().setSelectedPeopleAlbum(album ? std::optional(text(*album)) : std::nullopt);
    }
    // The ids in the selection file of a sent command's last argument.
    static QStringList selection(const QStringList &command)
    {
        // The argument is a path behind a one-character mark; mid(1) drops the mark, so "@/x/y"
        // opens /x/y.
        QFile file(command.last().mid(1));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList ids;
        for (const QJsonValue &id : QJsonDocument::fromJson(file.readAll()).array())
            ids.append(id.toString());
        return ids;
    }
};

// The album pa1 holds only h2 and narrows the list of all people to it, but the unnamed list keeps
// h3, h4 and h5. An unknown album id filters nothing. Search ignores case, so "АН" finds Анна, but
// does not trim: " ан" finds nobody. "без" finds the unnamed groups although their stored names
// are empty.
TEST_F(PeopleSectionTest, TheShownPeopleFollowModeAlbumProposalsAndSearch)
{
    struct Case
    {
        QString mode;
        const char *search;
        std::optional<const char *> album;
        QList<QString> shown;
    };
    const Case cases[] = {
        {ContentView::allMode, "", std::nullopt, texts({"h1", "h2"})},
        {ContentView::allMode, "", "pa1", texts({"h2"})},
        {ContentView::allMode, "", "gone", texts({"h1", "h2"})},
        {ContentView::unnamedMode, "", "pa1", texts({"h3", "h4", "h5"})},
        {ContentView::suggestionsMode, "", "pa1", texts({"h2"})},
        {ContentView::unnamedMode, "без", std::nullopt, texts({"h3", "h4", "h5"})},
        {ContentView::unnamedMode, "x", std::nullopt, {}},
        {ContentView::allMode, "АН", std::nullopt, texts({"h1"})},
        {ContentView::allMode, " ан", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        set(c.mode, c.search, c.album);
        EXPECT_EQ(shownIDs(), c.shown) << c.mode.toStdString() << " '" << c.search << "'";
    }
}

// The return position keeps the whole list in order, h3, h4, h5, and not only the opened id. That
// is how target() can step to h4 when h3 is no longer in the list it is given.
TEST_F(PeopleSectionTest, ReturningToTheUnnamedListLandsOnTheOpenedGroupOrItsNeighbour)
{
    set(ContentView::unnamedMode);
    people().openUnnamedPerson(text("h3"));
    EXPECT_EQ(view().selectedPerson(), text("h3"));
    EXPECT_EQ(view().peopleMode(), ContentView::unnamedMode);
    // An assertion that ends the test, because the next lines dereference the optional.
    ASSERT_TRUE(view().unnamedReturnPosition());
    // The group was named meanwhile: the list lands on the one after it.
    EXPECT_EQ(view().unnamedReturnPosition()->target(texts({"h4", "h5"})), text("h4"));
    // Opened from another list, the position stays.
    set(ContentView::allMode);
    people().openUnnamedPerson(text("h1"));
    EXPECT_EQ(view().unnamedReturnPosition()->orderedIDs, texts({"h3", "h4", "h5"}));
}

TEST_F(PeopleSectionTest, FacesOpenInlineInTheIgnoredListAndInTheViewerSheetElsewhere)
{
    set(ContentView::ignoredMode);
    people().openFace(face("f1", "p1", "h1", 1));
    ASSERT_TRUE(view().inlinePreview());
    EXPECT_EQ(view().inlinePreview()->faceID, text("f1"));
    EXPECT_EQ(view().selectedPhotoID(), text("p1"));
    EXPECT_EQ(store().menuPhotoIDs(), texts({"p1"}));
    // Each preview is cleared before the next step, so a later check cannot pass on one left open
    // earlier.
    view().setInlinePreview(std::nullopt);
    set(ContentView::allMode);
    people().openFace(face("f3", "p2", "h2", 1));
    ASSERT_TRUE(view().preview());
    EXPECT_EQ(view().preview()->photo.id, text("p2"));
    view().setPreview(std::nullopt);
    people().openFace(face("f9", "p9", "h2", 1));
    EXPECT_FALSE(view().preview());
    // A face card's thumbnail opens the photo inline without a face.
    people().openPersonPhoto(face("f3", "p2", "h2", 1));
    ASSERT_TRUE(view().inlinePreview());
    EXPECT_EQ(view().inlinePreview()->faceID, std::nullopt);
    // In the Photos section the face's photo opens inline as the only ticked photo and the anchor.
    view().setInlinePreview(std::nullopt);
    view().setTab(ContentView::photosTab);
    // p1 is ticked first to show that opening the face replaces the ticks: {p1} becomes {p2}, not
    // {p1, p2}.
    view().setCheckedPhotos({text("p1")});
    people().openFace(face("f3", "p2", "h2", 1));
    ASSERT_TRUE(view().inlinePreview());
    EXPECT_EQ(view().inlinePreview()->faceID, text("f3"));
    EXPECT_EQ(view().selectedPhotoID(), text("p2"));
    EXPECT_EQ(view().checkedPhotos(), QSet<QString>{text("p2")});
    EXPECT_EQ(view().selectionAnchor(), text("p2"));
}

// The spaces, quotes and @ in the name must reach the command unchanged. Of the ticks f2 and f3
// only f2 belongs to h1, so the fourth argument is ["f2"], while the selection file lists both
// faces of the group, f1 and f2. Afterwards the whole set is emptied, f3 included.
TEST_F(PeopleSectionTest, ConfirmingSendsTheNameAsTypedWithTheUntickedFacesAndClearsThem)
{
    people().goToPerson(text("h1"), false);
    {
        ContentView::Change change(view());
        view().setName(text(" Анна \"А\" @1 "));
        view().setExcludedFaceIDs({text("f2"), text("f3")}); // f3 is Борис's: not sent
    }
    people().confirmGroup(text("h1"));
    EXPECT_TRUE(view().excludedFaceIDs().isEmpty());
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(0, 4), (QStringList{"review", "h1", " Анна \"А\" @1 ", "[\"f2\"]"}));
    EXPECT_EQ(selection(sent[0]), texts({"f1", "f2"}));
}

// The two obstacles are tried one at a time: first a name of only white space with an idle store,
// then a good name with a busy one. Either alone must block sending and leave the tick on f2.
TEST_F(PeopleSectionTest, ConfirmingWithABlankNameOrABusyStoreSendsNothing)
{
    people().goToPerson(text("h1"), false);
    view().setExcludedFaceIDs({text("f2")});
    view().setName(text(" \n "));
    EXPECT_FALSE(people().canConfirmGroup());
    people().confirmGroup(text("h1"));
    view().setName(text("Анна"));
    store().setBusy(true);
    EXPECT_FALSE(people().canConfirmGroup());
    window().commands().confirmOpenedGroup(); // Return in the heading's field
    store().setBusy(false);
    EXPECT_TRUE(sentCommands().isEmpty());
    EXPECT_EQ(view().excludedFaceIDs(), (QSet<QString>{text("f2")}));
}

class UnwritableSelectionTest : public PeopleSectionTest
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // /dev/null is a device and not a folder, so nothing can be created beneath it, whatever
        // rights the test runs with.
        setup.selectionFolder = QStringLiteral("/dev/null/selections");
    }
};

// The ticks may be cleared only once the command has gone out. Here it cannot, so f2 stays
// unticked for another try and the store carries an error.
TEST_F(UnwritableSelectionTest, ConfirmingKeepsTheUntickedFacesWhenNothingCouldBeSent)
{
    people().goToPerson(text("h1"), false);
    view().setExcludedFaceIDs({text("f2")});
    view().setName(text("Анна"));
    people().confirmGroup(text("h1"));
    EXPECT_TRUE(store().error());
    EXPECT_EQ(view().excludedFaceIDs(), (QSet<QString>{text("f2")}));
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST_F(PeopleSectionTest, RejectingSendsOnlyTheFacesAwaitingAnAnswerAndKeepsOtherTicks)
{
    people().goToPerson(text("h1"), false);
    view().setExcludedFaceIDs({text("f1"), text("f2")});
    people().rejectPending(text("h1"));
    EXPECT_EQ(view().excludedFaceIDs(), (QSet<QString>{text("f1")}));
    // The group is chosen by the argument, not by the opened person: h1 is still the one opened
    // above.
    people().rejectPending(text("h2")); // f5 is proposed for Борис
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].mid(0, 2), (QStringList{"reject-group-pending", "h1"}));
    EXPECT_EQ(selection(sent[0]), texts({"f2"}));
    EXPECT_EQ(selection(sent[1]), texts({"f5"}));
}

} // namespace
