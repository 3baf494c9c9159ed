/*
 * Tests the commands behind the window's buttons, menus, search field and report callbacks. A test
 * prepares the view or catalog, calls one command and checks the resulting view state, the
 * commands sent to the backend, or what the fixture recorded in place of the desktop: opened
 * addresses, chosen folders, opened settings. The first fixture uses a catalog of people with
 * clashing names, made for the search rules; the second uses the plain sample catalog. Failures to
 * open something are expected as an error text in the store.
 */
#include "support/MainWindowFixture.h"
#include "window/RevealFiles.h"

#include <QDir>

namespace {

class ControlsTest : public MainWindowFixture
{
protected:
    // The store is filled before window() is called, so the window works on this catalog from the
    // start.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(peopleCatalog());
        window();
    }
    // The names are picked to collide: "Анна" is a whole name and also part of "Анна Мария", and
    // "Ян" and "ян" differ only in case. People and faces are replaced rather than added to, and
    // each of the five people gets one face.
    static Catalog peopleCatalog()
    {
        using namespace fixture;
        Catalog catalog = sampleCatalog();
        catalog.people = {person("h1", "Анна"), person("h2", "Анна Мария"), person("h4", "Ян"),
                          person("h5", "ян"), person("h6", "")};
        catalog.faces = {face("f1", "p1", "h1", 1), face("f2", "p2", "h2", 1), face("f3", "p3", "h4", 1),
                         face("f4", "p1", "h5", 1), face("f5", "p2", "h6", 0)};
        return catalog;
    }
    WindowCommands &commands() { return window().commands(); }
};

// A name equal to the search, ignoring case, wins; otherwise a person opens only if a single name
// contains the text. "анна" is in two names but equals h1. "Ан" is in the same two and equals
// neither, so nobody opens. "ЯН" equals both h4 and h5, and h4, which comes first in the catalog,
// opens. Spaces count: "анна " occurs only in "Анна Мария", and " анна" in no name.
TEST_F(ControlsTest, SearchInPeopleOpensTheEqualOrTheOnlyMatch)
{
    struct Case
    {
        const char *search;
        std::optional<const char *> opened;
    };
    for (const Case &c : {Case{"анна", "h1"}, Case{"мария", "h2"}, Case{"Ан", std::nullopt}, Case{"ЯН", "h4"},
                          Case{"анна ", "h2"}, Case{" анна", std::nullopt}, Case{"", std::nullopt},
                          Case{"Зоя", std::nullopt}}) {
        {
            // The block ends the Change before the search is submitted, so the command sees the
            // finished state of this case and no person left open by the last one.
            ContentView::Change change(view());
            view().setTab(ContentView::peopleTab);
            view().setSelectedPerson(std::nullopt);
            view().setSearch(QString::fromUtf8(c.search));
        }
        commands().submitSearch();
        const auto expected = c.opened ? std::optional<QString>(QString::fromUtf8(*c.opened)) : std::nullopt;
        EXPECT_EQ(view().selectedPerson(), expected) << c.search;
        if (c.opened) {
            EXPECT_EQ(view().search(), QString()) << "opening a person clears the search";
            EXPECT_FALSE(view().showInspector());
            // Opening a person hides the inspector. It is shown again here, or the check in the
            // next matching case would pass without anything having happened.
            view().setShowInspector(true);
        } else {
            EXPECT_EQ(view().search(), QString::fromUtf8(c.search));
        }
    }
}

TEST_F(ControlsTest, SearchInPhotosSelectsTheFirstShownPhotoWithoutChecking)
{
    view().setSearch(QStringLiteral("b.jpg"));
    // Read after the search is set, so the steps counted below start with the submit itself.
    const qint64 token = view().gridFocusToken();
    commands().submitSearch();
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p2"));
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    // Selecting a photo moves the token by two. The later submit, with p2 already current, adds
    // just one, which makes three in all.
    EXPECT_EQ(view().gridFocusToken(), token + 2);

    // With a current photo Return only focuses the grid.
    view().setSearch(QString());
    commands().submitSearch();
    EXPECT_EQ(view().selectedPhotoID(), QStringLiteral("p2"));
    EXPECT_EQ(view().gridFocusToken(), token + 3);

    // Nothing shown: only the focus.
    view().setSelectedPhotoID(std::nullopt);
    view().setSearch(QStringLiteral("нет такого"));
    commands().submitSearch();
    EXPECT_FALSE(view().selectedPhotoID());
}

