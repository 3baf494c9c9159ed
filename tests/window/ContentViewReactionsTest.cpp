/*
 * Checks what a window does by itself after its view state or the catalog changes. Each test
 * starts from the sample catalog with the window already built, sets values on the view or the
 * store, and reads the consequences back: cleared selections, closed viewers, the name field, the
 * photos offered to the menu and the commands sent to the backend. Setters grouped in one
 * ContentView::Change are announced as one mutation when the scope ends. Inspector reads are
 * delayed tasks, so the tests that look at their commands first wait until the task is no longer
 * active.
 */
#include "support/MainWindowFixture.h"

namespace {

class ReactionsTest : public MainWindowFixture
{
protected:
    // The catalog is set before window() is called, so it belongs to the starting state and is not
    // a change to react to.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        window();
    }
};

TEST_F(ReactionsTest, InitialValuesRunNoReaction)
{
    // A fresh window over a loaded catalog reacts to nothing until something changes.
    store().setMenuPhotoIDs({QStringLiteral("sentinel")});
    // A reaction that recomputed the menu photos would overwrite the sentinel, so its survival
    // shows that neither settling nor setting equal data ran one.
    window().reactions().settle();
    store().setData(store().data());
    EXPECT_EQ(store().menuPhotoIDs(), QStringList{QStringLiteral("sentinel")});
    EXPECT_FALSE(view().shares().inspectorReadTask.isActive());
}

TEST_F(ReactionsTest, ChoosingAPersonInPeopleHidesInspectorAndResetsTheNameField)
{
    view().setTab(ContentView::peopleTab);
    {
        // Everything is filled in as one mutation, so the clearing checked below comes from
        // choosing the person and not from a step in between.
        ContentView::Change change(view());
        view().setSelectedPhotoID(QStringLiteral("p1"));
        view().setExcludedFaceIDs({QStringLiteral("f1")});
        view().setName(QStringLiteral("набранное"));
        view().setInlinePreview(PhotoSelection{store().data().photos.first()});
    }
    // In the people section this clears the photo, the preview and the excluded faces, and
    // replaces the typed text with the name from the catalog.
    view().setSelectedPerson(QStringLiteral("h1"));
    EXPECT_FALSE(view().showInspector());
    EXPECT_FALSE(view().selectedPhotoID());
    EXPECT_FALSE(view().inlinePreview());
    EXPECT_EQ(view().name(), QStringLiteral("Анна"));
    EXPECT_TRUE(view().excludedFaceIDs().isEmpty());

    // Back to the list: the inspector stays hidden, the name field empties.
    view().setShowInspector(false);
    view().setSelectedPerson(std::nullopt);
    EXPECT_FALSE(view().showInspector());
    EXPECT_EQ(view().name(), QString());
}

TEST_F(ReactionsTest, ChoosingAPersonInPhotosKeepsInspectorAndPhoto)
{
    // The tab is still the photos section the view starts on, where the same choice fills the name
    // field but leaves the inspector and the photo alone.
    view().setSelectedPhotoID(QStringLiteral("p1"));
    view().setSelectedPerson(QStringLiteral("h2"));
    EXPECT_TRUE(view().showInspector());
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p1"));
    EXPECT_EQ(view().name(), QStringLiteral("Борис"));
}

TEST_F(ReactionsTest, RenameFromTheBackendReplacesTheTypedName)
{
    view().setSelectedPerson(QStringLiteral("h1"));
    view().setName(QStringLiteral("Аня?"));
    // The catalog is copied, edited and set again. A new name for the chosen person wins over text
    // that was typed but not confirmed.
    Catalog renamed = store().data();
    renamed.people[0].name = QStringLiteral("Анна Петровна");
    store().setData(renamed);
    EXPECT_EQ(view().name(), QStringLiteral("Анна Петровна"));

    // The person disappears from the catalog: the field empties.
    Catalog gone = store().data();
    gone.people.removeFirst();
    store().setData(gone);
    EXPECT_EQ(view().name(), QString());
}

TEST_F(ReactionsTest, PhotosSectionResetsPeopleModeAndPeopleClosesInlinePreview)
{
    view().setInlinePreview(PhotoSelection{store().data().photos.first()});
    {
        // Entering the people section closes the preview. The unnamed mode set along with it must
        // not outlast the section, so returning to photos puts the mode back to all.
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setPeopleMode(ContentView::unnamedMode);
    }
    EXPECT_FALSE(view().inlinePreview());
    view().setTab(ContentView::photosTab);
    EXPECT_EQ(view().peopleMode(), ContentView::allMode);
}

