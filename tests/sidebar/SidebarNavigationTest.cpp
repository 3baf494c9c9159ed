/*
 * Checks the sidebar's rows, clicks and menus against one small catalog with deliberate gaps.
 * Typically a test loads the catalog into the store, calls the sidebar, and reads the effect in
 * one of three places: the rows returned, the fields of the view, or the commands recorded as
 * sent. Rows can be made from the catalog and its index alone; the window's selection and
 * collapsed groups are then laid over them, and the last two tests check that split directly.
 * Expected counts follow from the ids in sidebarCatalog(), so a change there reaches many tests.
 */
#include "sidebar/SidebarNavigation.h"

#include "SidebarTestSupport.h"
#include "sidebar/SidebarCatalogRows.h"
#include "support/CatalogFixtures.h"

using namespace fixture;
using namespace Qt::StringLiterals;
using namespace sidebar_test;

namespace {

// Three folders (one on an unplugged drive), four photos and two missing ones, people with and
// without names, a proposal, an ignored face, albums with photos that left, and folder groups: one
// with a folder that left, one with only a gone folder, one sharing a folder with another.
Catalog sidebarCatalog()
{
    Catalog catalog = Catalog::empty();
    // r2's path ends in a slash, and its row title must still be the last folder name, "Архив".
    catalog.roots = {Root{.id = text("r1"), .path = text("/photos/Отпуск"), .online = true},
                     Root{.id = text("r2"), .path = text("/media/usb/Архив/"), .online = false},
                     Root{.id = text("r3"), .path = text("/home/u/Дом"), .online = true}};
    catalog.photos = {photo("p1", "a.jpg", "2020-05-01"), photo("p2", "b.jpg", "2021-06-01"),
                      photo("p3", "c.jpg", std::nullopt, "r2"), photo("p4", "d.jpg", "2020", "r3")};
    catalog.missingPhotos = QList<Photo>{photo("m1", "x.jpg", std::nullopt, "r2")};
    catalog.acknowledgedMissingPhotos = QList<Photo>{photo("m2", "y.jpg", std::nullopt, "r2")};
    // h3 has an empty name and counts as unnamed; h4 is named by a single space and counts as
    // named. h5 has a name but no face, so it gets no row and adds nothing to the people count.
    catalog.people = {person("h1", "Анна"), person("h2", "Борис"), person("h3", ""), person("h4", " "),
                      person("h5", "Вера")};
    // f5 belongs to nobody and proposes h2, the one entry under names to confirm. f7 is the one
    // ignored face. h1 has an unconfirmed face, f2, next to the confirmed f1, and both count in
    // its row.
    catalog.faces = {face("f1", "p1", "h1", 1),   face("f2", "p2", "h1", 0),        face("f3", "p2", "h2", 1),
                     face("f4", "p3", "h3", 0),   face("f5", "p3", "", 0, 0, "h2"), face("f6", "p4", "h4", 1),
                     face("f7", "p4", "h2", 0, 1)};
    // An album keeps the ids of photos that left. a1 lists three and counts 2; a2 lists one and
    // counts 0 but still gets a row.
    catalog.albums = QList<Album>{Album{text("a1"), text("Лето"), texts({"p1", "gone", "p2"})},
                                  Album{text("a2"), text("Пусто"), texts({"gone"})}};
    // Counts 1 of its 3 ids: h5 has no face and hx is not among the people.
    catalog.peopleAlbums =
        QList<PeopleAlbum>{PeopleAlbum{text("pa1"), text("Семья"), texts({"h1", "h5", "hx"})}};
    // Counting the folders that still exist, g1 has 2, g2 none and g3 has 1. r1 sits in two
    // groups, r3 in none.
    catalog.folderGroups =
        QList<FolderGroup>{FolderGroup{text("g1"), text("Поездки"), texts({"r2", "rX", "r1"})},
                           FolderGroup{text("g2"), text("Пустая"), texts({"rY"})},
                           FolderGroup{text("g3"), text("Дома"), texts({"r1"})}};
    return catalog;
}

struct RowSummary
{
    QString id;
    QString title;
    qint64 count;
    bool active;
    friend bool operator==(const RowSummary &, const RowSummary &) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it to print a row in readable
    // form when lists differ.
    friend void PrintTo(const RowSummary &row, std::ostream *out)
    {
        *out << row.id.toStdString() << " " << row.title.toStdString() << " " << row.count
             << (row.active ? " active" : "");
    }
};

QList<RowSummary> summary(const QList<SidebarRow> &rows)
{
    QList<RowSummary> result;
    for (const SidebarRow &row : rows)
        result.append({row.id, row.title, row.count, row.active});
    return result;
}

class SidebarNavigationTest : public MainWindowFixture
{
protected:
    // Made on first use, after the test has set up what it needs, and made again after
    // resetSidebar(), then over the window that exists by that time.
    SidebarNavigation &sidebar()
    {
        if (!m_sidebar)
            m_sidebar = std::make_unique<SidebarNavigation>(window());
        return *m_sidebar;
    }
    void load(const Catalog &catalog = sidebarCatalog()) { store().setData(catalog); }
    // Call this before closeWindow(), because the sidebar was built on that window.
    void resetSidebar() { m_sidebar.reset(); }

private:
    std::unique_ptr<SidebarNavigation> m_sidebar;
};

TEST_F(SidebarNavigationTest, NavigationRowsCountFromTheIndexAndHighlightAllPhotosAtFirst)
{
    load();
    // The 4 photos leave out the missing ones, m1 and m2. The 3 people are h1, h2 and h4; the
    // single unnamed one is h3.
    EXPECT_EQ(summary(sidebar().navigationRows()),
              (QList<RowSummary>{{u"0"_s, u"Все фотографии"_s, 4, true},
                                 {u"1"_s, u"Люди"_s, 3, false},
                                 {u"2"_s, u"Люди без имени"_s, 1, false},
                                 {u"3"_s, u"Подтвердить имена"_s, 1, false},
                                 {u"4"_s, u"Не распознавать"_s, 1, false}}));
    // Waiting proposals are numbered on the person rows; on these rows the number stays 0 although
    // f5 is waiting.
    for (const SidebarRow &row : sidebar().navigationRows())
        EXPECT_EQ(row.pending, 0);
}

TEST_F(SidebarNavigationTest, BeforeAnyCatalogEveryRowCountsZeroAndTheSectionsAreEmpty)
{
    // load() is not called here. With nothing in the catalog there are no folders to group either,
    // so that button is off.
    for (const SidebarRow &row : sidebar().navigationRows())
        EXPECT_EQ(row.count, 0) << row.title.toStdString();
    EXPECT_TRUE(sidebar().folders().rows().isEmpty());
    EXPECT_FALSE(sidebar().folders().createGroupEnabled());
    EXPECT_TRUE(sidebar().albums().albumRows().isEmpty());
    EXPECT_TRUE(sidebar().albums().peopleAlbumRows().isEmpty());
    EXPECT_TRUE(sidebar().personRows().isEmpty());
}

TEST_F(SidebarNavigationTest, EachNavigationRowSetsItsFieldsAndClearsOnlyWhatItClears)
{
    using D = SidebarNavigation::Destination;
    // The strings are the place expected after the click, the flags what the click leaves, clears
    // or closes.
    struct Case
    {
        D destination;
        QString tab;
        QString mode;
        bool keepsPeopleAlbum;
        bool clearsFilters;
        bool clearsSearch;
        bool closesViewer;
    };
    // The rows differ in reach. All photos drops the folder, album, people and year filters, the
    // search and the viewer but leaves the people album. People drops that album, the search and
    // the viewer. Unnamed people drops the people album but keeps filters and search, and the last
    // two rows keep all three.
    const QList<Case> cases{
        // Back in the photos the window itself resets the people mode.
        {D::allPhotos, ContentView::photosTab, ContentView::allMode, true, true, true, true},
        {D::people, ContentView::peopleTab, ContentView::allMode, false, false, true, true},
        {D::unnamedPeople, ContentView::peopleTab, ContentView::unnamedMode, false, false, false, false},
        {D::suggestions, ContentView::peopleTab, ContentView::suggestionsMode, true, false, false, false},
        {D::ignored, ContentView::peopleTab, ContentView::ignoredMode, true, false, false, false},
    };
    load();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.destination));
        {
            // The fields a click may clear get a value first, again for each case, so that kept
            // and cleared can be told apart. The inner block ends the Change before navigate() is
            // called.
            ContentView::Change change(view());
            view().setTab(ContentView::peopleTab);
            view().setPeopleMode(ContentView::suggestionsMode);
            view().setSelectedPerson(u"h1"_s);
            view().setSelectedPeopleAlbum(u"pa1"_s);
            view().setSelectedRoot(u"r1"_s);
            view().setSelectedAlbum(u"a1"_s);
            view().setJointPeople({u"h1"_s});
            view().setSelectedYear(u"2020"_s);
            view().setSearch(u"a.jpg"_s);
            view().setCheckedPhotos({u"p1"_s});
            view().setInlinePreview(PhotoSelection{store().data().photos.first(), std::nullopt});
        }
        sidebar().navigate(c.destination);
        EXPECT_EQ(view().tab(), c.tab);
        EXPECT_EQ(view().peopleMode(), c.mode);
        // Each of the four people rows closes the opened person; for all photos the person is not
        // checked.
        if (c.destination != D::allPhotos) {
            EXPECT_FALSE(view().selectedPerson());
        }
        EXPECT_EQ(view().selectedPeopleAlbum().has_value(), c.keepsPeopleAlbum);
        EXPECT_EQ(view().selectedRoot().has_value(), !c.clearsFilters);
        EXPECT_EQ(view().selectedAlbum().has_value(), !c.clearsFilters);
        EXPECT_EQ(view().jointPeople().isEmpty(), c.clearsFilters);
        EXPECT_EQ(view().selectedYear().has_value(), !c.clearsFilters);
        EXPECT_EQ(view().search().isEmpty(), c.clearsSearch);
        // The window closes the viewer by itself whenever the opened person goes.
        if (c.closesViewer) {
            EXPECT_FALSE(view().inlinePreview());
        }
        // Ticked photos outlive all five of these clicks, whereas a click on a folder clears them.
        EXPECT_EQ(view().checkedPhotos(), QSet<QString>{u"p1"_s});
    }
}