TEST_F(ControlsTest, SectionButtonsAndSearchClearing)
{
    // The two section buttons differ: Photos keeps the search text and People clears it, so the
    // same "ян" is followed through both.
    view().setSearch(QStringLiteral("ян"));
    commands().showPhotosSection();
    EXPECT_EQ(view().search(), QStringLiteral("ян")) << "the Photos button keeps the search";
    commands().showPeopleSection();
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().search(), QString());
    view().setSearch(QStringLiteral("x"));
    commands().clearSearch();
    EXPECT_EQ(view().search(), QString());
    // The inspector is shown at the start, so a single toggle hides it.
    commands().toggleInspector();
    EXPECT_FALSE(view().showInspector());
}

TEST_F(ControlsTest, GearMenuEntriesInOrder)
{
    QStringList titles;
    // A separator is an entry without a title and is written here as a dash. It takes up a place
    // in the list, index 2, which matters to code that picks entries by number.
    for (const GearMenuEntry &entry : commands().gearEntries())
        titles.append(entry.title.value_or(QStringLiteral("—")));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Настройки…"), QStringLiteral("Хранение и резервные копии…"),
                           QStringLiteral("—"), QStringLiteral("Синхронизировать с файловым менеджером"),
                           QStringLiteral("Связи с файлами…"), QStringLiteral("Убранные папки…"),
                           QStringLiteral("Создать резервную копию базы…"),
                           QStringLiteral("Восстановить из резервной копии базы…"),
                           QStringLiteral("Открыть папку каталога"), QStringLiteral("Справка")}));
}

// Entries are picked by position, counting the separator: 0 settings, 1 storage, 3 synchronising,
// 4 file links, 5 removed folders, 7 restoring. A change to the menu's order has to be carried
// over here as well.
TEST_F(ControlsTest, GearEntriesOpenSheetsAndSendCommands)
{
    const QList<GearMenuEntry> entries = commands().gearEntries();
    entries[0].action();
    EXPECT_EQ(recorded.openSettings, 1);
    entries[1].action();
    EXPECT_TRUE(view().showStorage());
    entries[4].action();
    EXPECT_TRUE(view().showMissingFiles());
    entries[5].action();
    EXPECT_TRUE(view().showArchivedRoots());
    // The answer of the folder chooser is laid down before the restore entry runs, and that path
    // must arrive in the view unchanged.
    recorded.chosenFolder = QStringLiteral("/backups/x");
    entries[7].action();
    EXPECT_EQ(view().restorePath(), QStringLiteral("/backups/x"));
    entries[3].action();
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{QStringLiteral("sync-files")}}));
}

TEST_F(ControlsTest, CatalogFolderOpensOnlyWhenItIsAnExistingFolder)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("catalog.sqlite")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Three paths that must not open: an empty one, one that does not exist, and a regular file.
    // The file shows that existing is not enough; the path has to be a folder.
    for (const QString &path : {QString(), folder.filePath(QStringLiteral("missing")), file.fileName()}) {
        // A copy of the current data goes back with only the path changed, so the rest of the
        // catalog stays the same.
        Catalog catalog = store().data();
        catalog.catalog = path;
        store().setData(catalog);
        commands().openCatalogFolder();
    }
    EXPECT_TRUE(recorded.openedUrls.isEmpty());

    Catalog catalog = store().data();
    catalog.catalog = folder.path();
    store().setData(catalog);
    commands().openCatalogFolder();
    EXPECT_EQ(recorded.openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    // Checked after the three refused paths as well as the opened one, so none of them may have
    // left an error behind.
    EXPECT_FALSE(store().error());

    // The desktop has nothing to open folders with: the window's alert says so and where the folder is.
    recorded.desktopOpens = false;
    commands().openCatalogFolder();
    ASSERT_TRUE(store().error());
    EXPECT_EQ(*store().error(), RevealFiles::catalogFolderRefusal(folder.path()));
    EXPECT_TRUE(store().error()->endsWith(folder.path() + u'.'));
}

