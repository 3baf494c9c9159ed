/*
 * Drives the sidebar, the year strip, the editors and the people picker with clicks, keys and
 * accessibility calls, on the fixture's window and store. The usual path is to publish a catalog
 * with store().setData, wait for the pool, act on a widget, and read view() or the rows back.
 * Changes to the window's state show at once, while rows made from a new catalog arrive later, so
 * the wait between publishing and comparing matters. Two plain tests need no window and check a
 * row or a list alone.
 */
#include "SidebarTestSupport.h"
#include "kit/ClassicButtonStyle.h"
#include "kit/PlainToolTip.h"
#include "sidebar/AlbumEditor.h"
#include "sidebar/FolderGroupEditor.h"
#include "sidebar/JointPeoplePicker.h"
#include "sidebar/PeopleAlbumEditor.h"
#include "sidebar/SidebarList.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarSection.h"
#include "sidebar/SidebarView.h"
#include "sidebar/YearStrip.h"
#include "support/CatalogFixtures.h"
#include "support/WidgetTestApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

using namespace fixture;
using namespace sidebar_test;
using namespace Qt::StringLiterals;

namespace {

// Puts a navigation and a sidebar on top of the base fixture's window and store. Tests reach the
// state behind the widgets through view() and store(), and the widgets through the sidebar
// pointer.
class SidebarWidgetTest : public MainWindowFixture
{
protected:
    // Tests address rows by number, so the order here matters. The folder list becomes the header
    // of g1 at row 0, r1 at 1 and the offline r2 at 2; the album list has a2 at row 1 and the
    // people album pa1 at row 2. Adding or moving an entry shifts what those tests click.
    static Catalog widgetCatalog()
    {
        Catalog catalog = sampleCatalog();
        catalog.roots.append(Root{.id = text("r2"), .path = text("/media/usb/Архив"), .online = false});
        catalog.albums->append(Album{text("a2"), text("Зима"), texts({"p3"})});
        catalog.peopleAlbums = QList<PeopleAlbum>{PeopleAlbum{text("pa1"), text("Семья"), texts({"h1"})}};
        catalog.folderGroups =
            QList<FolderGroup>{FolderGroup{text("g1"), text("Все диски"), texts({"r1", "r2"})}};
        return catalog;
    }
    // The catalog goes into the store before the navigation and the sidebar are built, so a test
    // finds the rows in place without waiting for the pool first.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(widgetCatalog());
        navigation = std::make_unique<SidebarNavigation>(window());
        sidebar = std::make_unique<SidebarView>(window(), *navigation);
        sidebar->resize(270, 900);
        sidebar->show();
    }
    // The reverse of the order they were built in: the sidebar was given a reference to the
    // navigation, so it has to go first. A test that has already reset both loses nothing, as
    // resetting an empty pointer does nothing.
    void TearDown() override
    {
        sidebar.reset();
        navigation.reset();
    }
    void click(SidebarList *list, int row)
    {
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
    }
    // Fills a menu without opening it, so no popup blocks the test. A divider becomes a dash, as
    // in titles() for menu entries.
    QStringList menuTitles(SidebarList *list, int row)
    {
        QMenu menu;
        sidebar->fillMenu(menu, list, row);
        QStringList result;
        for (QAction *action : menu.actions())
            result.append(action->isSeparator() ? u"—"_s : action->text());
        return result;
    }

    std::unique_ptr<SidebarNavigation> navigation;
    std::unique_ptr<SidebarView> sidebar;
};