TEST_F(SidebarNavigationTest, HighlightsFollowTheSectionModeAndOpenedPerson)
{
    struct Case
    {
        QString tab;
        QString mode;
        bool person;
        bool folder;
        QList<bool> active;
    };
    // The flags follow the order of the navigation rows. An open folder takes the highlight from
    // all photos, and an opened person takes it from the people and unnamed rows. The rows for
    // names to confirm and for ignored faces keep theirs even with a person open.
    const QList<Case> cases{
        {ContentView::photosTab, ContentView::allMode, false, true, {false, false, false, false, false}},
        {ContentView::peopleTab, ContentView::allMode, false, false, {false, true, false, false, false}},
        {ContentView::peopleTab, ContentView::allMode, true, false, {false, false, false, false, false}},
        {ContentView::peopleTab, ContentView::unnamedMode, true, false, {false, false, false, false, false}},
        {ContentView::peopleTab,
         ContentView::suggestionsMode,
         true,
         false,
         {false, false, false, true, false}},
        {ContentView::peopleTab, ContentView::ignoredMode, true, false, {false, false, false, false, true}},
    };
    load();
    for (const Case &c : cases) {
        // This Change lives until the end of the loop body, so the rows are read while it is still
        // open and must already reflect the new fields.
        ContentView::Change change(view());
        view().setTab(c.tab);
        view().setPeopleMode(c.mode);
        // Person and folder are written in each case, set or empty, so nothing is left over from
        // the case before.
        view().setSelectedPerson(c.person ? std::optional(u"h1"_s) : std::nullopt);
        view().setSelectedRoot(c.folder ? std::optional(u"r1"_s) : std::nullopt);
        QList<bool> active;
        for (const SidebarRow &row : sidebar().navigationRows())
            active.append(row.active);
        EXPECT_EQ(active, c.active) << c.tab.toStdString() << " " << c.mode.toStdString() << " " << c.person;
    }
}

