/*
 * Drives the photo grid through a real window and store from the fixture: tests send clicks, keys,
 * drags and menu commands, then read the outcome from the view state, the store or the recorded
 * service calls. `PhotoGridController` turns input into changes of that state, and the pane, its
 * grid and the section's shown list follow it. Copying, revealing and the check for a file go
 * through replaceable services, so no test depends on real files or a file manager. Tests that
 * need widgets call `showPane()` first; the others work on the controller or the section alone.
 */
#include "grid/PhotoGridController.h"

#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridScrollController.h"
#include "grid/PhotoGridView.h"
#include "grid/PhotoViewerLists.h"
#include "grid/PhotosPane.h"
#include "grid/PhotosWelcomeView.h"
#include "kit/PhotoKeyboard.h"
#include "store/Images.h"
#include "support/MainWindowFixture.h"
#include "support/ManualTimerSource.h"
#include "support/WidgetTestApplication.h"

#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>

namespace {

// The members from `copied` down record what the services were asked to do, or, for `existing`,
// decide what they answer. gtest builds a new fixture object for each test, so they start empty.
class PhotoGridControllerTest : public MainWindowFixture
{
protected:
    // The base comes first because `window()` and `store()` are used right after it. `existing` is
    // empty at the start, so each file counts as missing until a test inserts its path.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(catalog());
        PhotoActionServices services;
        services.copyPhotos = [this](const QList<Photo> &photos) { copied = fixture::ids(photos); };
        services.revealFiles = [this](const QStringList &paths) { revealed.append(paths); };
        services.fileExists = [this](const QString &path) { return existing.contains(path); };
        controller = std::make_unique<PhotoGridController>(window(), services, timers);
    }
    // Taken down in the reverse order of building: the pane was built on the controller and the
    // window, the controller on the window. Left to the member destructors, both would go only
    // after the base's `TearDown` had already run.
    void TearDown() override
    {
        pane.reset();
        controller.reset();
        MainWindowFixture::TearDown();
    }

    // The pane with its grid, shown, 3 columns of 190-point cards wide.
    PhotosPane &showPane()
    {
        pane = std::make_unique<PhotosPane>(window(), *controller);
        // The test's own image cache: its loads end with the test, not after the application.
        pane->grid()->setImages(images);
        // A bare widget stands in for the viewer, so tests can see that one was opened without
        // building the real one.
        pane->setViewerFactory(
            [](const PhotoSelection &, const PhotosPane::ViewerHooks &) { return new QWidget; });
        // The fixed part comes to 32 + 570 + 36 + 20 = 658, with the scroll bar's width on top.
        // The 20 to spare is far less than the 190 of another card, so the grid stays at three
        // columns, which the arrow key test counts on.
        pane->resize(32 + 3 * 190 + 2 * 18 + 20 + pane->grid()->verticalScrollBar()->sizeHint().width(), 600);
        pane->show();
        return *pane;
    }
    // Each path is made from the photo's `rel`, so the paths that the reveal test compares are
    // known.
    static Catalog catalog()
    {
        Catalog c = sampleCatalog();
        for (Photo &p : c.photos)
            p.path = QStringLiteral("/photos/Отпуск/") + p.rel;
        return c;
    }
    // The id must be in the store's index, as the result of `find` is dereferenced at once. What
    // comes back is a reference into that index; tests that use the photo across later steps take
    // a copy.
    const Photo &photo(const char *id) { return *store().index().photos.find(QString::fromLatin1(id)); }
    // Card frames are in content coordinates but mouse events are in viewport coordinates, so the
    // scrolled offset is subtracted. With the content scrolled down by 100, a centre at y 250 is
    // clicked at 150.
    QPoint centreOf(const ViewRect &rect)
    {
        const ViewRect visible = pane->grid()->visibleContent();
        return QPoint(int(rect.x + rect.width / 2 - visible.x), int(rect.y + rect.height / 2 - visible.y));
    }
    // `index` is a place in the grid, not in the catalog. The final `false` asks for the geometry
    // of a card without the review line, so this suits only photos that are not under review.
    PhotoCardGeometry card(qsizetype index)
    {
        return PhotoCardGeometry(pane->grid()->layout().cardFrame(index), view().size(), false);
    }