TEST_F(ReactionsTest, IgnoredModeEnteredOrLeftClosesInlinePreview)
{
    struct Case
    {
        const char *from;
        const char *to;
        bool closes;
    };
    // Only a step into or out of the ignored mode closes the preview; going from all to
    // suggestions crosses no such border and keeps it.
    for (const Case &c : {Case{"all", "ignored", true}, Case{"ignored", "unnamed", true},
                          Case{"all", "suggestions", false}}) {
        {
            ContentView::Change change(view());
            view().setPeopleMode(QString::fromUtf8(c.from));
        }
        // Opened after the starting mode is in place, because reaching that mode can itself be a
        // step that closes the preview.
        view().setInlinePreview(PhotoSelection{store().data().photos.first()});
        view().setPeopleMode(QString::fromUtf8(c.to));
        EXPECT_EQ(!view().inlinePreview().has_value(), c.closes) << c.from << " → " << c.to;
        view().setInlinePreview(std::nullopt);
    }
}

TEST_F(ReactionsTest, NarrowingTheShownPhotosPrunesSelection)
{
    {
        ContentView::Change change(view());
        view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p3")});
        view().setSelectionAnchor(QStringLiteral("p3"));
        view().setSelectedPhotoID(QStringLiteral("p3"));
    }
    // The album lacks p3, so p3 falls out of the checks, the anchor and the current photo: {p1,
    // p3} becomes {p1}, and the menu follows.
    view().setSelectedAlbum(QStringLiteral("a1")); // p1 and p2 only
    EXPECT_EQ(view().checkedPhotos(), QSet<QString>{QStringLiteral("p1")});
    EXPECT_FALSE(view().selectionAnchor());
    EXPECT_FALSE(view().selectedPhotoID());
    EXPECT_EQ(store().menuPhotoIDs(), QStringList{QStringLiteral("p1")});
}

TEST_F(ReactionsTest, CatalogChangesUncheckGonePhotosAndDropGoneFolder)
{
    {
        ContentView::Change change(view());
        view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
        view().setSelectedRoot(QStringLiteral("r1"));
    }
    Catalog next = store().data();
    // Index 1 is p2, so its check goes, while r1 stays chosen because the folder is still in the
    // catalog.
    next.photos.removeAt(1);
    store().setData(next);
    EXPECT_EQ(view().checkedPhotos(), QSet<QString>{QStringLiteral("p1")});
    EXPECT_EQ(view().selectedRoot(), QStringLiteral("r1"));

    // With no folder left, the chosen id points at nothing and is dropped.
    next.roots.clear();
    store().setData(next);
    EXPECT_FALSE(view().selectedRoot());
}