TEST_F(SidebarNavigationTest, FolderRowsGatherGroupsFirstAndShowAvailability)
{
    load();
    const QList<SidebarRow> rows = sidebar().folders().rows();
    QStringList shape;
    // Folds kind, id and title into one line, with the count for a group and the availability for
    // a folder. A folder inside a group is set in by two spaces.
    for (const SidebarRow &row : rows)
        shape.append((row.kind == SidebarRow::Kind::group ? u"group "_s
                      : row.indented                      ? u"  "_s
                                                          : QString()) +
                     row.id + u" "_s + row.title + u" "_s +
                     (row.kind == SidebarRow::Kind::group ? QString::number(row.count) : row.detail));
    // g1 stores r2, rX, r1 but lists r1 before r2, in the order of the catalog's roots, and skips
    // rX. g2 has no folder left and gets no header. r1 shows under both of its groups, and r3,
    // which is in none, comes last without an indent.
    EXPECT_EQ(shape, (QStringList{u"group g1 Поездки 2"_s, u"  r1 Отпуск Подключена"_s,
                                  u"  r2 Архив Диск отключён"_s, u"group g3 Дома 1"_s,
                                  u"  r1 Отпуск Подключена"_s, u"r3 Дом Подключена"_s}));
    // Index 2 is r2, after g1 and r1. Its help text is the path as stored, final slash included.
    EXPECT_FALSE(rows[2].online);
    EXPECT_EQ(rows[2].help, u"/media/usb/Архив/"_s);
}