    // Declared before the controller and the pane, and so destroyed after them: the grid uses this
    // cache and the controller was given `timers`.
    Images images{1024 * 1024, 1};
    ManualTimerSource timers;
    std::unique_ptr<PhotoGridController> controller;
    std::unique_ptr<PhotosPane> pane;
    QStringList copied;
    QList<QStringList> revealed;
    QSet<QString> existing;
};

TEST_F(PhotoGridControllerTest, TheGridShowsTheShownListAndHandsItsWidthToTheWindow)
{
    PhotosPane &p = showPane();
    EXPECT_EQ(fixture::ids(p.grid()->photos()), fixture::ids(window().photos().shownPhotos()));
    EXPECT_EQ(p.grid()->layout().count(), 3);
    // The width handed over is the viewport's, which leaves out the scroll bar.
    EXPECT_EQ(view().gridWidth(), p.grid()->viewport()->width());

    // Only the view state is changed here; the grid has to pick up the new list, and below the new
    // card size, without being told.
    view().setSearch(QStringLiteral("b.jpg"));
    EXPECT_EQ(fixture::ids(p.grid()->photos()), QList<QString>{QStringLiteral("p2")});
    EXPECT_EQ(p.grid()->layout().count(), 1);
    view().setSize(150);
    EXPECT_EQ(p.grid()->cardSize(), 150);
}

TEST_F(PhotoGridControllerTest, ShownListAndTitleFollowEachFilter)
{
    Catalog c = catalog();
    // p4's date is chosen to fall between those of p1 and p2, so sorting by date gives p3, p1, p4,
    // p2, which differs from the order by name. The root's title is the last folder of its path.
    c.roots.append(Root{.id = "r2", .path = "/photos/Дача", .online = true});
    c.photos.append(fixture::photo("p4", "d.jpg", "2020-08-01", "r2"));
    store().setData(c);
    const PhotosSection &photos = window().photos();
    const auto shown = [&] { return fixture::ids(photos.shownPhotos()); };
    using List = QList<QString>;

    EXPECT_EQ(shown(), (List{"p1", "p2", "p3", "p4"})); // by file name, ascending
    EXPECT_EQ(photos.photoTitle(), "Все фотографии");
    view().setPhotosByDate(true);
    EXPECT_EQ(shown(), (List{"p3", "p1", "p4", "p2"}));
    view().setPhotosAscending(false);
    EXPECT_EQ(shown(), (List{"p2", "p4", "p1", "p3"}));
    view().setPhotosByDate(false);
    view().setPhotosAscending(true);

    // Each filter is cleared before the next is set, so every list below results from one filter
    // alone.
    view().setSelectedRoot(QStringLiteral("r2"));
    EXPECT_EQ(shown(), List{"p4"});
    EXPECT_EQ(photos.photoTitle(), "Дача");
    view().setSelectedRoot(std::nullopt);

    view().setSelectedAlbum(QStringLiteral("a1"));
    EXPECT_EQ(shown(), (List{"p1", "p2"}));
    EXPECT_EQ(photos.photoTitle(), "Лето");
    view().setSelectedAlbum(QStringLiteral("gone")); // an album that no longer exists filters nothing
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(photos.photoTitle(), "Все фотографии");
    view().setSelectedAlbum(std::nullopt);

    view().setSelectedYear(QStringLiteral("2020"));
    EXPECT_EQ(shown(), (List{"p1", "p4"}));
    view().setSelectedYear(std::nullopt);

    view().setJointPeople({QStringLiteral("h1"), QStringLiteral("h2")});
    EXPECT_TRUE(shown().isEmpty()); // no photo shows both confirmed
    view().setJointPeople({QStringLiteral("h2")});
    EXPECT_EQ(shown(), List{"p2"});
    view().setJointPeople({});

    // The place filter keeps the display order; ids outside the list leave nothing, the year strip
    // ignores it.
    view().setPlaceFilter(
        PlacePhotoFilter{{QStringLiteral("p3"), QStringLiteral("p1")}, QStringLiteral("Рим")});
    EXPECT_EQ(shown(), (List{"p1", "p3"}));
    EXPECT_EQ(photos.yearSourcePhotos().size(), 4);
    view().setPlaceFilter(PlacePhotoFilter{{QStringLiteral("nowhere")}, QStringLiteral("Рим")});
    EXPECT_TRUE(shown().isEmpty());
    view().setPlaceFilter(std::nullopt);

    view().setSearch(QStringLiteral("c.jpg"));
    EXPECT_EQ(shown(), List{"p3"});
}