// At the height a 1280×800 screen leaves the sidebar, an archive of many folders, albums and people
// shows about as many rows of each, whole ones: the sections share the height by rows, not by pixels,
// and no list ends in the middle of a row.
TEST_F(SidebarWidgetTest, EachSectionShowsRowsOfItsOwnAtThePlainScreensHeight)
{
    // Starts from the fixture's catalog and swaps the folders for eight new ones. The groups have
    // to go as well: g1 names r1 and r2, which are also among the new ids r0 to r7, so it would
    // still gather two of them under a header.
    Catalog catalog = store().data();
    catalog.roots.clear();
    catalog.folderGroups.reset();
    for (int i = 0; i < 8; ++i)
        catalog.roots.append(
            Root{.id = u"r%1"_s.arg(i), .path = u"/photos/Папка %1"_s.arg(i), .online = true});
    for (int i = 0; i < 6; ++i)
        catalog.albums->append(Album{.id = u"al%1"_s.arg(i), .name = u"Альбом %1"_s.arg(i), .photos = {}});
    for (int i = 0; i < 30; ++i) {
        catalog.people.append(Person{.id = u"pp%1"_s.arg(i), .name = u"Человек %1"_s.arg(i)});
        // The helper gives the same id on each pass, so the id and the person are set afterwards
        // to keep the thirty faces distinct.
        Face face = fixture::face("x", "p1", "x", 1);
        face.id = u"fx%1"_s.arg(i);
        face.person = u"pp%1"_s.arg(i);
        catalog.faces.append(face);
    }
    store().setData(catalog);
    // The measurements below need the long lists in place, and setData returns before their rows
    // are ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebar->catalogRowsPending(); }, 5000));
    // Rows in sight: the viewport's height under the list's top (the buttons above it), in rows.
    const auto rowsInSight = [](SidebarSection *section, SidebarList *list, SidebarRow::Kind kind) {
        // The list's top is mapped into the viewport, so buttons above the list are not counted as
        // rows. With a viewport 130 high, the list starting at 30 and rows 40 high, the result
        // would be (130 - 30) / 40 = 2.5.
        QWidget *viewport = section->scrollArea()->viewport();
        return double(viewport->height() - list->mapTo(viewport, QPoint(0, 0)).y()) /
               SidebarList::rowHeight(kind);
    };
    // Pending layout work is run first; right after a resize or a collapse the viewports could
    // still have their former heights.
    const auto shown = [&] {
        QApplication::processEvents();
        return std::array{
            rowsInSight(sidebar->folderSection(), sidebar->folderList(), SidebarRow::Kind::folder),
            rowsInSight(sidebar->albumSection(), sidebar->albumList(), SidebarRow::Kind::item),
            rowsInSight(sidebar->peopleSection(), sidebar->peopleList(), SidebarRow::Kind::item)};
    };
    // 642 points: the column a 1280×800 screen leaves. The three long sections show as many rows each
    // (the folders had 1.1, the people 2.4).
    sidebar->resize(270, 642);
    // Whole rows each (the list's padding aside), none ending in the middle of a row.
    const auto whole = [](double rows) { return rows - std::floor(rows) < 0.15; };
    const std::array<double, 3> all = shown();
    for (const double rows : all) {
        EXPECT_GE(rows, 1);
        // The fraction has to be under 0.15, which leaves room for padding: 3.1 rows pass, 3.5 do
        // not. A value such as 2.95 fails too, because its last row is still cut.
        EXPECT_TRUE(whole(rows)) << rows << " rows";
    }
    // One row of difference between the fullest and the emptiest section is accepted, plus the
    // same 0.15 of slack as above.
    EXPECT_LT(*std::max_element(all.begin(), all.end()) - *std::min_element(all.begin(), all.end()), 1.15);
    EXPECT_LE(sidebar->minimumSizeHint().height(), 642);
    // A collapsed section gives its room to the others.
    QTest::mouseClick(sidebar->peopleSection()->header(), Qt::LeftButton);
    ASSERT_FALSE(view().sidebarPeopleExpanded());
    const std::array<double, 3> two = shown();
    // The third figure is not looked at, because the people section has just been closed and its
    // viewport no longer tells anything about rows in sight.
    EXPECT_GE(two[0], 2);
    EXPECT_GE(two[1], 2);
    EXPECT_TRUE(whole(two[0]) && whole(two[1])) << two[0] << " and " << two[1] << " rows";
}

// Follows clicks from the lists into the window's state and back into the active mark of the rows.
// No wait is needed between the two, since a selection does not go through the pool.
TEST_F(SidebarWidgetTest, ClicksOnRowsNavigateAndGroupHeadersOnlyToggle)
{
    EXPECT_EQ(sidebar->navigationList()->rows().size(), 5);
    click(sidebar->navigationList(), 2);
    EXPECT_EQ(view().peopleMode(), ContentView::unnamedMode);
    EXPECT_TRUE(sidebar->navigationList()->rows()[2].active);

    SidebarList *folders = sidebar->folderList();
    ASSERT_EQ(folders->rows().size(), 3);
    click(folders, 2);
    EXPECT_EQ(view().tab(), ContentView::photosTab);
    EXPECT_EQ(view().selectedRoot(), u"r2"_s);
    EXPECT_TRUE(folders->rows()[2].active) << "the list follows the window at once";
    // Row 0 is the header of g1. Clicking it folds the group, which leaves the header as the one
    // remaining row, and the selected folder stays r2 although its row is now out of sight.
    click(folders, 0);
    EXPECT_EQ(view().collapsedFolderGroups(), u"g1"_s);
    EXPECT_EQ(view().selectedRoot(), u"r2"_s);
    EXPECT_EQ(folders->rows().size(), 1);

    // Albums and people albums share this list, and the kind of row decides which selection is
    // set: row 1 sets the selected album a2, row 2 the selected people album pa1.
    SidebarList *albums = sidebar->albumList();
    ASSERT_EQ(albums->rows().size(), 3);
    click(albums, 1);
    EXPECT_EQ(view().selectedAlbum(), u"a2"_s);
    click(albums, 2);
    EXPECT_EQ(view().selectedPeopleAlbum(), u"pa1"_s);
    click(sidebar->peopleList(), 0);
    EXPECT_EQ(view().selectedPerson(), sidebar->peopleList()->rows()[0].id);
}