// Showing a file where the desktop has no file manager and nothing to open its folder with says so in
// the window's alert; where the file manager or the folder's handler takes it, nothing is said.
TEST_F(ControlsTest, RevealingAFileWithNothingToShowItWithIsTold)
{
    bool fileManager = false;
    bool folderHandler = true;
    QList<QUrl> folders;
    // The first callback stands for the file manager and reports failure through failed; the
    // second opens a folder and returns whether that worked. Both capture the flags by reference,
    // so changing a flag later changes what the same reveal object meets.
    const auto reveal =
        RevealFiles::oneReportingTo(store(), FileManagerReveal(
                                                 [&](const QStringList &, std::function<void()> failed) {
                                                     // Called at once and not later, so the results can
                                                     // be checked right after reveal() returns.
                                                     if (!fileManager)
                                                         failed();
                                                 },
                                                 [&](const QUrl &folder) {
                                                     folders.append(folder);
                                                     return folderHandler;
                                                 }));
    reveal(QStringLiteral("/фото/лето/a.jpg"));
    // With the file manager failing, the folder that holds the file is opened instead:
    // /фото/лето/a.jpg leads to /фото/лето. This succeeds, so no error is set.
    EXPECT_EQ(folders, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/фото/лето"))});
    EXPECT_FALSE(store().error());

    // Now both ways fail, and only then is the user told. The message names the folder so that the
    // file can still be found by hand.
    folderHandler = false;
    reveal(QStringLiteral("/фото/лето/a.jpg"));
    ASSERT_TRUE(store().error());
    EXPECT_EQ(*store().error(), QStringLiteral("Не удалось показать файл: на компьютере не выбрана программа "
                                               "для папок. Файл находится в папке /фото/лето."));
}

TEST_F(ControlsTest, HelpOpensOnlyAnExistingPageAndSaysWhenTheDesktopCannot)
{
    QTemporaryDir folder;
    helpPage = folder.filePath(QStringLiteral("Начало работы.html"));
    // The path is set before the window is closed. The next commands() call asks for the window
    // again, by which time the new path is in place.
    closeWindow();
    commands().openHelp();
    EXPECT_TRUE(recorded.openedUrls.isEmpty());

    // An empty file is enough, since the command depends on the page existing and not on what it
    // contains.
    QFile page(helpPage);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    commands().openHelp();
    EXPECT_EQ(recorded.openedUrls, QList<QUrl>{QUrl::fromLocalFile(helpPage)});
    EXPECT_FALSE(store().error()) << "nothing was missing and nothing failed";

    // The desktop has no program for the page: the window's alert says so and where the page is.
    recorded.desktopOpens = false;
    commands().openHelp();
    // The second address is recorded although the desktop refuses it: the page exists, so the
    // attempt is made and the error follows from its result.
    EXPECT_EQ(recorded.openedUrls.size(), 2);
    ASSERT_TRUE(store().error());
    EXPECT_TRUE(store().error()->startsWith(QStringLiteral("Не удалось открыть справку")));
    EXPECT_TRUE(store().error()->endsWith(helpPage + u'.'));
}

TEST_F(ControlsTest, YearsButtonTurnsOnDateOrderButHidingKeepsIt)
{
    commands().toggleYears();
    EXPECT_TRUE(view().showYears());
    EXPECT_TRUE(view().photosByDate());
    EXPECT_TRUE(view().photosAscending());
    // Descending order and a chosen year differ from what switching the years on sets up, so
    // hiding them again would show up here if it reset either one.
    view().setPhotosAscending(false);
    view().setSelectedYear(QStringLiteral("2020"));
    commands().toggleYears();
    EXPECT_FALSE(view().showYears());
    EXPECT_FALSE(view().photosAscending());
    EXPECT_EQ(view().selectedYear(), QStringLiteral("2020"));
}

TEST_F(ControlsTest, AlbumButtonsActOnTheCheckedPhotos)
{
    view().setCheckedPhotos({QStringLiteral("p1")});
    commands().addCheckedToAlbum();
    ASSERT_TRUE(view().albumDraft());
    // A draft without an album stands for a new one; it carries the ticked photos along.
    EXPECT_FALSE(view().albumDraft()->album);
    EXPECT_EQ(view().albumDraft()->photoIDs, QStringList{QStringLiteral("p1")});

    view().setSelectedAlbum(QStringLiteral("a1"));
    commands().removeCheckedFromAlbum();
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    const QList<QStringList> sent = sentCommands();
    // Only the removal is sent. Preparing the album draft above sends nothing by itself.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().mid(0, 2),
              (QStringList{QStringLiteral("remove-album-photos"), QStringLiteral("a1")}));
    // The photos are not listed in the command itself: the third argument starts with @, the mark
    // of a file argument.
    EXPECT_TRUE(sent.first().value(2).startsWith(QLatin1Char('@')));
}