TEST_F(PhotoGridControllerTest, APlaceFilteredListIsMadeOnceWhileNothingChanges)
{
    store().setData(catalog());
    const PhotosSection &photos = window().photos();
    view().setPlaceFilter(
        PlacePhotoFilter{{QStringLiteral("p3"), QStringLiteral("p1")}, QStringLiteral("Рим")});
    // `QList` shares its data between copies, so equal `constData()` pointers mean that the same
    // list was handed out twice. Holding `first` keeps its buffer alive, so a list made anew could
    // not land on the same address by chance.
    const QList<Photo> first = photos.shownPhotos();
    EXPECT_EQ(photos.shownPhotos().constData(), first.constData());
    EXPECT_EQ(photos.shownPhotoIDs().constData(), photos.shownPhotoIDs().constData());

    // Another place, or another order of the same photos, makes the list anew.
    view().setPlaceFilter(PlacePhotoFilter{{QStringLiteral("p3")}, QStringLiteral("Рим")});
    EXPECT_EQ(fixture::ids(photos.shownPhotos()), QList<QString>{"p3"});
    view().setPlaceFilter(
        PlacePhotoFilter{{QStringLiteral("p3"), QStringLiteral("p1")}, QStringLiteral("Рим")});
    // The filter's ids are the same as before; only the direction changes, from p1, p3 to p3, p1.
    // A list kept by the filter alone would be out of date here.
    view().setPhotosAscending(false);
    EXPECT_EQ(fixture::ids(photos.shownPhotos()), (QList<QString>{"p3", "p1"}));
}

TEST_F(PhotoGridControllerTest, ClicksOnCardsSelectAndAPlainThumbnailClickOpensThePhotoInline)
{
    PhotosPane &p = showPane();
    const QList<QString> order = fixture::ids(window().photos().shownPhotos());
    // The first click lands on the labels because a plain click on the thumbnail would open the
    // photo. It sets the anchor at card 0, and the Shift click on card 2 then checks the whole
    // range 0 to 2; with Shift held, the thumbnail does not open.
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, {}, centreOf(card(0).labels()));
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(card(2).thumbnail()));
    EXPECT_EQ(view().checkedPhotos(), QSet<QString>(order.cbegin(), order.cend()));
    EXPECT_EQ(view().selectedPhotoID(), order[2]);
    EXPECT_EQ(view().selectionAnchor(), order[0]);
    EXPECT_EQ(store().menuPhotoIDs(), order);

    // The check box takes card 1 out of the checked set and still makes it the selected photo.
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, {}, centreOf(card(1).checkBox()));
    EXPECT_FALSE(view().checkedPhotos().contains(order[1]));
    EXPECT_EQ(view().selectedPhotoID(), order[1]);

    // Opening a photo also replaces the checked set: cards 0 and 2 were still checked from the
    // range, and afterwards only the opened one is, so menu commands apply to what the viewer
    // shows.
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, {}, centreOf(card(1).thumbnail()));
    ASSERT_TRUE(view().inlinePreview());
    EXPECT_EQ(view().inlinePreview()->photo.id, order[1]);
    EXPECT_EQ(view().checkedPhotos(), QSet<QString>{order[1]});
    EXPECT_EQ(store().menuPhotoIDs(), QStringList{order[1]});
    ASSERT_TRUE(p.viewer());
    // The grid's keys must be off while the viewer is open, or an arrow key would move the hidden
    // grid's selection too.
    EXPECT_FALSE(p.keyboard()->configuration().enabled);

    // The viewer's close returns to the grid, whose keys work again.
    window().photos().closeInlinePreview();
    EXPECT_FALSE(p.viewer());
    EXPECT_TRUE(p.keyboard()->configuration().enabled);
}