// A photo moved to the Trash (gone from the next catalog) is no longer shown by the viewer, whichever
// page opened it: a person's page, the photo sheet over it, or the photos' grid. A catalog that keeps
// the photo keeps the viewer.
TEST_F(ReactionsTest, TheViewerClosesWhenItsPhotoLeavesTheCatalogFromAnyPage)
{
    // Each case brings its own way to open a viewer and its own test of whether it is shown,
    // because the inline viewer and the sheet are separate values of the view.
    struct Case
    {
        const char *name;
        std::function<void(MainWindowController &)> open;
        std::function<bool(const ContentView &)> viewerShown;
    };
    const auto inlineShown = [](const ContentView &view) { return view.inlinePreview().has_value(); };
    // Looks the face up in the store's current catalog and returns a copy, or an empty Face when
    // the id is unknown. It runs when a case opens its viewer, after the catalog has been reset.
    const auto face = [this](const char *id) {
        for (const Face &face : store().data().faces)
            if (face.id == QString::fromLatin1(id))
                return face;
        return Face{};
    };
    // The person is chosen before the photo is opened, since choosing one in this section closes
    // the inline preview.
    const auto openPerson = [](MainWindowController &window) {
        ContentView::Change change(window.view());
        window.view().setTab(ContentView::peopleTab);
        window.view().setSelectedPerson(QStringLiteral("h1"));
    };
    const Case cases[] = {
        {"a person's page",
         [&](MainWindowController &window) {
             openPerson(window);
             window.people().openPersonPhoto(face("f2"));
         },
         inlineShown},
        {"the photo sheet over a person's page",
         [&](MainWindowController &window) {
             openPerson(window);
             window.people().openFace(face("f2"));
         },
         [](const ContentView &view) { return view.preview().has_value(); }},
        {"all photos",
         [&](MainWindowController &window) { window.photos().openInlinePreview(store().data().photos[1]); },
         inlineShown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before this one removed p2, so the catalog and both viewers are put back first.
        store().setData(sampleCatalog());
        {
            ContentView::Change change(view());
            view().setInlinePreview(std::nullopt);
            view().setPreview(std::nullopt);
            view().setTab(ContentView::photosTab);
        }
        view().setSelectedPhotoID(std::nullopt);
        c.open(window());
        ASSERT_TRUE(c.viewerShown(view()));
        // The edits below go by index, so this pins index 1 to p2.
        ASSERT_EQ(store().data().photos[1].id, "p2");
        Catalog renamed = store().data();
        // The photo's value changes but its id does not: the viewer has to recognise its photo by
        // id and not by comparing whole photos.
        renamed.photos[1].rel = QStringLiteral("b2.jpg");
        store().setData(renamed);
        EXPECT_TRUE(c.viewerShown(view())) << "the photo is still there";
        Catalog trashed = store().data();
        trashed.photos.removeAt(1);
        // The faces of p2 go with it, so the catalog keeps no face whose photo is absent.
        trashed.faces.removeIf([](const Face &face) { return face.photo == QStringLiteral("p2"); });
        store().setData(trashed);
        EXPECT_FALSE(c.viewerShown(view()));
        // No selection and another photo are both accepted here; only p2 itself would be wrong.
        EXPECT_NE(view().selectedPhotoID(), std::optional<QString>(QStringLiteral("p2")));
    }
}

TEST_F(ReactionsTest, MenuPhotosFollowSelectionSectionAndInlineViewer)
{
    view().setSelectedPhotoID(QStringLiteral("p2"));
    EXPECT_EQ(store().menuPhotoIDs(), QStringList{QStringLiteral("p2")});
    // Checked photos win over the current photo p2. A QSet has no order of its own, so p1 before
    // p3 has to come from the shown photos.
    view().setCheckedPhotos({QStringLiteral("p3"), QStringLiteral("p1")});
    EXPECT_EQ(store().menuPhotoIDs(), (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}))
        << "display order";
    view().setTab(ContentView::peopleTab);
    EXPECT_TRUE(store().menuPhotoIDs().isEmpty());
}

TEST_F(ReactionsTest, SelectedPhotoAsksForTheInspectorsMetadataOnce)
{
    backend.script(QStringLiteral("metadata-preview"), {QStringLiteral("print {\"status\":\"ok\"}")});
    // The read is a waiting task and not a direct call, so quick steps from photo to photo cost
    // one command: p1 is dropped and only p2 is sent.
    view().setSelectedPhotoID(QStringLiteral("p1"));
    view().setSelectedPhotoID(QStringLiteral("p2")); // replaces the waiting request
    ASSERT_TRUE(waitUntil([&] { return !view().shares().inspectorReadTask.isActive(); }));
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{QStringLiteral("metadata-preview"), QStringLiteral("p2")}}));
}

// The inspector reads only while it is shown, and only a photo it can read; what it cannot read
// leaves no metadata of another photo on show.
TEST_F(ReactionsTest, InspectorReadsOnlyWhatItShows)
{
    using namespace fixture;
    // Two kinds of unreadable photo: p4 lies in an offline folder, and p5 names a folder that the
    // catalog does not have.
    Catalog catalog = sampleCatalog();
    catalog.roots.append(Root{.id = text("r2"), .path = text("/media/Диск"), .online = false});
    catalog.photos.append(photo("p4", "d.jpg", std::nullopt, "r2"));
    catalog.photos.append(photo("p5", "e.jpg", std::nullopt, "gone"));
    store().setData(catalog);
    backend.script(QStringLiteral("metadata-preview"), {QStringLiteral("print {\"status\":\"ok\"}")});
    // Even a default FileMetadata makes the store's metadata present, so the loop below can tell
    // clearing from never having been set.
    const FileMetadata shown{};

    // Hidden: a click reads nothing.
    view().setShowInspector(false);
    view().setSelectedPhotoID(QStringLiteral("p1"));
    EXPECT_FALSE(view().shares().inspectorReadTask.isActive());
    // Hiding it cancels the read still waiting.
    view().setShowInspector(true);
    // Showing the inspector is enough to start the read for p1, which was selected while it was
    // hidden.
    EXPECT_TRUE(view().shares().inspectorReadTask.isActive());
    view().setShowInspector(false);
    EXPECT_FALSE(view().shares().inspectorReadTask.isActive());

    // Offline and unknown folders clear what was shown at once.
    view().setShowInspector(true);
    for (const char *id : {"p4", "p5"}) {
        SCOPED_TRACE(id);
        store().setMetadata(shown);
        view().setSelectedPhotoID(QString::fromLatin1(id));
        EXPECT_FALSE(store().metadata());
        EXPECT_FALSE(view().shares().inspectorReadTask.isActive());
    }
    // The one read that started, for p1, was cancelled while it waited, so no command has been
    // sent so far.
    EXPECT_TRUE(sentCommands().isEmpty());
    EXPECT_FALSE(store().busy());

    // A readable photo after the refused ones is read as usual, which shows that the refusals
    // leave nothing blocked.
    view().setSelectedPhotoID(QStringLiteral("p2"));
    ASSERT_TRUE(waitUntil([&] { return !view().shares().inspectorReadTask.isActive(); }));
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{QStringLiteral("metadata-preview"), QStringLiteral("p2")}}));
}