TEST_F(SidebarNavigationTest, CollapsedGroupsAreStoredSortedAndSurviveANewWindow)
{
    load();
    auto collapse = [&](const char *id) { sidebar().folders().toggleFolderGroup(text(id)); };
    // These ids need not belong to groups in the catalog. They are kept as one sorted,
    // comma-joined string: toggling b, a, c gives "a,b,c", and toggling b again gives "a,c".
    collapse("b");
    collapse("a");
    collapse("c");
    EXPECT_EQ(view().collapsedFolderGroups(), u"a,b,c"_s);
    collapse("b");
    EXPECT_EQ(view().collapsedFolderGroups(), u"a,c"_s);
    collapse("a");
    collapse("c");
    EXPECT_EQ(view().collapsedFolderGroups(), QString());

    collapse("g1");
    QStringList ids;
    for (const SidebarRow &row : sidebar().folders().rows())
        ids.append(row.id);
    // Collapsing g1 hides its two indented rows. r1 is still seen because g3 lists it too, while
    // r2 has no other place and drops from view. The header keeps its count of 2.
    EXPECT_EQ(ids, (QStringList{u"g1"_s, u"g3"_s, u"r1"_s, u"r3"_s}));
    EXPECT_EQ(sidebar().folders().rows().first().count, 2);
    EXPECT_TRUE(sidebar().folders().rows().first().collapsed);

    view().setFoldersExpanded(false);
    view().setSidebarPeopleExpanded(false);
    // The sidebar goes first, then the window; the values read below have to come from what was
    // stored.
    resetSidebar();
    closeWindow();
    EXPECT_EQ(view().collapsedFolderGroups(), u"g1"_s);
    EXPECT_TRUE(sidebar().folders().folderGroupCollapsed(u"g1"_s));
    EXPECT_FALSE(view().foldersExpanded());
    // Not touched above, so the false stored for the other two sections must not spill over to it.
    EXPECT_TRUE(view().albumsExpanded());
    EXPECT_FALSE(view().sidebarPeopleExpanded());
}

TEST_F(SidebarNavigationTest, SelectingAFolderKeepsTheOtherFiltersAndHighlightsOnlyInThePhotos)
{
    load();
    view().setJointPeople({u"h1"_s});
    view().setSelectedYear(u"2020"_s);
    view().setSelectedAlbum(u"a1"_s);
    view().setCheckedPhotos({u"p1"_s});
    view().setTab(ContentView::peopleTab);
    // A folder click also moves to the photos, and it clears the chosen album and the ticked
    // photos. The people chosen together and the year stay set.
    sidebar().folders().selectFolder(u"r2"_s);
    EXPECT_EQ(view().tab(), ContentView::photosTab);
    EXPECT_EQ(view().selectedRoot(), u"r2"_s);
    EXPECT_FALSE(view().selectedAlbum());
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    EXPECT_EQ(view().jointPeople(), QSet<QString>{u"h1"_s});
    EXPECT_EQ(view().selectedYear(), u"2020"_s);
    auto highlighted = [&] {
        QStringList ids;
        for (const SidebarRow &row : sidebar().folders().rows())
            if (row.active)
                ids.append(row.id);
        return ids;
    };
    EXPECT_EQ(highlighted(), QStringList{u"r2"_s});
    EXPECT_FALSE(sidebar().navigationRows().first().active);
    // Leaving the photos hides the highlight but keeps the selection, so the two must not be taken
    // for the same thing.
    view().setTab(ContentView::peopleTab);
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(view().selectedRoot(), u"r2"_s);
}