TEST_F(ControlsTest, SuggestionsAndCheckChanges)
{
    view().setSelectedPerson(QStringLiteral("h1"));
    commands().showSuggestions();
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().peopleMode(), ContentView::suggestionsMode);
    EXPECT_FALSE(view().selectedPerson());

    // The first request comes while a synchronisation is running and must be dropped. Only the
    // second is sent, so a single command is expected from two calls.
    store().setSyncing(true);
    commands().checkChanges();
    store().setSyncing(false);
    commands().checkChanges();
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{QStringLiteral("sync-files")}}));
}

} // namespace

namespace {

// Uses the sample catalog unchanged, in which h2 is Борис; the catalog of clashing names above
// would not fit these tests.
class ReportsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        window();
    }
};

TEST_F(ReportsTest, ChoosingAPlaceFiltersTheWholeArchive)
{
    {
        // Every kind of filter and selection is filled in first, so that any one the command
        // forgot to clear would show up. A leftover album, year or search could also hide photos
        // of the chosen place.
        ContentView::Change change(view());
        view().setTab(ContentView::peopleTab);
        view().setSelectedRoot(QStringLiteral("r1"));
        view().setSelectedAlbum(QStringLiteral("a1"));
        view().setSelectedYear(QStringLiteral("2020"));
        view().setSelectedPerson(QStringLiteral("h1"));
        view().setJointPeople({QStringLiteral("h2")});
        view().setCheckedPhotos({QStringLiteral("p1")});
        view().setSearch(QStringLiteral("a"));
        view().setSelectedPhotoID(QStringLiteral("p1"));
    }
    window().commands().choosePlace(
        PlacePhotoFilter{{QStringLiteral("p2"), QStringLiteral("p3")}, QStringLiteral("Рим")});
    EXPECT_EQ(view().tab(), ContentView::photosTab);
    EXPECT_EQ(view().placeFilter()->title, QStringLiteral("Рим"));
    // The values are joined with "or" under a false expectation, so a single one left over fails
    // the check.
    EXPECT_FALSE(view().selectedRoot() || view().selectedAlbum() || view().selectedYear() ||
                 view().selectedPerson() || view().selectedPhotoID());
    EXPECT_TRUE(view().jointPeople().isEmpty() && view().checkedPhotos().isEmpty());
    EXPECT_EQ(view().search(), QString());
    // The filter's own photo ids decide what is shown: both p2 and p3 appear, with nothing else
    // narrowing the list.
    EXPECT_EQ(window().photos().shownPhotoIDs(), (QStringList{QStringLiteral("p2"), QStringLiteral("p3")}));
}