// The drive of the shown photo unplugged: its reading goes (nothing of the file can be edited or read
// again until it is back); plugged in again, the photo is read again.
TEST_F(ReactionsTest, TheShownPhotosDriveGoingAwayAndComingBackFollowsTheInspector)
{
    backend.script(QStringLiteral("metadata-preview"), {QStringLiteral("print {\"status\":\"ok\"}")});
    view().setSelectedPhotoID(QStringLiteral("p2"));
    // Waits for the process as well as the task, so that nothing of the first command is still
    // running when the metadata is set by hand.
    ASSERT_TRUE(
        waitUntil([&] { return !view().shares().inspectorReadTask.isActive() && !store().process(); }));
    // The scripted answer carries only a status, so a reading for p2 is put in here to have
    // something to lose.
    store().setMetadata(FileMetadata{.photoID = QStringLiteral("p2")});
    const auto setFoldersOnline = [&](bool online) {
        Catalog catalog = store().data();
        for (Root &root : catalog.roots)
            root.online = online;
        store().setData(catalog);
    };

    setFoldersOnline(false);
    EXPECT_FALSE(store().metadata());
    EXPECT_FALSE(view().shares().inspectorReadTask.isActive());
    // The selection was not touched in between, so the second identical command comes from the
    // folder's return alone.
    setFoldersOnline(true);
    ASSERT_TRUE(waitUntil([&] { return !view().shares().inspectorReadTask.isActive(); }));
    EXPECT_EQ(sentCommands(),
              (QList<QStringList>{{QStringLiteral("metadata-preview"), QStringLiteral("p2")},
                                  {QStringLiteral("metadata-preview"), QStringLiteral("p2")}}));
}

TEST_F(ReactionsTest, FirstAppearanceStartsTheStoreOnceAndActivationRechecksFolders)
{
    backend.script(QStringLiteral("list"), {catalogLine(QStringLiteral("Готово"))});
    // The second appearance adds no second "list", and becoming active adds no command here
    // either.
    window().reactions().appear();
    window().reactions().appear();
    window().reactions().applicationBecameActive();
    EXPECT_TRUE(store().started());
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{QStringLiteral("list")}}));
    EXPECT_FALSE(store().startupCheckPending()) << "check at launch is off in these preferences";
}

TEST_F(ReactionsTest, AutomaticSyncWaitsWhileRenameOrMergeSheetIsOpen)
{
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("print {\"status\":\"Проверено\"}")});
    view().setRenamePhoto(store().data().photos.first());
    EXPECT_TRUE(store().automaticSyncPaused());
    view().setShowMergePeople(true);
    // The request is kept and not dropped: no process starts until both sheets are closed, and
    // then a single "sync-files" with "auto" goes out.
    store().requestFileSync(AutomaticSyncReason::missingPhoto);
    EXPECT_FALSE(store().process()) << "the request waits";

    view().setShowMergePeople(false);
    EXPECT_TRUE(store().automaticSyncPaused()) << "the rename sheet is still open";
    EXPECT_FALSE(store().process());

    view().setRenamePhoto(std::nullopt);
    EXPECT_FALSE(store().automaticSyncPaused());
    EXPECT_EQ(sentCommands(2), (QList<QStringList>{{QStringLiteral("sync-files"), QStringLiteral("auto")}}));
}

} // namespace