TEST_F(PhotoGridControllerTest, EmptySpaceClearsAndArrowsMoveByTheGridsColumns)
{
    PhotosPane &p = showPane();
    const QList<QString> order = fixture::ids(window().photos().shownPhotos());
    EXPECT_TRUE(controller->handleGridKey(Qt::Key_Right, {}));
    EXPECT_EQ(view().selectedPhotoID(), order[0]); // nothing selected: the first photo
    // Down from index 0 aims at 0 + 3 = 3, one past the last photo, and is held at index 2.
    EXPECT_TRUE(controller->handleGridKey(Qt::Key_Down, {}));
    EXPECT_EQ(view().selectedPhotoID(), order[2]); // 3 columns: clamped to the last
    const qint64 token = view().gridFocusToken();

    // Three photos fill a single row, and a point 500 down lies below it in a pane 600 high.
    QTest::mouseClick(p.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 500));
    EXPECT_TRUE(view().checkedPhotos().isEmpty());
    EXPECT_FALSE(view().selectedPhotoID());
    EXPECT_FALSE(view().selectionAnchor());
    EXPECT_GT(view().gridFocusToken(), token);
    // The key view took the focus with the new token.
    EXPECT_EQ(p.window()->focusWidget(), p.keyboard()->keyView());
}

TEST_F(PhotoGridControllerTest, RubberBandChecksTheCardsItCoversAndScrollsOnlyForABand)
{
    showPane();
    const QList<QString> order = fixture::ids(window().photos().shownPhotos());
    const ViewRect first = pane->grid()->layout().cardFrame(0);
    const ViewRect second = pane->grid()->layout().cardFrame(1);
    // The band is driven by direct calls, with no mouse button really down, so the probe has to
    // report it as held.
    pane->grid()->setLeftButtonProbe([] { return true; });

    // From a card: no band, no scrolling.
    controller->beginOrUpdatePhotoRectangle({first.x + 2, first.y + 2}, {second.x + 5, second.y + 5}, {0, 0},
                                            {});
    EXPECT_FALSE(view().dragStart());
    EXPECT_FALSE(view().shares().gridScroller->running());
    controller->endPhotoRectangle();

    // The start lies in the gap just under card 0, and the band runs up and right from there to 5
    // points inside card 1. It crosses both cards but not card 2. The third argument, at y 700, is
    // below the 600 high pane, which is what sets the scroller going.
    const ViewPoint start{first.x + 10, first.y + first.height + 5};
    controller->beginOrUpdatePhotoRectangle(start, {second.x + 5, second.y + 5}, {10, 700}, {});
    EXPECT_EQ(view().checkedPhotos(), (QSet<QString>{order[0], order[1]}));
    EXPECT_TRUE(view().shares().gridScroller->running());
    // Ending the band has to stop the scroller and clear the drag start; the photo at the band's
    // first card stays as the anchor and the one at its last card is selected.
    controller->endPhotoRectangle();
    EXPECT_FALSE(view().shares().gridScroller->running());
    EXPECT_EQ(view().selectedPhotoID(), order[1]);
    EXPECT_EQ(view().selectionAnchor(), order[0]);
    EXPECT_FALSE(view().dragStart());

    // The other order fills the same frames: the band meets the photos now in those places.
    view().setPhotosAscending(!view().photosAscending());
    const QList<QString> reversed = fixture::ids(window().photos().shownPhotos());
    ASSERT_EQ(reversed.first(), order.last());
    // The band is the same as before, but the places now hold p3 and p2. p1, checked by the first
    // band, must be gone: without a modifier a new band replaces the checked set.
    controller->beginOrUpdatePhotoRectangle(start, {second.x + 5, second.y + 5}, {10, 10}, {});
    controller->endPhotoRectangle();
    EXPECT_EQ(view().checkedPhotos(), (QSet<QString>{reversed[0], reversed[1]}));
    EXPECT_EQ(view().selectedPhotoID(), reversed[1]);
}