TEST_F(SidebarNavigationTest, FolderMenuEnablementFollowsBusyAvailabilityAndGroups)
{
    load();
    // r2 is on the unplugged drive: looking for new photos is off, while joining, removing,
    // purging and relocating stay possible.
    const auto offline = sidebar().folderActions(u"r2"_s);
    EXPECT_EQ(titles(offline),
              (QStringList{u"Проверить новые фотографии"_s, u"Добавить в группу"_s,
                           u"Объединить папки в группу…"_s, u"Убрать папку из программы…"_s,
                           u"Удалить из каталога и миниатюры…"_s, u"Указать новое расположение…"_s}));
    EXPECT_FALSE(offline[0].enabled);
    // Starts at 2 because entry 0 was checked above and entry 1 is judged by its submenu.
    for (qsizetype i = 2; i < offline.size(); ++i)
        EXPECT_TRUE(offline[i].enabled) << offline[i].title.toStdString();
    // r2 is in g1 only: g2 (whose folders are all gone) and g3 are offered, in catalog order.
    EXPECT_EQ(titles(entry(offline, u"Добавить в группу"_s).submenu), (QStringList{u"Пустая"_s, u"Дома"_s}));
    // r1 is in g1 and g3: only g2 is left.
    EXPECT_EQ(titles(entry(sidebar().folderActions(u"r1"_s), u"Добавить в группу"_s).submenu),
              QStringList{u"Пустая"_s});

    store().setBusy(true);
    // While the store is busy the whole folder menu is off, even the entry that would only open a
    // draft.
    for (const ContextMenuEntry &action : sidebar().folderActions(u"r1"_s))
        EXPECT_FALSE(action.enabled) << action.title.toStdString();
    EXPECT_FALSE(sidebar().folders().createGroupEnabled());
    EXPECT_EQ(titles(sidebar().groupActions(u"g1"_s)),
              (QStringList{u"Изменить группу…"_s, u"Расформировать группу"_s}));
    // Editing a group just opens a draft, so it stays on while the store is busy; dissolving one
    // sends a command and is off.
    EXPECT_TRUE(sidebar().groupActions(u"g1"_s)[0].enabled);
    EXPECT_FALSE(sidebar().groupActions(u"g1"_s)[1].enabled);
}

TEST_F(SidebarNavigationTest, WithOneFolderNoGroupCanBeFormedAndWithEveryGroupHoldingItNoneOffered)
{
    Catalog catalog = sidebarCatalog();
    // With one folder there is nothing to join, so both ways of starting a group are off. Adding
    // is off for another reason: the only group, g1, already holds r1, which leaves the submenu
    // empty.
    catalog.roots = {catalog.roots.first()};
    catalog.folderGroups = QList<FolderGroup>{FolderGroup{text("g1"), text("Поездки"), texts({"r1"})}};
    load(catalog);
    EXPECT_FALSE(sidebar().folders().createGroupEnabled());
    const auto actions = sidebar().folderActions(u"r1"_s);
    EXPECT_FALSE(entry(actions, u"Объединить папки в группу…"_s).enabled);
    EXPECT_FALSE(entry(actions, u"Добавить в группу"_s).enabled);
    EXPECT_TRUE(entry(actions, u"Добавить в группу"_s).submenu.isEmpty());
}

TEST_F(SidebarNavigationTest, FolderMenuEntriesSetTheirFieldsOrSendTheirCommands)
{
    load();
    const auto actions = sidebar().folderActions(u"r2"_s);
    // The draft of a new group starts with the clicked folder and has no group id; editing g1
    // below fills in the id, the name and the folders.
    entry(actions, u"Объединить папки в группу…"_s).action();
    ASSERT_TRUE(view().groupDraft());
    EXPECT_EQ(view().groupDraft()->roots, QStringList{u"r2"_s});
    EXPECT_FALSE(view().groupDraft()->groupID.value_or(QString()).size());
    entry(actions, u"Убрать папку из программы…"_s).action();
    EXPECT_EQ(view().archiveRoot()->id, u"r2"_s);
    entry(actions, u"Удалить из каталога и миниатюры…"_s).action();
    ASSERT_TRUE(view().purgeRequest());
    EXPECT_EQ(view().purgeRequest()->rootID, u"r2"_s);
    EXPECT_EQ(view().purgeRequest()->title, u"Архив"_s);
    EXPECT_EQ(view().purgeRequest()->count, 3) << "the photo, the missing and the acknowledged missing one";
    // The purge is asked for by folder id, not by a list of photos.
    EXPECT_TRUE(view().purgeRequest()->photoIDs.isEmpty());

    sidebar().groupActions(u"g1"_s)[0].action();
    EXPECT_EQ(view().groupDraft()->groupID, u"g1"_s);
    EXPECT_EQ(view().groupDraft()->name, u"Поездки"_s);
    // The draft gets the stored list as it is, with the departed rX and in stored order, unlike
    // the rows, which drop rX and put r1 first.
    EXPECT_EQ(view().groupDraft()->roots, (QStringList{u"r2"_s, u"rX"_s, u"r1"_s}));

    // Run twice: the first time no folder has been chosen, so the panel opens and no command
    // follows; the second time sends the one relink.
    entry(actions, u"Указать новое расположение…"_s).action();
    recorded.chosenFolder = u"/media/new/Архив"_s;
    entry(actions, u"Указать новое расположение…"_s).action();
    EXPECT_EQ(recorded.folderPanels,
              (QStringList(2, u"Выбери прежнюю папку в новом расположении / Открыть"_s)));
    entry(sidebar().folderActions(u"r1"_s), u"Проверить новые фотографии"_s).action();
    ASSERT_TRUE(waitIdle());
    entry(entry(actions, u"Добавить в группу"_s).submenu, u"Дома"_s).action();
    ASSERT_TRUE(waitIdle());
    sidebar().groupActions(u"g3"_s)[1].action();
    // The drafts and requests above sent nothing, which leaves four commands in the order of the
    // clicks. The scan names its folder by path, the group commands go by id.
    EXPECT_EQ(sentCommands(), (QList<QStringList>{{u"relink"_s, u"r2"_s, u"/media/new/Архив"_s},
                                                  {u"scan-new"_s, u"/photos/Отпуск"_s},
                                                  {u"add-root-to-group"_s, u"r2"_s, u"g3"_s},
                                                  {u"delete-root-group"_s, u"g3"_s}}));
}