// Guards against needless rebuilding: rows may be replaced when something they show changes, and
// not because a catalog was published or another part of the window changed.
TEST_F(SidebarWidgetTest, RowsAreKeptUntilWhatTheyShowChanges)
{
    // The address of the row storage serves as the identity of the list. Comparing contents would
    // not do, because rows built again from an equal catalog would compare equal while sitting at
    // another address.
    const SidebarRow *albums = sidebar->albumList()->rows().constData();
    const SidebarRow *people = sidebar->peopleList()->rows().constData();
    // A freshly built catalog with the same contents, followed by a size, a search and the busy
    // flag. None of these alters a row; busy shows in the two create buttons instead.
    store().setData(widgetCatalog());
    ASSERT_TRUE(waitPoolResults());
    view().setSize(250);
    view().setSearch(u"лето"_s);
    store().setBusy(true);
    EXPECT_EQ(sidebar->albumList()->rows().constData(), albums);
    EXPECT_EQ(sidebar->peopleList()->rows().constData(), people);
    EXPECT_FALSE(sidebar->createGroupButton()->isEnabled());
    EXPECT_FALSE(sidebar->createAlbumButton()->isEnabled());

    // Renaming one album must replace the album rows and leave the people rows at their old
    // address, so the lists are judged separately.
    Catalog renamed = widgetCatalog();
    (*renamed.albums)[1].name = u"Весна"_s;
    store().setData(renamed);
    ASSERT_TRUE(waitPoolResults());
    EXPECT_NE(sidebar->albumList()->rows().constData(), albums);
    EXPECT_EQ(sidebar->albumList()->rows()[1].title, u"Весна"_s);
    EXPECT_EQ(sidebar->peopleList()->rows().constData(), people);
}

// Covers the time between publishing a catalog and the arrival of its rows, when the old rows have
// to stay whole and still follow the selection.
TEST_F(SidebarWidgetTest, ANewCatalogsRowsReplaceTheShownOnesOnlyWhenTheyArrive)
{
    const QList<SidebarRow> before = sidebar->albumList()->rows();
    view().setSelectedAlbum(u"a2"_s);
    Catalog first = widgetCatalog();
    (*first.albums)[1].name = u"Весна"_s;
    Catalog newest = widgetCatalog();
    (*newest.albums)[1].name = u"Осень"_s;
    // Three photo ids, one of which is in no photo of the catalog: the row is expected to count 2,
    // not 3.
    newest.albums->append(Album{text("a3"), text("Лес"), texts({"p1", "p2", "gone"})});
    // Published back to back, with no wait between them, so the work for the first can be
    // overtaken. The title expected in the end is the one from the second catalog.
    store().setData(first);
    store().setData(newest);
    EXPECT_TRUE(sidebar->catalogRowsPending());
    // The selection was made before publishing, so row 1 is already active while it still bears
    // the title from the old catalog.
    ASSERT_EQ(sidebar->albumList()->rows().size(), before.size()) << "no empty or half-made rows meanwhile";
    EXPECT_EQ(sidebar->albumList()->rows()[1].title, u"Зима"_s);
    EXPECT_TRUE(sidebar->albumList()->rows()[1].active) << "the window's changes still show at once";

    ASSERT_TRUE(waitPoolResults());
    EXPECT_FALSE(sidebar->catalogRowsPending());
    // The list is the albums followed by the people albums. With a3 added the order is a1, a2, a3,
    // pa1, which is why row 2 below is the new album.
    EXPECT_EQ(sidebar->albumList()->rows(),
              navigation->albums().albumRows() + navigation->albums().peopleAlbumRows());
    EXPECT_EQ(sidebar->albumList()->rows()[1].title, u"Осень"_s);
    EXPECT_TRUE(sidebar->albumList()->rows()[1].active);
    EXPECT_EQ(sidebar->albumList()->rows()[2].count, 2);
    EXPECT_EQ(sidebar->navigationList()->rows(), navigation->navigationRows());
    EXPECT_EQ(sidebar->folderList()->rows(), navigation->folders().rows());
    EXPECT_EQ(sidebar->peopleList()->rows(), navigation->personRows());
}

TEST_F(SidebarWidgetTest, SectionHeadersCollapseAndStoreTheirFlag)
{
    sidebar->albumSection()->header()->click();
    EXPECT_FALSE(view().albumsExpanded());
    EXPECT_FALSE(sidebar->albumList()->isVisible());
    EXPECT_EQ(sidebar->albumSection()->header()->accessibleDescription(), u"Свёрнуто"_s);
    // Both are built on the window, so they go before it is closed. Reading the flag after that
    // shows that it does not live in the widgets; the folders' flag is still true, so collapsing
    // one section leaves the other alone.
    sidebar.reset();
    navigation.reset();
    closeWindow();
    EXPECT_FALSE(view().albumsExpanded());
    EXPECT_TRUE(view().foldersExpanded());
}