TEST_F(PhotoGridControllerTest, MenuPhotoCommandsReachTheStoreAndTheSheets)
{
    // Goes in through the window's section, not the controller, so the link between the two is
    // tested as well.
    window().photos().performPhotoAction(KestrelaMenuAction::rotateClockwise,
                                         {QStringLiteral("p2"), QStringLiteral("gone")});
    const QList<QStringList> sent = sentCommands();
    // Both photos travel in one command of three parts: its name, one argument starting with @,
    // and the direction. The ids are not spread over separate arguments.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first(), QStringLiteral("photo-rotate"));
    ASSERT_EQ(sent[0].size(), 3);
    EXPECT_TRUE(sent[0][1].startsWith(u'@'));
    EXPECT_EQ(sent[0][2], QStringLiteral("clockwise"));

    // Deletion drops the unknown id before the draft is made, while the album draft below keeps
    // it.
    controller->performPhotoAction(KestrelaMenuAction::deletePhoto,
                                   {QStringLiteral("gone"), QStringLiteral("p3")});
    ASSERT_TRUE(view().deletePhotosDraft());
    EXPECT_EQ(fixture::ids(view().deletePhotosDraft()->photos), QList<QString>{QStringLiteral("p3")});
    controller->performPhotoAction(KestrelaMenuAction::addToAlbum,
                                   {QStringLiteral("p1"), QStringLiteral("gone")});
    ASSERT_TRUE(view().albumDraft());
    EXPECT_EQ(view().albumDraft()->photoIDs, (QStringList{QStringLiteral("p1"), QStringLiteral("gone")}));
    controller->performPhotoAction(KestrelaMenuAction::editLocation, {QStringLiteral("p1")});
    ASSERT_TRUE(view().batchMetadataDraft());
    EXPECT_EQ(view().batchMetadataDraft()->section, QStringLiteral("location"));
    controller->performPhotoAction(KestrelaMenuAction::renamePhoto, {QStringLiteral("p2")});
    ASSERT_TRUE(view().renamePhoto());
    EXPECT_EQ(view().renamePhoto()->id, QStringLiteral("p2"));
    controller->performPhotoAction(KestrelaMenuAction::copyPhoto, {QStringLiteral("p2")});
    EXPECT_EQ(copied, QList<QString>{QStringLiteral("p2")});

    // Away from the photos tab the same open command uses the sheet, so `preview()` is set and
    // `inlinePreview()` stays empty.
    view().setTab(ContentView::peopleTab);
    controller->performPhotoAction(KestrelaMenuAction::openPhoto, {QStringLiteral("p2")});
    ASSERT_TRUE(view().preview());
    EXPECT_FALSE(view().inlinePreview());
}

TEST_F(PhotoGridControllerTest, RevealShowsAnExistingFileAndRechecksAMissingOne)
{
    const Photo p1 = photo("p1");
    existing.insert(p1.path);
    controller->reveal(p1);
    EXPECT_EQ(revealed, QList<QStringList>{QStringList{p1.path}});

    // p2's path is not in `existing`, so nothing more is revealed, the count stays at 1 and the
    // status line changes instead.
    controller->performContextItem(PhotoContextItem::reveal, photo("p2"));
    EXPECT_EQ(revealed.size(), 1);
    EXPECT_EQ(store().status(), PhotoGridController::revealStatus);

    // The menu command hands both paths on, p2's included, although `existing` still lacks it: the
    // check for a missing file belongs to revealing a single photo.
    controller->performPhotoAction(KestrelaMenuAction::revealPhoto,
                                   {QStringLiteral("p1"), QStringLiteral("p2")});
    EXPECT_EQ(revealed.last(), (QStringList{p1.path, photo("p2").path}));
}

TEST_F(PhotoGridControllerTest, ThePaneShowsTheWelcomeWhileTheCatalogHasNoPhoto)
{
    store().setData(Catalog::empty());
    PhotosPane &p = showPane();
    auto *pages = qobject_cast<QStackedLayout *>(p.layout());
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->currentWidget(), p.welcome());
    // The pane is already on screen, so this checks that it changes pages when the catalog
    // changes, not just when it is built. The page is the grid's parent, as the grid sits inside a
    // container.
    store().setData(catalog());
    EXPECT_EQ(pages->currentWidget(), p.grid()->parentWidget());
}

TEST_F(PhotoGridControllerTest, TheGridShowsTheSelectedPhotoWhenItComesBack)
{
    Catalog c = catalog();
    // The names z00 to z59 sort after those of the sample photos, and the padding to two digits
    // makes text order match number order, so q59 is the last card. With 63 photos in 3 columns it
    // is in row 21, well below the first screen.
    for (int i = 0; i < 60; ++i)
        c.photos.append(fixture::photo(qPrintable(QStringLiteral("q%1").arg(i, 2, 10, QChar(u'0'))),
                                       qPrintable(QStringLiteral("z%1.jpg").arg(i, 2, 10, QChar(u'0')))));
    store().setData(c);
    PhotosPane &p = showPane();
    const Photo last = photo("q59");
    controller->openInlinePreview(last);
    EXPECT_FALSE(p.grid()->isVisible());
    // Scrolled back to the top while hidden, so the grid must itself bring q59 into view on its
    // return; an old scroll position could otherwise pass the test.
    p.grid()->verticalScrollBar()->setValue(0);
    window().photos().closeInlinePreview();
    ASSERT_TRUE(p.grid()->isVisible());
    const ViewRect frame = p.grid()->layout().cardFrame(p.grid()->indexOf(QStringLiteral("q59")));
    const ViewRect visible = p.grid()->visibleContent();
    EXPECT_GE(frame.y, visible.y);
    // Frames are fractional but a scroll bar holds whole numbers, so the lower edge is allowed one
    // point of rounding.
    EXPECT_LE(frame.y + frame.height, visible.y + visible.height + 1);
}

