/*
 * Sends menu actions through the dispatcher and checks where each one ends: in the view state, in
 * the calls recorded by the fixture, or in the slideshow. Section and sheet commands change the
 * view directly. Photo commands run at once on the menu's photos, unless the viewer sheet is open;
 * then the command is parked, the sheet closes, and the command runs when the dismissal is
 * reported. Each test starts with the sample catalog and a built window.
 */
#include "support/MainWindowFixture.h"

namespace {

class DispatchTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        window();
    }
    void dispatch(KestrelaMenuAction action) { window().dispatcher().dispatch(action); }
};

TEST_F(DispatchTest, PhotosClearsFolderAlbumPlaceAndSearchButKeepsPeopleAndYear)
{
    {
        // Sets in one mutation both what the command must clear and what it must keep, so a single
        // dispatch shows the difference between the two groups.
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setSelectedRoot(QStringLiteral("r1"));
        view().setSelectedAlbum(QStringLiteral("a1"));
        view().setPlaceFilter(PlacePhotoFilter{{QStringLiteral("p1")}, QStringLiteral("Рим")});
        view().setSearch(QStringLiteral("море"));
        view().setJointPeople({QStringLiteral("h1")});
        view().setSelectedYear(QStringLiteral("2020"));
    }
    dispatch(KestrelaMenuAction::photos);
    EXPECT_EQ(view().tab(), ContentView::photosTab);
    EXPECT_FALSE(view().selectedRoot() || view().selectedAlbum() || view().placeFilter());
    EXPECT_EQ(view().search(), QString());
    EXPECT_EQ(view().jointPeople(), QSet<QString>{QStringLiteral("h1")});
    EXPECT_EQ(view().selectedYear(), QStringLiteral("2020"));
}

TEST_F(DispatchTest, PeopleShowsTheListWithNoPersonOrAlbum)
{
    {
        // The mode starts as ignored and a person is chosen, so the plain list can only come from
        // the command resetting both.
        ContentView::Change change(view());
        view().setSelectedPerson(QStringLiteral("h1"));
        view().setSelectedPeopleAlbum(QStringLiteral("pa1"));
        view().setPeopleMode(ContentView::ignoredMode);
        view().setSearch(QStringLiteral("Ан"));
    }
    dispatch(KestrelaMenuAction::people);
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().peopleMode(), ContentView::allMode);
    EXPECT_FALSE(view().selectedPerson() || view().selectedPeopleAlbum());
    EXPECT_EQ(view().search(), QString());
}

TEST_F(DispatchTest, SheetAndWindowCommands)
{
    // This command toggles, so two dispatches lead back to the starting state; the sheet commands
    // below switch their flag on.
    dispatch(KestrelaMenuAction::inspector);
    EXPECT_FALSE(view().showInspector());
    dispatch(KestrelaMenuAction::inspector);
    EXPECT_TRUE(view().showInspector());
    dispatch(KestrelaMenuAction::duplicates);
    EXPECT_TRUE(view().showDuplicates());
    dispatch(KestrelaMenuAction::links);
    EXPECT_TRUE(view().showMissingFiles());
    dispatch(KestrelaMenuAction::storage);
    EXPECT_TRUE(view().showStorage());
    dispatch(KestrelaMenuAction::settings);
    // Settings and text indexing are seen through the fixture's counters, as there is no view flag
    // to read for them here.
    EXPECT_EQ(recorded.openSettings, 1);
    dispatch(KestrelaMenuAction::indexPhotoText);
    EXPECT_EQ(recorded.indexPhotoText, 1);
}

TEST_F(DispatchTest, SelectAllOnlyInPhotosWithoutInlineViewer)
{
    // An open inline viewer blocks selecting all, although the photos section is the current one.
    view().setInlinePreview(PhotoSelection{store().data().photos.first()});
    dispatch(KestrelaMenuAction::selectAll);
    EXPECT_TRUE(view().checkedPhotos().isEmpty());

    view().setInlinePreview(std::nullopt);
    dispatch(KestrelaMenuAction::selectAll);
    EXPECT_EQ(view().checkedPhotos().size(), 3);
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p1")) << "the first shown photo becomes current";
    EXPECT_EQ(view().selectionAnchor(), QStringLiteral("p1"));

    // Emptied first, so that an empty set after the dispatch shows that the people section blocked
    // the command.
    view().setCheckedPhotos({});
    view().setTab(ContentView::peopleTab);
    dispatch(KestrelaMenuAction::selectAll);
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
}