TEST_F(SidebarNavigationTest, AlbumRowsCountWhatTheCatalogStillHolds)
{
    load();
    EXPECT_EQ(summary(sidebar().albums().albumRows()),
              (QList<RowSummary>{{u"a1"_s, u"Лето"_s, 2, false}, {u"a2"_s, u"Пусто"_s, 0, false}}));
    EXPECT_EQ(summary(sidebar().albums().peopleAlbumRows()),
              (QList<RowSummary>{{u"pa1"_s, u"Семья"_s, 1, false}}));
    EXPECT_EQ(sidebar().albums().albumRows().first().symbol, SidebarSymbol::folder);
    EXPECT_EQ(sidebar().albums().peopleAlbumRows().first().symbol, SidebarSymbol::folderPerson);
}

TEST_F(SidebarNavigationTest, AlbumClicksShowTheAlbumAndTheFolderClickClearsIt)
{
    load();
    view().setSelectedRoot(u"r1"_s);
    view().setSelectedYear(u"2020"_s);
    view().setSearch(u"лето"_s);
    // An album replaces the chosen folder but keeps year and search. The people album further down
    // does clear the search.
    sidebar().albums().selectAlbum(u"a1"_s);
    EXPECT_EQ(view().selectedAlbum(), u"a1"_s);
    EXPECT_FALSE(view().selectedRoot());
    EXPECT_EQ(view().selectedYear(), u"2020"_s);
    EXPECT_EQ(view().search(), u"лето"_s);
    EXPECT_TRUE(sidebar().albums().albumRows().first().active);
    sidebar().folders().selectFolder(u"r1"_s);
    EXPECT_FALSE(view().selectedAlbum());

    sidebar().albums().selectPeopleAlbum(u"pa1"_s);
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().selectedPeopleAlbum(), u"pa1"_s);
    EXPECT_TRUE(view().search().isEmpty());
    // The people album and "Люди" are both highlighted; "Люди" then clears the album.
    EXPECT_TRUE(sidebar().albums().peopleAlbumRows().first().active);
    EXPECT_TRUE(sidebar().navigationRows()[1].active);
    sidebar().navigate(SidebarNavigation::Destination::people);
    EXPECT_FALSE(sidebar().albums().peopleAlbumRows().first().active);
    EXPECT_TRUE(sidebar().navigationRows()[1].active);
}

TEST_F(SidebarNavigationTest, AlbumMenusOpenTheEditorsAndConfirmations)
{
    load();
    EXPECT_TRUE(sidebar().albums().createEnabled());
    const auto create = sidebar().albums().createEntries();
    EXPECT_EQ(titles(create), (QStringList{u"Из фотографий…"_s, u"Из людей…"_s}));
    // A draft without an album stands for a new one; the rename entry below fills the album in,
    // and that is how the two cases differ.
    create[0].action();
    ASSERT_TRUE(view().albumDraft());
    EXPECT_FALSE(view().albumDraft()->album);
    EXPECT_TRUE(view().albumDraft()->photoIDs.isEmpty());
    create[1].action();
    EXPECT_FALSE(view().peopleAlbumDraft()->album);
    EXPECT_TRUE(view().peopleAlbumDraft()->people.isEmpty());

    const auto album = sidebar().albumActions(u"a1"_s);
    EXPECT_EQ(titles(album), (QStringList{u"Переименовать…"_s, u"Удалить альбом…"_s}));
    // Renaming must bring a draft with a new id, so that replacing an open draft can be told from
    // keeping it.
    const QUuid before = view().albumDraft()->id;
    album[0].action();
    EXPECT_EQ(view().albumDraft()->album->id, u"a1"_s);
    EXPECT_NE(view().albumDraft()->id, before);
    // Deleting first puts the album up for confirmation in the view.
    album[1].action();
    EXPECT_EQ(view().deleteAlbum()->id, u"a1"_s);
    const auto people = sidebar().peopleAlbumActions(u"pa1"_s);
    EXPECT_EQ(titles(people), (QStringList{u"Изменить состав и название…"_s, u"Удалить альбом…"_s}));
    people[0].action();
    EXPECT_EQ(view().peopleAlbumDraft()->album->id, u"pa1"_s);
    people[1].action();
    EXPECT_EQ(view().deletePeopleAlbum()->id, u"pa1"_s);

    store().setBusy(true);
    EXPECT_FALSE(sidebar().albums().createEnabled());
    // Renaming and deleting first open an editor or a question, so they stay on while the store is
    // busy, although making an album is off.
    for (const ContextMenuEntry &entry : sidebar().albumActions(u"a1"_s))
        EXPECT_TRUE(entry.enabled);
}