TEST_F(PhotoGridControllerTest, ViewerListsFollowTheSection)
{
    Catalog c = catalog();
    c.faces.append(fixture::face("f6", "p1", "h2", 1, 1));
    c.faces.append(fixture::face("f7", "p1", "h1", 1)); // a second face of Анна on p1
    store().setData(c);
    // Made once and asked again after each change below, so it must read the tab, the person and
    // the mode on every call and not when it is built.
    const PhotoViewerLists lists(view(), window().photos(), store());
    const QList<QString> shown = fixture::ids(window().photos().shownPhotos());
    EXPECT_EQ(fixture::ids(lists.previewPhotos()), shown);

    view().setTab(ContentView::peopleTab);
    // No person open: the sheet steps through the catalog, the inline viewer through nothing.
    EXPECT_EQ(fixture::ids(lists.previewPhotos()), (QList<QString>{"p1", "p2", "p3"}));
    EXPECT_TRUE(lists.inlineViewerPhotos().isEmpty());

    view().setSelectedPerson(QStringLiteral("h1"));
    // Confirmed faces first (p1, once although two faces lie on it), then the unconfirmed one.
    EXPECT_EQ(fixture::ids(lists.previewPhotos()), (QList<QString>{"p1", "p2"}));
    EXPECT_EQ(fixture::ids(lists.inlineViewerPhotos()), (QList<QString>{"p1", "p2"}));

    // The inline viewer's slideshow plays the viewer's photos, titled after the section.
    controller->playSlideshow(lists.inlineViewerPhotos(), QStringLiteral("p2"));
    EXPECT_EQ(slideshow->shownPhotos, (QList<QString>{"p1", "p2"}));
    EXPECT_EQ(slideshow->shownStart, QStringLiteral("p2"));
    EXPECT_EQ(slideshow->shownTitle, window().people().peopleTitle());

    // The mode changes where the list comes from: the person's p1, p2 gives way to p1 alone.
    view().setPeopleMode(ContentView::ignoredMode);
    EXPECT_EQ(fixture::ids(lists.previewPhotos()), QList<QString>{"p1"});
}

TEST_F(PhotoGridControllerTest, FaceDrawingFromThePeopleSectionOpensThePhotoAmongAllPhotos)
{
    controller->toggleInlineFaceDrawing(); // nothing selected: nothing happens
    EXPECT_FALSE(view().inlinePreview());

    {
        // All four setters run during the lifetime of `change`, which ends at the closing brace,
        // before the toggle is called. The root and the search are set so that the test can see
        // them cleared.
        ContentView::Change change(view());
        view().setSelectedRoot(QStringLiteral("r1"));
        view().setSearch(QStringLiteral("a"));
        view().setTab(ContentView::peopleTab);
        view().setSelectedPhotoID(QStringLiteral("p2"));
    }
    // One call has to do several things: go to the photos tab, drop the filters so that p2 is
    // among the shown photos, open it inline and turn drawing on.
    controller->toggleInlineFaceDrawing();
    EXPECT_EQ(view().tab(), ContentView::photosTab);
    EXPECT_FALSE(view().selectedRoot());
    EXPECT_TRUE(view().search().isEmpty());
    ASSERT_TRUE(view().inlinePreview());
    EXPECT_EQ(view().inlinePreview()->photo.id, QStringLiteral("p2"));
    EXPECT_TRUE(view().drawingInlineFace());

    // The second toggle only ends the drawing; the viewer stays open on the photo.
    controller->toggleInlineFaceDrawing();
    EXPECT_FALSE(view().drawingInlineFace());
    EXPECT_TRUE(view().inlinePreview());
}

} // namespace