TEST_F(DispatchTest, RestoreAsksForOneFolderAndOnlyAChosenOneOpensTheAlert)
{
    // No folder has been chosen in the fixture yet: the panel is asked for once, but restorePath
    // stays empty.
    dispatch(KestrelaMenuAction::restore);
    EXPECT_EQ(recorded.folderPanels,
              QStringList{QStringLiteral("Выбери папку резервной копии базы / Открыть")});
    EXPECT_FALSE(view().restorePath());

    recorded.chosenFolder = QStringLiteral("/backups/2024");
    dispatch(KestrelaMenuAction::restore);
    EXPECT_EQ(view().restorePath(), QStringLiteral("/backups/2024"));
    EXPECT_TRUE(sentCommands().isEmpty()) << "choosing a folder starts nothing";
}

TEST_F(DispatchTest, SlideshowShowsTheSectionsPhotosWithItsTitle)
{
    view().setTab(ContentView::peopleTab);
    dispatch(KestrelaMenuAction::slideshow);
    EXPECT_TRUE(slideshow->shownTitle.isEmpty()) << "no person opened: nothing to show";

    view().setSelectedPerson(QStringLiteral("h1"));
    dispatch(KestrelaMenuAction::slideshow);
    // h1 also has the face f2 on p2, but that one still waits for confirmation, so the show holds
    // p1 alone.
    EXPECT_EQ(slideshow->shownPhotos, QList<QString>{QStringLiteral("p1")}) << "confirmed faces only";
    EXPECT_EQ(slideshow->shownTitle, QStringLiteral("Анна"));

    // Returns to the photos section, so that the album chosen next decides which photos are shown.
    dispatch(KestrelaMenuAction::photos);
    view().setSelectedAlbum(QStringLiteral("a1"));
    view().setSelectedPhotoID(QStringLiteral("p2"));
    dispatch(KestrelaMenuAction::slideshow);
    EXPECT_EQ(slideshow->shownPhotos, (QList<QString>{QStringLiteral("p1"), QStringLiteral("p2")}));
    // The show starts at the current photo p2 and not at the first of the list.
    EXPECT_EQ(slideshow->shownStart, QStringLiteral("p2"));
    EXPECT_EQ(slideshow->shownTitle, QStringLiteral("Лето"));
}

TEST_F(DispatchTest, PhotoCommandRunsAtOnceWhileTheViewerIsClosed)
{
    view().setCheckedPhotos({QStringLiteral("p2")});
    for (const KestrelaMenuAction action : allKestrelaMenuActions()) {
        if (!MenuActionDispatcher::isPhotoCommand(action))
            continue;
        // Cleared for each action, so that a size of 1 means this dispatch ran exactly one
        // command.
        recorded.photoActions.clear();
        dispatch(action);
        ASSERT_EQ(recorded.photoActions.size(), 1) << rawValue(action).toStdString();
        EXPECT_EQ(recorded.photoActions.first().first, action);
        EXPECT_EQ(recorded.photoActions.first().second, QStringList{QStringLiteral("p2")});
    }
    // Guards the loop above: if the predicate refused every action, the loop would pass without
    // checking one.
    EXPECT_EQ(MenuActionDispatcher::isPhotoCommand(KestrelaMenuAction::copyPhoto), true);
    EXPECT_EQ(MenuActionDispatcher::isPhotoCommand(KestrelaMenuAction::restore), false);
}

TEST_F(DispatchTest, PhotoCommandWaitsForTheViewerSheetAndUsesItsPhoto)
{
    view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
    view().setPreview(PhotoSelection{store().data().photos[2]});
    store().setMenuPhotoIDs({QStringLiteral("p3")}); // the viewer keeps its photo in the menu

    dispatch(KestrelaMenuAction::rotateClockwise);
    EXPECT_TRUE(recorded.photoActions.isEmpty());
    EXPECT_FALSE(view().preview()) << "the sheet closes";
    // The command is parked here until the sheet's dismissal is reported; closing the sheet alone
    // has run nothing.
    ASSERT_TRUE(view().pendingPhotoAction());

    // The test reports the dismissal itself. The menu goes back to the checked p1 and p2, yet the
    // command runs on p3, so its photo has to be remembered from the dispatch and not read from
    // the menu afterwards.
    window().reactions().previewDismissed();
    EXPECT_EQ(store().menuPhotoIDs(), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    ASSERT_EQ(recorded.photoActions.size(), 1);
    EXPECT_EQ(recorded.photoActions.first().first, KestrelaMenuAction::rotateClockwise);
    EXPECT_EQ(recorded.photoActions.first().second, QStringList{QStringLiteral("p3")});
    // Emptied once the command has run, which is what keeps a second dismissal from repeating the
    // rotation.
    EXPECT_FALSE(view().pendingPhotoAction());

    window().reactions().previewDismissed(); // a later dismissal has nothing to run
    EXPECT_EQ(recorded.photoActions.size(), 1);
}

} // namespace