// The menu depends on the row as well as on the list: a group header offers other actions than a
// folder, and a people album is edited where an album is renamed.
TEST_F(SidebarWidgetTest, MenusOfFoldersGroupsAlbumsAndPeople)
{
    EXPECT_EQ(menuTitles(sidebar->folderList(), 0),
              (QStringList{u"Изменить группу…"_s, u"Расформировать группу"_s}));
    EXPECT_EQ(menuTitles(sidebar->folderList(), 1).size(), 6);
    EXPECT_EQ(menuTitles(sidebar->albumList(), 0), (QStringList{u"Переименовать…"_s, u"Удалить альбом…"_s}));
    EXPECT_EQ(menuTitles(sidebar->albumList(), 2),
              (QStringList{u"Изменить состав и название…"_s, u"Удалить альбом…"_s}));
    EXPECT_EQ(menuTitles(sidebar->peopleList(), 0).last(), u"Удалить…"_s);
    // The button lies inside its row, so a point on it still resolves to row 1. A hit test has to
    // look at the button before it treats the point as a click on the row.
    const QRect button = sidebar->folderList()->menuButtonRect(1);
    EXPECT_EQ(button.width(), 25);
    EXPECT_EQ(sidebar->folderList()->rowAt(button.center()), 1);
}

// Checks the texts built from a row's fields without any widget. The title is not part of the
// description; the remaining parts are joined with a comma, so a count of 12 alone gives "12", and
// 3 waiting faces add a second part after it.
TEST(SidebarRowTest, ScreenReadersHearWhatTheRowShows)
{
    SidebarRow item;
    item.title = u"Анна"_s;
    item.count = 12;
    EXPECT_EQ(SidebarRow::accessibleDescription(item), u"12"_s);
    item.pending = 3;
    EXPECT_EQ(SidebarRow::accessibleDescription(item), u"12, Нужно подтвердить лиц: 3"_s);
    EXPECT_EQ(SidebarRow::menuAccessibleName(item), QString()) << "only folder rows have a menu button";
    SidebarRow folder;
    folder.kind = SidebarRow::Kind::folder;
    folder.title = u"Отпуск"_s;
    folder.detail = u"Подключена"_s;
    folder.help = u"/photos/Отпуск"_s;
    EXPECT_EQ(SidebarRow::accessibleDescription(folder), u"Подключена, /photos/Отпуск"_s);
    EXPECT_EQ(SidebarRow::menuAccessibleName(folder), u"Действия с папкой Отпуск"_s);
}