TEST_F(ReportsTest, MergedGroupOpensWithItsName)
{
    // A tick from before the merge must not carry over into the merged group.
    view().setExcludedFaceIDs({QStringLiteral("f1")});
    window().commands().mergeSaved(QStringLiteral("h2"));
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().peopleMode(), ContentView::allMode);
    EXPECT_EQ(view().selectedPerson(), QStringLiteral("h2"));
    EXPECT_EQ(view().name(), QStringLiteral("Борис"));
    EXPECT_TRUE(view().excludedFaceIDs().isEmpty());

    // An id the catalog does not know gives an empty name. Keeping "Борис" from the group opened
    // before would put the wrong name in the field.
    window().commands().mergeSaved(QStringLiteral("not-yet-in-catalog"));
    EXPECT_EQ(view().name(), QString());
}

TEST_F(ReportsTest, InspectorCallbacksAndGridKeys)
{
    EXPECT_TRUE(window().photos().gridKeysEnabled());
    view().setPreview(PhotoSelection{store().data().photos.first()});
    EXPECT_FALSE(window().photos().gridKeysEnabled());
    // The preview is closed before the tab changes, so each of the two conditions is seen to
    // switch the grid's keys off on its own.
    view().setPreview(std::nullopt);
    view().setTab(ContentView::peopleTab);
    EXPECT_FALSE(window().photos().gridKeysEnabled());

    window().commands().openPersonFromInspector(QStringLiteral("h1"));
    EXPECT_EQ(view().selectedPerson(), QStringLiteral("h1"));
    EXPECT_FALSE(view().showInspector());
    // Opening the person has already hidden the inspector, so it is shown again to give
    // closeInspector() something to do.
    view().setShowInspector(true);
    window().commands().closeInspector();
    EXPECT_FALSE(view().showInspector());
}

// "Снять выделение" leaves what Escape in the grid leaves: nothing ticked or selected, no anchor, the
// grid focused.
TEST_F(ControlsTest, ClearSelectionDropsTicksSelectedPhotoAndAnchorAndFocusesTheGrid)
{
    view().setCheckedPhotos({QStringLiteral("p1"), QStringLiteral("p2")});
    view().setSelectedPhotoID(QStringLiteral("p2"));
    // The anchor differs from the selected photo, so clearing one cannot be mistaken for clearing
    // the other.
    view().setSelectionAnchor(QStringLiteral("p1"));
    // Read after the setters, so the single step expected below belongs to clearSelection() alone.
    const qint64 focus = view().gridFocusToken();
    commands().clearSelection();
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    EXPECT_FALSE(view().selectedPhotoID());
    EXPECT_FALSE(view().selectionAnchor());
    EXPECT_EQ(view().gridFocusToken(), focus + 1);
    // The store keeps its own list of photos for the menu, and it must be emptied along with the
    // view's selection.
    EXPECT_TRUE(store().menuPhotoIDs().isEmpty());
}

// A folder's name with bidirectional controls is shown with them visible in the title and dialogs.
TEST_F(ControlsTest, FolderNamesShowTheirBidiControls)
{
    using namespace fixture;
    Catalog catalog = store().data();
    // U+202E reverses the direction of the text after it, so the raw name could be displayed as
    // something other than what it is. The folder's name is the last part of the path, and the
    // control character must come out as the visible text [U+202E].
    catalog.roots.append(Root{.id = text("r9"), .path = text("/photos/\u202egpj.exe"), .online = true});
    store().setData(catalog);
    view().setSelectedRoot(QStringLiteral("r9"));
    EXPECT_EQ(window().photos().photoTitle(), QStringLiteral("[U+202E]gpj.exe"));
    // The dialog's text is built from the root held in the view, so that root is set before the
    // text is requested.
    view().setArchiveRoot(catalog.roots.last());
    EXPECT_TRUE(window()
                    .dialogs()
                    .text(WindowDialogs::Confirmation::archiveRoot)
                    .message.contains(QStringLiteral("«[U+202E]gpj.exe»")));
}

} // namespace