TEST_F(SidebarNavigationTest, PersonRowsAreTheNamedActivePeopleWithFacesAndPending)
{
    load();
    QList<std::tuple<QString, qint64, qint64>> rows;
    for (const SidebarRow &row : sidebar().personRows())
        rows.append({row.id, row.count, row.pending});
    // Built from the index's active people, so the order comes from there and is not repeated
    // here. A name of one space is not empty, so h4 belongs, with a count of 1, while h1 and h2
    // have 2. One proposal, f5, waits for h2.
    QList<std::tuple<QString, qint64, qint64>> expected;
    for (const Person &person : store().index().activePeople)
        if (!person.name.isEmpty())
            expected.append({person.id, person.id == u"h4"_s ? 1 : 2, person.id == u"h2"_s ? 1 : 0});
    EXPECT_EQ(rows, expected);
    // The people row must count exactly what this section lists, here 3.
    EXPECT_EQ(rows.size(), sidebar().navigationRows()[1].count);

    // Opening a person from here also sets autoPendingPerson; h2 is the one with a proposal
    // waiting.
    sidebar().openPerson(u"h2"_s);
    EXPECT_EQ(view().tab(), ContentView::peopleTab);
    EXPECT_EQ(view().selectedPerson(), u"h2"_s);
    EXPECT_EQ(view().autoPendingPerson(), u"h2"_s);
    QStringList active;
    for (const SidebarRow &row : sidebar().personRows())
        if (row.active)
            active.append(row.id);
    EXPECT_EQ(active, QStringList{u"h2"_s});
}

TEST_F(SidebarNavigationTest, PersonMenuOffersAlbumEntriesByNameAndSelectedPeopleAlbum)
{
    load();
    EXPECT_EQ(titles(sidebar().personMenu(u"h1"_s)),
              (QStringList{u"Добавить в альбом людей…"_s, u"Переименовать…"_s, u"Объединить группы…"_s,
                           u"—"_s, u"Удалить…"_s}));
    // A person without a name gets no album entry, so the later entries sit one place higher than
    // in h1's menu.
    EXPECT_EQ(titles(sidebar().personMenu(u"h3"_s)),
              (QStringList{u"Переименовать…"_s, u"Объединить группы…"_s, u"—"_s, u"Удалить…"_s}));
    EXPECT_TRUE(sidebar().personMenu(u"h1"_s).last().destructive);

    // Adding opens a draft for a new people album that already holds the person.
    sidebar().personMenu(u"h1"_s)[0].action();
    EXPECT_FALSE(view().peopleAlbumDraft()->album);
    EXPECT_EQ(view().peopleAlbumDraft()->people, QStringList{u"h1"_s});

    sidebar().albums().selectPeopleAlbum(u"pa1"_s);
    // Борис is not in the album: the entry is offered all the same, for the album selected now.
    const auto menu = sidebar().personMenu(u"h2"_s);
    EXPECT_EQ(titles(menu)[1], u"Убрать из альбома людей"_s);
    // The menu was made while pa1 was selected. Selecting another album afterwards must not
    // redirect it: the command below still names pa1.
    sidebar().albums().selectPeopleAlbum(u"other"_s);
    store().setBusy(true);
    // A busy store does not turn this entry off, although it sends a command.
    EXPECT_TRUE(sidebar().personMenu(u"h2"_s)[1].enabled);
    store().setBusy(false);
    menu[1].action();
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(0, 2), (QStringList{u"remove-people-album-members"_s, u"pa1"_s}));
    // The third argument is not compared as text but read back through selectionIDs().
    EXPECT_EQ(selectionIDs(sent[0].value(2)), QStringList{u"h2"_s});

    // With the removal entry present the later ones move down by one: 2 renames, 3 merges, 4 is
    // the separator and 5 deletes.
    menu[2].action();
    EXPECT_EQ(view().editPerson()->id, u"h2"_s);
    menu[3].action();
    EXPECT_EQ(view().selectedPerson(), u"h2"_s);
    EXPECT_TRUE(view().showMergePeople());
    menu[5].action();
    EXPECT_EQ(view().deletePerson()->id, u"h2"_s);
}