// Goes through the same folder rows three ways: by keyboard, through the accessibility tree, and
// through the menu keys on a separate list.
TEST_F(SidebarWidgetTest, RowsTakeTheKeyboardAndNameThemselvesToScreenReaders)
{
    SidebarList *folders = sidebar->folderList();
    sidebar->activateWindow();
    // Keyboard focus needs an active window; without this the hasFocus check below could fail for
    // reasons that have nothing to do with the list.
    QApplication::setActiveWindow(sidebar.get());
    folders->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(folders->hasFocus());
    EXPECT_EQ(folders->currentRow(), 0);
    // Focus arriving by Tab puts the current row at 0, so two steps down reach row 2, the folder
    // r2, and Return selects it as a click would.
    QTest::keyClick(folders, Qt::Key_Down);
    QTest::keyClick(folders, Qt::Key_Down);
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(view().selectedRoot(), u"r2"_s);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(folders);
    ASSERT_TRUE(list);
    QStringList names;
    // Child numbers are not row numbers. The group header takes one child, while a folder takes
    // two, the row and then its menu button: 0 is the header, 1 and 2 belong to r1, 3 and 4 to r2.
    // The indexes 3 and 4 used below come from this.
    for (int i = 0; i < list->childCount(); ++i)
        names.append(list->child(i)->text(QAccessible::Name));
    EXPECT_EQ(names, (QStringList{u"Все диски"_s, u"Отпуск"_s, u"Действия с папкой Отпуск"_s, u"Архив"_s,
                                  u"Действия с папкой Архив"_s}));
    QAccessibleInterface *archive = list->child(3);
    EXPECT_EQ(archive->text(QAccessible::Description), u"Диск отключён, /media/usb/Архив"_s);
    EXPECT_TRUE(archive->state().focused);
    EXPECT_TRUE(archive->state().selected);
    EXPECT_EQ(list->focusChild(), archive);
    // Accessibility works in screen coordinates, hence the mapping from the list's own.
    EXPECT_EQ(list->childAt(folders->mapToGlobal(folders->menuButtonRect(2).center()).x(),
                            folders->mapToGlobal(folders->menuButtonRect(2).center()).y()),
              list->child(4));

    // The menus, on a list of the same rows whose menus open nothing.
    SidebarList alone;
    alone.setRows(folders->rows());
    alone.resize(folders->size());
    alone.show();
    QList<int> menus;
    QObject::connect(&alone, &SidebarList::menuRequested,
                     [&](int row, const QPoint &) { menus.append(row); });
    // Both keys report the current row, 1. The accessible action goes by the child it is called on
    // instead, and child 4 is the button of row 2, so the signal is expected with 1, 1 and 2.
    alone.setCurrentRow(1);
    QTest::keyClick(&alone, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(&alone, Qt::Key_Menu);
    QAccessible::queryAccessibleInterface(&alone)->child(4)->actionInterface()->doAction(
        QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(menus, (QList<int>{1, 1, 2}));

    // The waiting-faces badge of a person names what it waits for.
    SidebarList *people = sidebar->peopleList();
    const auto waiting = std::find_if(people->rows().cbegin(), people->rows().cend(),
                                      [](const SidebarRow &row) { return row.pending > 0; });
    ASSERT_NE(waiting, people->rows().cend());
    const int row = int(waiting - people->rows().cbegin());
    const QPoint badge = people->pendingBadgeRect(row).center();
    // The event is made by hand and sent directly, so the test does not depend on a real pointer
    // resting there for the tooltip delay. The position has to be inside the badge, as its text
    // differs from that of the row.
    QHelpEvent help(QEvent::ToolTip, badge, people->mapToGlobal(badge));
    QApplication::sendEvent(people, &help);
    EXPECT_EQ(QToolTip::text(), u"Нужно подтвердить лиц: "_s + QString::number(waiting->pending));
}

// A person's or album's title too long for its row is cut with "…", and the row's tooltip tells the
// whole title; a title that fits has none.
TEST(SidebarListTest, ACutTitleIsWholeInItsRowsTooltip)
{
    widgetTestApplication();
    const QString longName = u"Альбом летней поездки на дачу к бабушке в Тверскую область, 2019"_s;
    SidebarRow cut;
    cut.id = u"a1"_s;
    cut.title = longName;
    SidebarRow whole;
    whole.id = u"a2"_s;
    whole.title = u"Море"_s;
    SidebarList list;
    list.setRows({cut, whole});
    list.resize(240, list.sizeHint().height());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.grab();
    const auto tooltipAt = [&](int row) {
        // A tooltip left from an earlier call must not be read as the answer for this row. An
        // empty string stands for no tooltip shown.
        QToolTip::hideText();
        const QPoint at = list.rowRect(row).center();
        QHelpEvent help(QEvent::ToolTip, at, list.mapToGlobal(at));
        QApplication::sendEvent(&list, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The row whose title fits is asked first, while nothing from the long title can still be on
    // screen.
    EXPECT_EQ(tooltipAt(1), QString());
    EXPECT_EQ(tooltipAt(0), plainToolTip(longName));
}

// Every stop the Tab key makes in the sidebar shows that the keyboard is there (it looks other with
// the focus than without); the sections' scroll areas, which would show nothing, are no stops, and
// neither is a list with no rows (no albums yet).
TEST_F(SidebarWidgetTest, EveryTabStopShowsItsFocus)
{
    // In the application's button style, as the window is drawn.
    const QString startStyle = QApplication::style()->name();
    QApplication::setStyle(new ClassicButtonStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // Setting a style deletes the one the application had, so its name is kept and a new one is
    // made from it. The guard does this on leaving the test, also when an ASSERT returns early, so
    // later tests do not inherit the button style.
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(startStyle)); });
    QApplication::setActiveWindow(sidebar.get());
    // The pass without albums comes second because it replaces the catalog in the store for the
    // rest of the test.
    for (const bool albums : {true, false}) {
        SCOPED_TRACE(albums ? "with albums" : "without albums");
        if (!albums) {
            Catalog catalog = widgetCatalog();
            catalog.albums = QList<Album>();
            catalog.peopleAlbums = QList<PeopleAlbum>();
            store().setData(catalog);
            ASSERT_TRUE(waitPoolResults());
            ASSERT_TRUE(sidebar->albumList()->rows().isEmpty());
        }
        QWidget *first = sidebar->navigationList();
        first->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(first->hasFocus());
        QList<QWidget *> stops{first};
        // Presses Tab until the focus is lost, returns to the start or reaches a widget already
        // seen. The last condition ends the walk when the chain closes on a later stop and never
        // comes back to the first.
        for (QWidget *current = first;;) {
            QTest::keyClick(current, Qt::Key_Tab);
            current = QApplication::focusWidget();
            if (!current || current == first || stops.contains(current))
                break;
            stops.append(current);
        }
        auto *createGroup = sidebar->findChild<QPushButton *>(u"createFolderGroup"_s);
        // A disabled button is skipped by Tab, so the catalog needs two folders for this stop to
        // exist at all.
        ASSERT_TRUE(createGroup->isEnabled());
        for (QWidget *expected : std::initializer_list<QWidget *>{
                 sidebar->folderSection()->header(), createGroup, sidebar->folderList(),
                 sidebar->albumSection()->header(), sidebar->findChild<QPushButton *>(u"createAlbum"_s),
                 sidebar->peopleSection()->header()})
            EXPECT_TRUE(stops.contains(expected)) << expected->objectName().toStdString();
        // Holds in both passes: with rows the album list must be a stop, without rows it must not
        // be.
        EXPECT_EQ(stops.contains(sidebar->albumList()), albums);
        for (SidebarSection *section :
             {sidebar->folderSection(), sidebar->albumSection(), sidebar->peopleSection()})
            EXPECT_FALSE(stops.contains(static_cast<QWidget *>(section->scrollArea())));

        for (QWidget *stop : std::as_const(stops)) {
            stop->setFocus(Qt::TabFocusReason);
            // The widget is drawn once with the focus and once without. Two equal images mean that
            // a keyboard user could not tell where the focus is.
            const QImage focused = stop->grab().toImage();
            stop->clearFocus();
            const QImage plain = stop->grab().toImage();
            const auto *button = qobject_cast<QAbstractButton *>(stop);
            EXPECT_NE(focused, plain) << stop->metaObject()->className() << " "
                                      << (button ? button->text() : stop->objectName()).toStdString();
        }
    }
}

// The editor a sidebar button opens saves with the store busy, which disables the button: a click on it
// left the keyboard where it was, so the keyboard is not moved on to the first row of a list.
TEST_F(SidebarWidgetTest, AClickOnASidebarButtonLeavesTheKeyboardWhereItWas)
{
    QApplication::setActiveWindow(sidebar.get());
    SidebarList *people = sidebar->peopleList();
    people->setFocus(Qt::TabFocusReason);
    const int row = people->currentRow();
    auto *createGroup = sidebar->findChild<QPushButton *>(u"createFolderGroup"_s);
    // The click opens a group draft, and setBusy then stands in for the editor's save. Qt moves
    // the focus on when the widget holding it is disabled, so a button that took the focus on a
    // click would hand it to another widget here.
    QTest::mouseClick(createGroup, Qt::LeftButton);
    EXPECT_TRUE(view().groupDraft().has_value());
    store().setBusy(true);
    EXPECT_FALSE(createGroup->isEnabled());
    EXPECT_TRUE(people->hasFocus());
    EXPECT_EQ(people->currentRow(), row);
    // TabFocus leaves out focus by click, which is what keeps the keyboard in the list; the Tab
    // key still reaches the buttons.
    for (auto *button : sidebar->findChildren<QPushButton *>())
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->text().toStdString();
}

TEST_F(SidebarWidgetTest, CreatingAFolderGroupSaysWhyItWaitsForASecondFolder)
{
    auto *create = sidebar->findChild<QPushButton *>(u"createFolderGroup"_s);
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(create->toolTip(), QString());
    // The sample catalog lacks r2, so one folder is left, too few for a group. The button changes
    // with a delay, hence the wait.
    store().setData(sampleCatalog());
    ASSERT_TRUE(waitUntil([&] { return !create->isEnabled(); }));
    EXPECT_EQ(create->toolTip(), u"Группу можно составить из двух папок и более."_s);
}

// The counts are made in the pool while the choice of a year is applied directly, so the test
// waits after a change of catalog or album and not after a click on a year.
TEST_F(SidebarWidgetTest, YearStripShowsTheCountsAndSetsTheYear)
{
    YearStrip strip(window());
    strip.show();
    EXPECT_TRUE(strip.counting());
    ASSERT_TRUE(waitPoolResults());
    // This name hides the titles() helper for menu entries inside the test.
    auto titles = [&] {
        QStringList titles;
        for (QPushButton *button : strip.buttons())
            titles.append(button->text());
        return titles;
    };
    EXPECT_EQ(titles(), (QStringList{u"Все годы · 3"_s, u"2019 · 1"_s, u"2020 · 1"_s, u"2021 · 1"_s}));
    strip.buttons()[2]->click();
    EXPECT_EQ(view().selectedYear(), u"2020"_s);
    EXPECT_FALSE(strip.counting()) << "choosing a year counts nothing again";
    EXPECT_EQ(strip.entries()[2].chosen, true);
    strip.buttons()[2]->click();
    EXPECT_EQ(view().selectedYear(), u"2020"_s) << "choosing the chosen year again keeps it";
    // Album a1 narrows the count to 2 photos of different years. The strip goes from four buttons
    // to three, the total and two years, once the new counts arrive.
    view().setSelectedAlbum(u"a1"_s);
    EXPECT_EQ(strip.buttons().size(), 4) << "the buttons stay until the new counts arrive";
    ASSERT_TRUE(waitPoolResults());
    ASSERT_EQ(strip.buttons().size(), 3);
    EXPECT_EQ(strip.buttons()[0]->text(), u"Все годы · 2"_s);
    // The first button clears the year. It is the way back, since clicking the chosen year again
    // keeps it.
    strip.buttons()[0]->click();
    EXPECT_FALSE(view().selectedYear());

    // The album is dropped so that the totals below are over the whole catalog again.
    view().setSelectedAlbum(std::nullopt);
    ASSERT_TRUE(waitPoolResults());

    // Catalogs published one after the other leave the newest one's counts.
    Catalog later = widgetCatalog();
    later.photos.append(photo("p9", "z.jpg", "2019-02-02"));
    store().setData(later);
    // The copy already holds p9, so the second catalog has 3 + 2 = 5 photos, and 1 + 2 = 3 of them
    // from 2019. Counts from the first would read 4 and 2.
    later.photos.append(photo("p10", "y.jpg", "2019-03-03"));
    store().setData(later);
    ASSERT_TRUE(waitPoolResults());
    EXPECT_EQ(titles(), (QStringList{u"Все годы · 5"_s, u"2019 · 3"_s, u"2020 · 1"_s, u"2021 · 1"_s}));

    // Hidden, it counts nothing; shown again, it counts the catalog it missed.
    strip.hide();
    // Takes p10 out again, which brings the total from 5 to 4 and 2019 from 3 to 2. If the strip
    // did not count on being shown, it would still have the old figures.
    later.photos.removeLast();
    store().setData(later);
    EXPECT_FALSE(strip.counting());
    strip.show();
    ASSERT_TRUE(waitPoolResults());
    EXPECT_EQ(titles(), (QStringList{u"Все годы · 4"_s, u"2019 · 2"_s, u"2020 · 1"_s, u"2021 · 1"_s}));
}

// A person's name of any length is cut with "…" in the people album editor's list, its whole name in
// the item's tooltip, so the list never scrolls sideways; a name that fits is shown whole.
TEST_F(SidebarWidgetTest, ThePeopleAlbumEditorCutsALongNameRatherThanScrollSideways)
{
    const QString longName = QString(150, u'Ж');
    Catalog catalog = widgetCatalog();
    catalog.people = {fixture::person("h1", "Анна"), fixture::person("h2", longName.toUtf8().constData())};
    store().setData(catalog);
    QDialog sheet;
    // Adding the editor to the sheet's layout makes the sheet its parent, so the sheet deletes it
    // at the end of the test.
    auto *editor = new PeopleAlbumEditor(PeopleAlbumDraft{}, store(), sheet);
    (new QVBoxLayout(&sheet))->addWidget(editor);
    sheet.resize(620, 600);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QListWidget *list = editor->peopleList();
    // Items are looked up by the person's id kept in their user role, so the test does not rely on
    // the order in which the editor lists people.
    QMap<QString, QListWidgetItem *> items;
    for (int row = 0; row < list->count(); ++row)
        items.insert(list->item(row)->data(Qt::UserRole).toString(), list->item(row));
    ASSERT_TRUE(items.contains(u"h1"_s) && items.contains(u"h2"_s));
    EXPECT_EQ(items[u"h1"_s]->text(), u"Анна"_s);
    EXPECT_TRUE(items[u"h1"_s]->toolTip().isEmpty());
    EXPECT_TRUE(items[u"h2"_s]->text().endsWith(u'…')) << items[u"h2"_s]->text().toStdString();
    EXPECT_EQ(items[u"h2"_s]->toolTip(), plainToolTip(longName));
    QApplication::processEvents();
    // A maximum of 0 means that there is nothing to scroll to. The layout has to be up to date for
    // this, hence the events processed just before.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
    EXPECT_LE(list->visualItemRect(items[u"h2"_s]).right(), list->viewport()->width());
}

// Takes the editor from an existing album, through the loss of that album, to saving a new one, to
// check that the fields and the save button follow the picker.
TEST_F(SidebarWidgetTest, AlbumEditorFollowsTheCatalogAndClosesOnSave)
{
    QDialog sheet;
    AlbumEditor editor(AlbumDraft::make(std::nullopt, {u"p1"_s}), store(), sheet);
    ASSERT_TRUE(editor.picker());
    // The entry for a new album comes first, followed by a1 and a2.
    EXPECT_EQ(editor.picker()->count(), 3);
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    editor.picker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
    // user, so the test emits it to stand in for one.
    Q_EMIT editor.picker()->activated(2);
    EXPECT_TRUE(editor.nameField()->isHidden());
    EXPECT_TRUE(editor.saveButton()->isEnabled());

    Catalog without = widgetCatalog();
    // Removes a2, the album now picked. The editor has to fall back to the new-album entry, where
    // a name is required again, so the field returns and saving is disabled.
    without.albums->removeLast();
    store().setData(without);
    EXPECT_EQ(editor.picker()->count(), 2);
    EXPECT_EQ(editor.picker()->currentIndex(), 0);
    EXPECT_FALSE(editor.nameField()->isHidden());
    EXPECT_FALSE(editor.saveButton()->isEnabled());

    QTest::keyClicks(editor.nameField(), u"Winter"_s);
    ASSERT_TRUE(editor.saveButton()->isEnabled());
    editor.saveButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    // Compares the first three arguments of the command; what follows them is not looked at here.
    EXPECT_EQ(sent[0].mid(0, 3), (QStringList{u"save-album"_s, QString(), u"Winter"_s}));
}

TEST_F(SidebarWidgetTest, FolderGroupEditorTicksFoldersAndCountsThem)
{
    QDialog sheet;
    FolderGroupDraft draft;
    draft.roots = {u"r1"_s};
    FolderGroupEditor editor(draft, store(), sheet);
    ASSERT_EQ(editor.folderList()->count(), 2);
    // The group a folder is in is a line of its own under the folder's name.
    EXPECT_EQ(editor.folderList()->item(0)->text(), u"Отпуск"_s);
    EXPECT_EQ(editor.folderList()->item(0)->data(FolderGroupEditor::groupLineRole), u"Группа: Все диски"_s);
    EXPECT_EQ(editor.countLabel()->text(), u"Выбрано папок: 1"_s);
    // Two ticked folders are not enough to save: the button stays disabled until a name is typed.
    editor.folderList()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(editor.countLabel()->text(), u"Выбрано папок: 2"_s);
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    QTest::keyClicks(editor.nameField(), u"Disks"_s);
    EXPECT_TRUE(editor.saveButton()->isEnabled());
}

// A catalog that arrives while the user clicks a folder's box (a face pass, a folder check ends) leaves
// the folders as they were: the click still ticks the box it was made on.
TEST_F(SidebarWidgetTest, AFolderBoxClickedAsACatalogArrivesIsTicked)
{
    QDialog sheet;
    FolderGroupEditor editor(FolderGroupDraft{}, store(), sheet);
    editor.resize(620, 500);
    editor.show();
    QListWidget *folders = editor.folderList();
    QApplication::processEvents();
    QListWidgetItem *first = folders->item(0);
    ASSERT_TRUE(first);
    // Rebuilds the item's style option to ask the style where the box is drawn. Without the check
    // indicator feature the style would reserve no place for a box, and the click would miss it.
    QStyleOptionViewItem option;
    option.initFrom(folders->viewport());
    option.rect = folders->visualItemRect(first);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.font = folders->font();
    const QPoint box =
        folders->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, folders).center();

    // The catalog is published between press and release. If the list were refilled then, the
    // pressed item would be gone and the release would tick nothing.
    QTest::mousePress(folders->viewport(), Qt::LeftButton, {}, box);
    store().setData(widgetCatalog());
    QTest::mouseRelease(folders->viewport(), Qt::LeftButton, {}, box);
    ASSERT_TRUE(folders->item(0));
    EXPECT_EQ(folders->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(editor.countLabel()->text(), u"Выбрано папок: 1"_s);
}

// The picker keeps no draft to be applied later: the window's set changes with the tick itself,
// and removing a chip has to clear the set and untick the list as well.
TEST_F(SidebarWidgetTest, JointPickerTicksGoStraightIntoTheWindowAndChipsRemoveThem)
{
    QDialog sheet;
    JointPeoplePicker picker(view(), store(), sheet);
    ASSERT_EQ(picker.peopleList()->count(), 2);
    EXPECT_EQ(picker.chosenTitle()->text(), u"Выбранные люди · 0"_s);
    picker.peopleList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(view().jointPeople(), QSet<QString>{u"h1"_s});
    EXPECT_EQ(picker.countLabel()->text(), u"Выбрано: 1"_s);
    ASSERT_EQ(picker.chipButtons().size(), 1);
    EXPECT_EQ(picker.chipButtons()[0]->accessibleName(), u"Убрать из выбранных: Анна"_s);
    picker.chipButtons()[0]->click();
    EXPECT_TRUE(view().jointPeople().isEmpty());
    EXPECT_EQ(picker.peopleList()->item(0)->checkState(), Qt::Unchecked);
    picker.searchField()->setText(u"бор"_s);
    EXPECT_EQ(picker.peopleList()->count(), 1);
    // One of these ids is in no row of the list. Reset has to empty the whole set, so unticking
    // the listed people would not be enough.
    view().setJointPeople({u"h2"_s, u"gone"_s});
    picker.resetButton()->click();
    EXPECT_TRUE(view().jointPeople().isEmpty());
    // Reset leaves the sheet open; it is the show button that accepts it.
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    picker.showButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

} // namespace