TEST_F(SidebarNavigationTest, CatalogRowsHoldEveryFolderAndCountAndTheWindowIsLaidOverThem)
{
    load();
    // Made from data and index alone, without the window, so these rows carry no highlight and no
    // collapsed state and list each group's folders in full.
    const SidebarCatalogRows rows = SidebarCatalogRows::of(store().data(), store().index());
    QStringList folders;
    for (const SidebarRow &row : rows.folders)
        folders.append((row.indented ? u"  "_s : QString()) + row.id);
    EXPECT_EQ(folders, (QStringList{u"g1"_s, u"  r1"_s, u"  r2"_s, u"g3"_s, u"  r1"_s, u"r3"_s}));
    // The same five numbers, in the same order, as the navigation rows show for this catalog.
    EXPECT_EQ(rows.navigation, (SidebarCatalogRows::NavigationCounts{4, 3, 1, 1, 1}));
    EXPECT_EQ(summary(rows.albums),
              (QList<RowSummary>{{u"a1"_s, u"Лето"_s, 2, false}, {u"a2"_s, u"Пусто"_s, 0, false}}));
    EXPECT_EQ(summary(rows.peopleAlbums), (QList<RowSummary>{{u"pa1"_s, u"Семья"_s, 1, false}}));
    EXPECT_EQ(rows.people.size(), 3);

    // With g1 collapsed its r1 and r2 drop out, and the selected r1 is marked under g3: four of
    // the six rows are left.
    sidebar().folders().toggleFolderGroup(u"g1"_s);
    sidebar().folders().selectFolder(u"r1"_s);
    const QList<SidebarRow> shown = sidebar().folders().rows(rows.folders);
    QStringList laidOver;
    for (const SidebarRow &row : shown)
        laidOver.append(row.id + (row.active ? u" *"_s : QString()) + (row.collapsed ? u" +"_s : QString()));
    EXPECT_EQ(laidOver, (QStringList{u"g1 +"_s, u"g3"_s, u"r1 *"_s, u"r3"_s}));
    // Reading the rows without handing any in must give the same result.
    EXPECT_EQ(sidebar().folders().rows(), shown);
    EXPECT_TRUE(std::none_of(rows.folders.cbegin(), rows.folders.cend(), [](const SidebarRow &row) {
        return row.active || row.collapsed;
    })) << "laying the window over leaves the catalog's rows as they were";
}

TEST(SidebarCatalogRowsTest, HighlightMarksTheSelectionsRowsButNoGroupHeader)
{
    auto row = [](SidebarRow::Kind kind, const QString &id) {
        SidebarRow made;
        made.kind = kind;
        made.id = id;
        return made;
    };
    using K = SidebarRow::Kind;
    // Two spellings of é: one code point, and e followed by a combining accent. Unicode treats
    // them as canonically equal though their code units differ, so a unit-by-unit comparison would
    // miss the row.
    const QString composed = u"\u00e9"_s;
    const QString decomposed = u"e\u0301"_s;
    // The group header shares the id x with two folder rows, so a match by id alone would mark the
    // header as well.
    const QList<SidebarRow> rows{row(K::group, u"x"_s), row(K::folder, u"x"_s), row(K::item, composed),
                                 row(K::folder, u"x"_s)};
    struct Case
    {
        const char *name;
        std::optional<QString> selection;
        QList<bool> active;
    };
    const Case cases[] = {
        {"no selection", std::nullopt, {false, false, false, false}},
        {"a folder listed twice", u"x"_s, {false, true, false, true}},
        {"a canonically equal id", decomposed, {false, false, true, false}},
        {"an id no row has", u"y"_s, {false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SidebarRow> marked = SidebarCatalogRows::highlighted(rows, c.selection);
        QList<bool> active;
        for (const SidebarRow &shown : marked)
            active.append(shown.active);
        EXPECT_EQ(active, c.active);
        // QList shares its data until one of the copies is changed, so equal constData() pointers
        // show that no copy was made. A selection that no row has, "y", must leave the data shared
        // too.
        EXPECT_EQ(marked.constData() == rows.constData(), !c.active.contains(true))
            << "rows without a highlight are the catalog's rows, not a copy";
    }
}

} // namespace
