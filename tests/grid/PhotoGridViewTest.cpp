/*
 * Drives a real grid widget with mouse events, new photo lists and scrolling, and checks what it
 * signals, paints, loads and tells assistive technologies. One fixture shows 50 photos without
 * pictures; the other writes thumbnail files and loads them through a cache whose decoding a test
 * can hold. Painting is judged by recording the regions of paint events and by comparing the
 * screen with a fresh render. Tests about keeping a photo in place inject a pointer position, so
 * the real cursor has no say. Steps that finish in the event loop or the decoder are waited for
 * before results are read.
 */
#include "grid/PhotoGridView.h"

#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoCardMenu.h"
#include "grid/PhotoCardPainter.h"
#include "model/CatalogIndex.h"
#include "store/Images.h"
#include "store/PerformanceTrace.h"
#include "support/EventLoopWait.h"
#include "support/HeldImages.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"
#include "support/WidgetTestApplication.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The ids p0, p1 and so on equal the index, so the photo in a signal tells its place in this list.
// No thumbnail path is set, so these cards have no picture file.
QList<Photo> photos(int count)
{
    QList<Photo> list;
    for (int i = 0; i < count; ++i)
        list.append(
            Photo{.id = QStringLiteral("p%1").arg(i), .rel = QStringLiteral("trip/IMG_%1.jpg").arg(i)});
    return list;
}

QPoint viewportPoint(const PhotoGridView &view, const ViewRect &contentRect)
{
    // The scroll offset is taken away here, so the point found is right until the view scrolls.
    const ViewRect visible = view.visibleContent();
    return QPoint(int(contentRect.x + contentRect.width / 2 - visible.x),
                  int(contentRect.y + contentRect.height / 2 - visible.y));
}

// The parts of a widget it was asked to paint, from the moment this watch was put on it.
class PaintedRegions : public QObject
{
public:
    // The filter sees events from here on, so earlier paints are not in the record. Qt removes it
    // when this object is destroyed.
    explicit PaintedRegions(QWidget *surface) : m_surface(surface) { surface->installEventFilter(this); }
    QRegion painted;

    // Delivers what was posted and waits until every update asked for so far has been painted: one
    // pixel of the grid's padding, updated last, is painted with or after all of them. That pixel is
    // then left out of `painted`.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        // The corner pixel lies left of the first column, whose cards start 16 points in, at any
        // vertical scroll. Painting it touches no card.
        const QRect sentinel(0, 0, 1, 1);
        m_surface->update(sentinel);
        EXPECT_TRUE(waitUntil([&] { return painted.contains(sentinel.topLeft()); }));
        // Taken out so that the record holds what the view itself asked for, and so that a later
        // settle waits for a new paint of it.
        painted -= sentinel;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Regions of several paint events add up. The exact region is needed, since a bounding
        // rectangle would also cover the space between two distant cards.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Returning false passes the event on, so the widget still paints.
        return false;
    }

private:
    QWidget *m_surface;
};

void paintPending(QWidget *surface)
{
    // Lives for this one settle. Paints asked for by earlier steps are done when it returns and
    // don't end up in a watch installed afterwards.
    PaintedRegions(surface).settle();
}

// What the screen shows of the grid, against the grid painted whole just now.
QImage gridOnScreen(PhotoGridView &view)
{
    // The grab takes coordinates within the window, so the viewport's place in it is worked out
    // first.
    const QPoint at = view.viewport()->mapTo(view.window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(view.window()->winId(), at.x(), at.y(), view.viewport()->width(),
                     view.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage gridPaintedWhole(PhotoGridView &view)
{
    // The same pixel format as the screen image, so that the two can be compared directly.
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The cards' frames in viewport coordinates, widened by `margin`.
QRegion cardFrames(const PhotoGridView &view, std::pair<qsizetype, qsizetype> cards, double margin)
{
    const ViewRect visible = view.visibleContent();
    QRegion frames;
    // The pair is half-open, as cardsBetween returns it.
    for (qsizetype i = cards.first; i < cards.second; ++i) {
        const ViewRect frame = view.layout().cardFrame(i);
        // toAlignedRect rounds outward, so a pixel that a frame covers in part still belongs to
        // it.
        frames += QRectF(frame.x - visible.x - margin, frame.y - visible.y - margin, frame.width + 2 * margin,
                         frame.height + 2 * margin)
                      .toAlignedRect();
    }
    return frames;
}

struct Grid
{
    // Declared before the view, so the cache is destroyed after the view that uses it.
    Images images{1024 * 1024, 1};
    PhotoGridView view;

    Grid()
    {
        widgetTestApplication();
        view.setImages(images);
        view.resize(500, 400);
        view.show();
        view.setPhotos(photos(50));
    }
    QWidget *surface() { return view.viewport(); }
};

TEST(PhotoGridViewTest, LaysOutEveryCardAndOnlyAgainWhenAFrameMoves)
{
    Grid grid;
    // The spy starts after the fixture's own layout, so its count covers just the changes made
    // below.
    QSignalSpy laidOut(&grid.view, &PhotoGridView::layoutChanged);
    grid.view.setCardSize(120);
    EXPECT_EQ(laidOut.size(), 1);
    EXPECT_EQ(grid.view.layout().count(), 50);
    // The same list again is no new layout.
    grid.view.setPhotos(grid.view.photos());
    // A copy with the same cards (as a place filter makes on every read) keeps the layout too.
    QList<Photo> copy = grid.view.photos();
    // The copy gets storage of its own, so the view can't recognize it by a shared pointer and has
    // to compare the photos.
    copy.detach();
    // A thumbnail path has no part in the frames, so no new layout is due, but the view must still
    // hold the new list.
    copy[3].thumb = QStringLiteral("/new/thumbnail.jpg");
    grid.view.setPhotos(copy);
    EXPECT_EQ(laidOut.size(), 1);
    EXPECT_EQ(grid.view.photos()[3].thumb, "/new/thumbnail.jpg");
    // Other photos in the same places: the frames stand, and clicks reach the new photos.
    QList<Photo> others = photos(50);
    std::reverse(others.begin(), others.end());
    grid.view.setPhotos(others);
    EXPECT_EQ(laidOut.size(), 1);
    QSignalSpy labels(&grid.view, &PhotoGridView::labelsClicked);
    // Frame 0 stands where it did but now belongs to p49, which was the last photo before the list
    // was reversed.
    const PhotoCardGeometry card(grid.view.layout().cardFrame(0), grid.view.cardSize(), false);
    QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, viewportPoint(grid.view, card.labels()));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0][0].value<Photo>().id, "p49");

    // A warning line makes card 3 higher, and the list after it is one photo shorter. Both change
    // the frames, so each is a new layout.
    copy[3].needsReview = true;
    grid.view.setPhotos(copy);
    EXPECT_EQ(laidOut.size(), 2);
    grid.view.setPhotos(copy.mid(1));
    EXPECT_EQ(laidOut.size(), 3);
}

// A command's new catalog changes a few photos; the grid draws again only the cards in view whose
// photo changed, and the screen then shows what drawing the whole grid would.
TEST(PhotoGridViewTest, ANewListDrawsAgainOnlyTheCardsInViewWhosePhotoChanged)
{
    using Change = std::function<void(QList<Photo> &)>;
    struct Case
    {
        const char *name;
        Change change;
        // Indexes of the cards that have to be painted again, and the only ones that may be. Empty
        // means that no paint is allowed.
        QList<qsizetype> redrawn;
        // Brings the first list into the state the change starts from; by default it is left
        // alone.
        Change before = [](QList<Photo> &) {};
    };
    // Photo 40 is below the view and photos 0 to 4 are in it, which the asserts on inView confirm.
    // In the last case й is first one character, then и with a combining breve: they look alike,
    // but the strings differ, and the card counts as changed.
    const Case cases[] = {
        {"a photo out of view renamed",
         [](QList<Photo> &list) { list[40].rel += QStringLiteral(" (2)"); },
         {}},
        {"the same photos in a new list", [](QList<Photo> &) {}, {}},
        {"a photo in view renamed",
         [](QList<Photo> &list) { list[1].rel = QStringLiteral("trip/Переименована.jpg"); },
         {1}},
        {"a date and a picture in view",
         [](QList<Photo> &list) {
             list[0].shotDate = QStringLiteral("2019-07-03 10:00:00");
             list[4].thumb = QStringLiteral("/nowhere/p4.jpg");
         },
         {0, 4}},
        {"two photos in view swapped", [](QList<Photo> &list) { list.swapItemsAt(2, 3); }, {2, 3}},
        {"a name spelled in another canonical form",
         [](QList<Photo> &list) { list[2].rel = QStringLiteral("trip/Мои\u0306.jpg"); },
         {2},
         [](QList<Photo> &list) { list[2].rel = QStringLiteral("trip/Мой.jpg"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        grid.view.setCardSize(120);
        QList<Photo> first = grid.view.photos();
        c.before(first);
        grid.view.setPhotos(first);
        // Paints from showing the grid and changing the card size are finished first, so the watch
        // below records what the new list causes.
        paintPending(grid.surface());
        const auto inView =
            grid.view.layout().cardsBetween(grid.view.visibleContent().y, grid.view.visibleContent().y + 400);
        ASSERT_GT(inView.second, 5);
        ASSERT_LT(inView.second, 40);
        PaintedRegions paints(grid.surface());
        QList<Photo> list = grid.view.photos();
        list.detach();
        c.change(list);
        grid.view.setPhotos(list);
        paints.settle();
        // Checked from both sides: the frames of changed cards must lie within the painted region,
        // and the painted region within those frames widened by 4 points. With no changed card the
        // reach is empty, so a single painted pixel would fail.
        QRegion frames;
        for (const qsizetype card : c.redrawn)
            frames += cardFrames(grid.view, {card, card + 1}, 0);
        EXPECT_TRUE((frames - paints.painted).isEmpty()) << "a changed card left as it was";
        QRegion reach;
        for (const qsizetype card : c.redrawn)
            reach += cardFrames(grid.view, {card, card + 1}, 4);
        EXPECT_TRUE((paints.painted - reach).isEmpty()) << "more than the changed cards drawn";
        // Finds what the regions can't show: a card that was painted again but with its old
        // content, or one that should have been painted and is not listed.
        EXPECT_EQ(gridOnScreen(grid.view), gridPaintedWhole(grid.view));
    }
}

TEST(PhotoGridViewTest, ClicksGoToThePartOfTheCardOrToEmptySpace)
{
    Grid grid;
    QSignalSpy thumbs(&grid.view, &PhotoGridView::thumbnailClicked);
    QSignalSpy labels(&grid.view, &PhotoGridView::labelsClicked);
    QSignalSpy boxes(&grid.view, &PhotoGridView::checkBoxToggled);
    QSignalSpy empty(&grid.view, &PhotoGridView::emptySpaceClicked);
    const PhotoGridLayout &layout = grid.view.layout();
    const PhotoCardGeometry card(layout.cardFrame(1), grid.view.cardSize(), false);

    // Shift changes nothing in which part is hit; the signal just hands the modifiers on.
    QTest::mouseClick(grid.surface(), Qt::LeftButton, Qt::ShiftModifier,
                      viewportPoint(grid.view, card.thumbnail()));
    ASSERT_EQ(thumbs.size(), 1);
    EXPECT_EQ(thumbs[0][0].value<Photo>().id, "p1");
    EXPECT_EQ(thumbs[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);

    QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, viewportPoint(grid.view, card.labels()));
    EXPECT_EQ(labels.size(), 1);
    // With p1 checked, a click on its box asks for the opposite, so the signal carries false.
    grid.view.setCheckedPhotos({"p1"});
    QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, viewportPoint(grid.view, card.checkBox()));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0][1].toBool());

    // Padding of a card: nothing at all; the gap between cards: empty space.
    QTest::mouseClick(grid.surface(), Qt::LeftButton, {},
                      viewportPoint(grid.view, {card.frame().x + 1, card.frame().y + 1, 1, 1}));
    EXPECT_EQ(empty.size(), 0);
    // Nine points left of card 1 is the middle of the 18-point gap to card 0.
    QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, QPoint(int(card.frame().x - 9), 100));
    EXPECT_EQ(empty.size(), 1);
    // One signal for each of the three clicks on a part; the clicks on padding and gap added none.
    EXPECT_EQ(thumbs.size() + labels.size() + boxes.size(), 3);
}

TEST(PhotoGridViewTest, PaintingAndClicksReadTheGivenListWithoutCopyingIt)
{
    Grid grid;
    // This second reference keeps the storage shared. A non-const access to the list inside the
    // view would make a copy, and the addresses compared at the end would differ.
    const QList<Photo> given = photos(200);
    grid.view.setPhotos(given);
    QImage target(grid.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    // Painting into an image runs the paint code at once, without waiting for a paint event.
    grid.view.paintContent(painter, grid.view.viewport()->rect());
    painter.end();
    const QPoint first = viewportPoint(grid.view, grid.view.layout().cardFrame(0));
    QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, first);
    EXPECT_EQ(grid.view.photos().constData(), given.constData())
        << "a copy of every photo on the main thread for each new list";
}

TEST(PhotoGridViewTest, DragsLongerThanFivePointsReportTheirPathInContentCoordinates)
{
    Grid grid;
    grid.view.verticalScrollBar()->setValue(100);
    QSignalSpy changes(&grid.view, &PhotoGridView::dragChanged);
    QSignalSpy ends(&grid.view, &PhotoGridView::dragEnded);
    QSignalSpy empty(&grid.view, &PhotoGridView::emptySpaceClicked);
    // With the content scrolled by 100, a press at (5, 10) is at (5, 110) in the content.
    QTest::mousePress(grid.surface(), Qt::LeftButton, {}, QPoint(5, 10));
    // Two points each way is about 2.8 from the press, short of the five that make a drag.
    QMouseEvent near(QEvent::MouseMove, QPointF(7, 12), QPointF(7, 12), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid.surface(), &near);
    EXPECT_EQ(changes.size(), 0);
    QMouseEvent far(QEvent::MouseMove, QPointF(40, 60), QPointF(40, 60), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid.surface(), &far);
    ASSERT_EQ(changes.size(), 1);
    // The path starts at the press, not at the place where the move became a drag.
    EXPECT_EQ(changes[0][0].value<ViewPoint>(), (ViewPoint{5, 110}));
    EXPECT_EQ(changes[0][1].value<ViewPoint>(), (ViewPoint{40, 160}));
    QTest::mouseRelease(grid.surface(), Qt::LeftButton, {}, QPoint(40, 60));
    EXPECT_EQ(ends.size(), 1);
    // The press was on empty padding, but once it is a drag its release is no click.
    EXPECT_EQ(empty.size(), 0);
}

TEST(PhotoGridViewTest, ScrollsAsLittleAsShowsACardAndAutoscrollsTowardThePointer)
{
    Grid grid;
    const ViewRect last = grid.view.layout().cardFrame(49);
    grid.view.scrollToPhoto("p49");
    // The least scroll that shows the card whole brings its bottom edge to the view's bottom edge.
    // The scroll bar holds whole numbers, hence the rounding up.
    EXPECT_DOUBLE_EQ(grid.view.visibleContent().y + grid.view.viewport()->height(),
                     std::ceil(last.y + last.height));
    grid.view.scrollToPhoto("p48"); // same row, already visible
    EXPECT_DOUBLE_EQ(grid.view.visibleContent().y + grid.view.viewport()->height(),
                     std::ceil(last.y + last.height));

    grid.view.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(grid.view.autoscroll({10, 50}));
    EXPECT_FALSE(grid.view.autoscroll({10, -20})); // already at the top
    // One step scrolls as far as the pointer is past the edge: 30 points below gives 30.
    EXPECT_TRUE(grid.view.autoscroll({10, grid.view.viewport()->height() + 30.0}));
    EXPECT_EQ(grid.view.verticalScrollBar()->value(), 30);
    EXPECT_EQ(grid.view.toContent({10, 5}), (ViewPoint{10, 35}));
}

// Photos named "new0", "new1"… put in before the list's first `at` photos, as a catalog of an add
// sorts the photos it brings.
QList<Photo> withNewPhotos(QList<Photo> list, qsizetype at, int count)
{
    // Going backwards and inserting at one place leaves the photos in rising order: new2, new1 and
    // new0 go in, and new0 ends up first.
    for (int i = count - 1; i >= 0; --i)
        list.insert(at,
                    Photo{.id = QStringLiteral("new%1").arg(i), .rel = QStringLiteral("new/%1.jpg").arg(i)});
    return list;
}

// How far below the top of the view the photo's card stands.
double shownAt(const PhotoGridView &view, const QString &id)
{
    // Negative for a card that starts above the view's top. The id has to be in the view's current
    // list.
    return view.layout().cardFrame(view.indexOf(id)).y - view.visibleContent().y;
}

// A new catalog of what the user looks at leaves the photo under the pointer, else the first one in
// view, where it stood on screen, however many photos it sorts in before it or takes away; when that
// photo is gone, the next one in view stays. A list the user chose (a sort, a filter) and a catalog
// without any of the photos in view keep the scroll offset.
TEST(PhotoGridViewTest, ANewCatalogLeavesThePhotosTheUserLooksAtWhereTheyStood)
{
    // The list and the ids of the photos in view from the top.
    using Change = std::function<QList<Photo>(const QList<Photo> &, const QStringList &, int columns)>;
    const auto without = [](const QList<Photo> &list, const QStringList &ids) {
        QList<Photo> kept;
        for (const Photo &photo : list)
            if (!ids.contains(photo.id))
                kept.append(photo);
        return kept;
    };
    struct Case
    {
        const char *name;
        Change change;
        PhotoGridView::Keep keep;
        bool pointerOverCard;
        // Which photo in view stays in place; -1: the offset stays.
        int staying;
    };
    const Case cases[] = {
        {"one photo sorted in before the first in view",
         [](const QList<Photo> &list, const QStringList &, int) { return withNewPhotos(list, 0, 1); },
         PhotoGridView::Keep::photoInView, false, 0},
        {"many rows sorted in before it",
         [](const QList<Photo> &list, const QStringList &, int) { return withNewPhotos(list, 3, 24); },
         PhotoGridView::Keep::photoInView, false, 0},
        {"photos before it taken away",
         [](const QList<Photo> &list, const QStringList &, int) { return list.mid(5); },
         PhotoGridView::Keep::photoInView, false, 0},
        {"the photo under the pointer, with rows of photos sorted in before it",
         [](const QList<Photo> &list, const QStringList &, int columns) {
             // Whole rows leave the pointed photo in its column, so scrolling alone can bring it
             // back under the pointer.
             return withNewPhotos(list, 10, 3 * columns);
         },
         PhotoGridView::Keep::photoInView, true, 4},
        {"the first photo in view gone from the catalog",
         [&](const QList<Photo> &list, const QStringList &inView, int) {
             // The first photo in view goes and four come in at the top, so the next photo in
             // view, number 1, is the one to hold in place.
             return withNewPhotos(without(list, inView.mid(0, 1)), 0, 4);
         },
         PhotoGridView::Keep::photoInView, false, 1},
        {"every photo in view gone",
         [&](const QList<Photo> &list, const QStringList &inView, int) {
             return withNewPhotos(without(list, inView), 0, 4);
         },
         PhotoGridView::Keep::photoInView, false, -1},
        {"another order the user chose",
         [](const QList<Photo> &list, const QStringList &, int) { return withNewPhotos(list, 0, 3); },
         PhotoGridView::Keep::offset, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        // Scrolled to the row of p12, a little of the row above still in sight.
        const int columns = grid.view.layout().columnCount();
        ASSERT_GE(columns, 2);
        // The gap between rows is 22 points, so stopping 30 above p12's row leaves about 8 points
        // of the row before it in view.
        grid.view.verticalScrollBar()->setValue(int(grid.view.layout().cardFrame(12).y) - 30);
        const int offset = grid.view.verticalScrollBar()->value();
        const auto [first, end] = grid.view.layout().cardsBetween(offset, offset + grid.surface()->height());
        QStringList inView;
        for (qsizetype i = first; i < end; ++i)
            inView.append(grid.view.photos()[i].id);
        // Guards the set-up: p12 has to start a row, and the row before it has to be the first in
        // view.
        ASSERT_EQ(inView.first(), QStringLiteral("p%1").arg(12 - columns));
        if (c.pointerOverCard) {
            const QPoint pointer = viewportPoint(grid.view, grid.view.layout().cardFrame(first + c.staying));
            // The probe answers instead of the real cursor. The point is copied into it, so it
            // stays put while the content moves.
            grid.view.setPointerProbe([pointer] { return std::optional<QPoint>(pointer); });
        } else {
            grid.view.setPointerProbe([] { return std::nullopt; });
        }
        const QString staying = c.staying >= 0 ? inView[c.staying] : QString();
        const double before = c.staying >= 0 ? shownAt(grid.view, staying) : 0;
        grid.view.setPhotos(c.change(grid.view.photos(), inView, columns), c.keep);
        EXPECT_FALSE(grid.view.hasWaitingPhotos());
        // The scroll bar takes whole points while frames can lie on fractions, hence half a point
        // of tolerance. An offset that should not move is compared exactly.
        if (c.staying >= 0)
            EXPECT_NEAR(shownAt(grid.view, staying), before, 0.5) << staying.toStdString();
        else
            EXPECT_EQ(grid.view.verticalScrollBar()->value(), offset);
    }
}

// A press and its release act on the photo that was under the pointer when the button went down,
// whatever list came between: ticking a box while a catalog arrives ticks the photo aimed at.
TEST(PhotoGridViewTest, AReleaseActsOnThePhotoPressedWhateverListCameBetween)
{
    struct Case
    {
        const char *name;
        PhotoGridView::Keep keep;
        bool photoGone;
    };
    const Case cases[] = {
        {"the grid scrolled to keep it", PhotoGridView::Keep::photoInView, false},
        {"the offset kept, so another photo is under the pointer", PhotoGridView::Keep::offset, false},
        {"the pressed photo taken away", PhotoGridView::Keep::photoInView, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        grid.view.setPointerProbe([] { return std::nullopt; });
        QSignalSpy boxes(&grid.view, &PhotoGridView::checkBoxToggled);
        QSignalSpy labels(&grid.view, &PhotoGridView::labelsClicked);
        QSignalSpy empty(&grid.view, &PhotoGridView::emptySpaceClicked);
        const PhotoCardGeometry card(grid.view.layout().cardFrame(3), grid.view.cardSize(), false);
        const QPoint box = viewportPoint(grid.view, card.checkBox());
        QTest::mousePress(grid.surface(), Qt::LeftButton, {}, box);
        // A photo sorted in at the front moves p3 from index 3 to 4, and 4 is the index removed
        // when the pressed photo has to go.
        QList<Photo> next = withNewPhotos(grid.view.photos(), 0, 1);
        if (c.photoGone)
            next.removeAt(4);
        grid.view.setPhotos(next, c.keep);
        QTest::mouseRelease(grid.surface(), Qt::LeftButton, {}, box);
        if (c.photoGone) {
            // With its photo gone the release does nothing: it doesn't tick the card that took the
            // place, nor count as a click on empty space.
            EXPECT_EQ(boxes.size() + labels.size() + empty.size(), 0);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        // With the offset kept, p2 now stands where the button comes up, and still the release
        // goes to p3.
        EXPECT_EQ(boxes[0][0].value<Photo>().id, "p3");
        // p3 was unchecked when pressed, so its box asks for true.
        EXPECT_TRUE(boxes[0][1].toBool());
        EXPECT_EQ(labels.size() + empty.size(), 0);
    }
}

// A button held down while catalogs come: the photo pressed stays under the pointer through every
// catalog, the pointer trembling by a point before the release is no drag, the release ticks the photo
// pressed, and the newest catalog is shown then with that photo where it stood.
TEST(PhotoGridViewTest, APressHeldWhileCatalogsComeStaysOnThePhotoPressed)
{
    Grid grid;
    // The probe captures this by reference, so assigning to it moves the pointer that the view
    // asks about.
    std::optional<QPoint> pointer;
    grid.view.setPointerProbe([&pointer] { return pointer; });
    QSignalSpy boxes(&grid.view, &PhotoGridView::checkBoxToggled);
    QSignalSpy drags(&grid.view, &PhotoGridView::dragChanged);
    const int columns = grid.view.layout().columnCount();
    // Scrolled a little: a grid at its top stays there.
    grid.view.verticalScrollBar()->setValue(30);
    const PhotoCardGeometry card(grid.view.layout().cardFrame(3), grid.view.cardSize(), false);
    const QPoint box = viewportPoint(grid.view, card.checkBox());
    const double pressedAt = shownAt(grid.view, QStringLiteral("p3"));
    pointer = box;
    QTest::mousePress(grid.surface(), Qt::LeftButton, {}, box);
    // Each catalog sorts a row of photos in before it.
    QList<Photo> next = grid.view.photos();
    // The second list contains the first one's photos too, so showing just the newest list brings
    // in both rows.
    for (const QString &batch : {QStringLiteral("first"), QStringLiteral("second")}) {
        for (int i = 0; i < columns; ++i)
            next.insert(
                0, Photo{.id = batch + QString::number(i), .rel = batch + QStringLiteral("/%1.jpg").arg(i)});
        grid.view.setPhotos(next, PhotoGridView::Keep::photoInView);
        // Compared exactly, since a list that comes while the button is down is held back and the
        // grid does not scroll. After the release a point of difference is allowed.
        EXPECT_EQ(shownAt(grid.view, QStringLiteral("p3")), pressedAt) << batch.toStdString();
    }
    // One point each way stays under the five of a drag. The probe's answer is changed along with
    // the mouse event so that the two agree.
    pointer = box + QPoint(1, 1);
    QTest::mouseMove(grid.surface(), box + QPoint(1, 1));
    QTest::mouseRelease(grid.surface(), Qt::LeftButton, {}, box + QPoint(1, 1));
    EXPECT_EQ(drags.size(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0][0].value<Photo>().id, "p3");
    EXPECT_FALSE(grid.view.hasWaitingPhotos());
    EXPECT_EQ(grid.view.photos().size(), 50 + 2 * columns);
    // Each catalog's scroll is rounded to a whole pixel.
    EXPECT_NEAR(shownAt(grid.view, QStringLiteral("p3")), pressedAt, 1);
    // Two rows went in above p3, so holding it in place means scrolling further down.
    EXPECT_GT(grid.view.verticalScrollBar()->value(), 30);
}

// A catalog that would move the photo under a resting pointer (a photo sorted in before it in its row
// pushes it a column along) or that comes while a button is down waits: the photo stays under the
// pointer and a click acts on it. The list is shown once the pointer leaves that photo or the button
// comes up, anchored as any catalog is. A list that keeps the photo in place, or takes away a photo
// in view, is shown at once.
TEST(PhotoGridViewTest, ACatalogThatWouldMoveThePhotoUnderAStillPointerWaitsUntilThePointerLeavesIt)
{
    enum class Pointer
    {
        onCard,
        betweenCards,
        offGrid,
    };
    // What the user does next, which decides how a waiting list comes to be shown.
    enum class Then
    {
        moveBetweenCards,
        leaveGrid,
        release,
        nothing,
    };
    using Change = std::function<QList<Photo>(const QList<Photo> &, int columns, qsizetype pointed)>;
    // One photo at the front pushes the pointed photo a column along, which no vertical scroll can
    // make up for.
    const Change oneFirst = [](const QList<Photo> &list, int, qsizetype) {
        return withNewPhotos(list, 0, 1);
    };
    // A full row at the front moves the pointed photo straight down one row, so scrolling can make
    // up for it, unless the grid is at its top and has to stay there.
    const Change rowFirst = [](const QList<Photo> &list, int columns, qsizetype) {
        return withNewPhotos(list, 0, columns);
    };
    struct Case
    {
        const char *name;
        Change change;
        Pointer pointer;
        bool buttonDown;
        bool waits;
        // Whether the photo under the pointer is the same once the list is shown.
        bool pointedStays;
        Then then;
        // The grid at its top, where it stays: else scrolled a little.
        bool atTop = false;
        // Whether the user moved the pointer onto the card, or the card came under it at rest.
        bool aimed = true;
    };
    const Case cases[] = {
        {"a photo sorted in before it, then the pointer between cards", oneFirst, Pointer::onCard, false,
         true, true, Then::moveBetweenCards},
        {"a photo sorted in before it, then the pointer off the grid", oneFirst, Pointer::onCard, false, true,
         true, Then::leaveGrid},
        {"a whole row sorted in before it", rowFirst, Pointer::onCard, false, false, true, Then::nothing},
        {"photos sorted in after it",
         [](const QList<Photo> &list, int, qsizetype pointed) { return withNewPhotos(list, pointed + 1, 3); },
         Pointer::onCard, false, false, true, Then::nothing},
        {"the first photo in view taken away",
         [](const QList<Photo> &list, int, qsizetype) { return list.mid(1); }, Pointer::onCard, false, false,
         false, Then::nothing},
        {"a photo sorted in, the pointer between cards", oneFirst, Pointer::betweenCards, false, false, false,
         Then::nothing},
        {"a photo sorted in, the pointer off the grid", oneFirst, Pointer::offGrid, false, false, false,
         Then::nothing},
        {"a whole row sorted in while the button is down on it", rowFirst, Pointer::onCard, true, true, true,
         Then::release},
        {"a whole row sorted in before it, the grid at its top", rowFirst, Pointer::onCard, false, true, true,
         Then::leaveGrid, true},
        {"a photo sorted in before a photo that came under the pointer at rest", oneFirst, Pointer::onCard,
         false, false, false, Then::nothing, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        // Wide enough for three columns, so that the pointed photo, second in its row, moves one
        // column along and does not wrap into the next row.
        grid.view.resize(900, 500);
        const int columns = grid.view.layout().columnCount();
        ASSERT_GE(columns, 3);
        if (!c.atTop)
            grid.view.verticalScrollBar()->setValue(int(grid.view.layout().cardFrame(columns).y) - 20);
        // The second card of the second row.
        const qsizetype pointed = columns + 1;
        const QString pointedID = grid.view.photos()[pointed].id;
        const PhotoCardGeometry card(grid.view.layout().cardFrame(pointed), grid.view.cardSize(), false);
        const QPoint onCard = viewportPoint(grid.view, card.thumbnail());
        const QPoint between(int(card.frame().x - PhotoGridLayout::columnSpacing / 2), onCard.y());
        // Left empty, it says that the pointer is off the grid.
        std::optional<QPoint> pointer;
        if (c.pointer == Pointer::onCard)
            pointer = onCard;
        else if (c.pointer == Pointer::betweenCards)
            pointer = between;
        grid.view.setPointerProbe([&pointer] { return pointer; });
        // The probe tells where the pointer is; the move event tells that the user brought it
        // there. Without the event, a photo that came to lie under the pointer holds no list back.
        if (pointer && c.aimed)
            QTest::mouseMove(grid.surface(), *pointer);
        // Looks up the photo at a fixed spot of the viewport in the current layout, so it shows
        // whether the photo there was kept, be it by scrolling or by waiting.
        const auto photoUnderPointer = [&]() -> QString {
            const std::optional<qsizetype> index = grid.view.layout().cardAt(grid.view.contentPoint(onCard));
            return index ? grid.view.photos()[*index].id : QString();
        };
        QSignalSpy thumbs(&grid.view, &PhotoGridView::thumbnailClicked);
        if (c.buttonDown)
            QTest::mousePress(grid.surface(), Qt::LeftButton, {}, onCard);
        const QList<Photo> before = grid.view.photos();
        const QList<Photo> next = c.change(before, columns, pointed);
        grid.view.setPhotos(next, PhotoGridView::Keep::photoInView);
        EXPECT_EQ(grid.view.hasWaitingPhotos(), c.waits);
        // Each change adds or removes photos, so the size tells which of the two lists is on show.
        EXPECT_EQ(grid.view.photos().size(), c.waits ? before.size() : next.size());
        if (c.pointedStays) {
            EXPECT_EQ(photoUnderPointer(), pointedID);
        }
        if (c.waits && !c.buttonDown) {
            // A click now opens the photo the user sees under the pointer, and the list still waits.
            QTest::mouseClick(grid.surface(), Qt::LeftButton, {}, onCard);
            ASSERT_EQ(thumbs.size(), 1);
            EXPECT_EQ(thumbs[0][0].value<Photo>().id, pointedID);
            EXPECT_TRUE(grid.view.hasWaitingPhotos());
        }
        switch (c.then) {
        case Then::moveBetweenCards:
            // The probe changes before the event is sent, so a view that asks it while handling
            // the move gets the new place.
            pointer = between;
            QTest::mouseMove(grid.surface(), between);
            break;
        case Then::leaveGrid: {
            pointer.reset();
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(grid.surface(), &leave);
            // After a leave the list may take a turn of the event loop to appear. After a move
            // between the cards or a release, the check below the switch expects it at once.
            EXPECT_TRUE(waitUntil([&] { return !grid.view.hasWaitingPhotos(); }));
            break;
        }
        case Then::release:
            QTest::mouseRelease(grid.surface(), Qt::LeftButton, {}, onCard);
            // With the button down the extra click above was left out, so this release gives the
            // first signal.
            ASSERT_EQ(thumbs.size(), 1);
            EXPECT_EQ(thumbs[0][0].value<Photo>().id, pointedID);
            break;
        case Then::nothing:
            break;
        }
        EXPECT_FALSE(grid.view.hasWaitingPhotos());
        ASSERT_EQ(grid.view.photos().size(), next.size());
        EXPECT_EQ(grid.view.photos().last().id, next.last().id);
        if (c.then == Then::release) {
            EXPECT_EQ(photoUnderPointer(), pointedID) << "the pressed photo kept its place";
        }
        if (c.atTop) {
            EXPECT_EQ(grid.view.verticalScrollBar()->value(), 0) << "the grid left its top";
        }
    }
}

TEST(PhotoGridViewTest, AssistiveTechnologiesSeeTheCardsInViewWithTheirActions)
{
    Grid grid;
    grid.view.setCheckedPhotos({"p1"});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid.surface());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    // The grid is not scrolled, so the first card in view is photo 0, and child numbers here equal
    // photo indexes.
    const auto [first, end] = grid.view.layout().cardsBetween(0, grid.surface()->height());
    ASSERT_EQ(list->childCount(), int(end - first));
    QAccessibleInterface *card = list->child(1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(QAccessible::Name), "Фотография IMG_1.jpg");
    // A checked photo is reported twice: as a selected card and as a ticked box inside it.
    EXPECT_TRUE(card->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(list->indexOfChild(card), 1);
    QAccessibleInterface *box = card->child(0);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(QAccessible::Name), "Отметить IMG_1.jpg");
    EXPECT_TRUE(box->state().checked);

    QSignalSpy opened(&grid.view, &PhotoGridView::thumbnailClicked);
    QSignalSpy toggled(&grid.view, &PhotoGridView::checkBoxToggled);
    // The actions come out as the signals of mouse clicks: pressing the card is a click on its
    // thumbnail, and toggling the box asks for the opposite of its checked state.
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<Photo>().id, "p1");
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_FALSE(toggled[0][1].toBool());
}

// A grid whose photos have real thumbnail files, loaded by a cache whose one worker the test can hold.
struct ThumbnailGrid
{
    // Members are destroyed from last to first: the view before the cache it loads from, and the
    // folder with the files after both.
    QTemporaryDir folder;
    HeldImages held;
    PhotoGridView view;
    QList<Photo> list;

    explicit ThumbnailGrid(int count)
    {
        widgetTestApplication();
        list = photos(count);
        // Each photo gets a file of its own, so a decoded path names one card, unless a test makes
        // two cards share it.
        for (Photo &photo : list) {
            photo.thumb = folder.filePath(photo.id + QStringLiteral(".jpg"));
            EXPECT_TRUE(
                TestImages::writeFile(photo.thumb, TestImages::jpeg(TestImages::quadrantPicture(80, 60))));
        }
        view.setImages(held.images);
        view.resize(500, 400);
    }
    // Kept apart from the constructor so that a test can hold the decoding, change the list or
    // remove a file before the first request.
    void show()
    {
        view.show();
        view.setPhotos(list);
    }
    QStringList thumbs(std::pair<qsizetype, qsizetype> cards) const
    {
        QStringList paths;
        for (qsizetype i = cards.first; i < cards.second; ++i)
            paths.append(list[i].thumb);
        return paths;
    }
    std::pair<qsizetype, qsizetype> cardsInView() const
    {
        const ViewRect visible = view.visibleContent();
        return view.layout().cardsBetween(visible.y, visible.y + visible.height);
    }
};

TEST(PhotoGridViewThumbnailTest, AFlingLoadsTheCardsInViewFirstAndNeverTheCardsScrolledPast)
{
    ThumbnailGrid grid(200);
    grid.held.hold();
    grid.show();
    // One decode has begun and is held, so whatever the grid asks for during the fling has to
    // queue behind it.
    ASSERT_TRUE(grid.held.waitForDecodes(1));
    const QStringList firstScreen = grid.thumbs(grid.cardsInView());
    QScrollBar *bar = grid.view.verticalScrollBar();
    for (int screen = 1; screen <= 12; ++screen) {
        // Events are processed after each jump so that the grid gets to react to the screens in
        // between, not just to the last one.
        bar->setValue(screen * bar->pageStep());
        QCoreApplication::processEvents();
    }
    const auto inView = grid.cardsInView();
    ASSERT_GT(inView.first, 12) << "the grid scrolled";
    const QStringList shown = grid.thumbs(inView);

    grid.held.release();
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(shown.cbegin(), shown.cend(),
                           [&](const QString &path) { return grid.held.images.cached(path).has_value(); });
    }));
    // Without this the screenful below could still be decoding while the record is read.
    grid.held.images.drain();
    const QStringList decoded = grid.held.decoded();
    ASSERT_GT(decoded.size(), shown.size());
    // With one decode at a time the record is also an order: the decode held at the start, then
    // the cards now in view from the top.
    EXPECT_EQ(decoded.first(), firstScreen.first()) << "the decode under way when the fling began";
    EXPECT_EQ(decoded.mid(1, shown.size()), shown);
    // Then, while nothing else is wanted, the screenful below.
    const ViewRect visible = grid.view.visibleContent();
    // Two view heights cover the cards in view and the screenful below them; the loop then rules
    // out the ones in view. A path from a screen scrolled past is in neither.
    const QStringList below =
        grid.thumbs(grid.view.layout().cardsBetween(visible.y, visible.y + 2 * visible.height));
    for (const QString &path : decoded.mid(1 + shown.size()))
        EXPECT_TRUE(below.contains(path) && !shown.contains(path)) << path.toStdString();
}

TEST(PhotoGridViewThumbnailTest, AnArrivingPictureDrawsAgainOnlyTheCardsThatShowIt)
{
    ThumbnailGrid grid(40);
    // Cards 1 and 2 share one picture, so its arrival has to draw both again. This has to come
    // before show, which hands the list to the view.
    grid.list[2].thumb = grid.list[1].thumb;
    grid.held.hold();
    grid.show();
    ASSERT_TRUE(grid.held.waitForDecodes(1));
    // The first paint, without pictures, is finished before the watch starts.
    paintPending(grid.view.viewport());
    PaintedRegions paints(grid.view.viewport());
    grid.held.release();
    const auto inView = grid.cardsInView();
    const QStringList shown = grid.thumbs(inView);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(shown.cbegin(), shown.cend(),
                           [&](const QString &path) { return grid.held.images.cached(path).has_value(); });
    }));
    grid.held.images.drain();
    paints.settle();
    EXPECT_FALSE(paints.painted.isEmpty());
    // Four points around a frame are tolerated. The gaps of 18 and 22 are wider than two such
    // margins, so painting right across them fails.
    EXPECT_TRUE((paints.painted - cardFrames(grid.view, inView, 4)).isEmpty())
        << "the space between the cards drawn again";
    // A card in view that had been left without its picture would differ here.
    EXPECT_EQ(gridOnScreen(grid.view), gridPaintedWhole(grid.view));
}

TEST(PhotoGridViewThumbnailTest, AHiddenGridWaitsForNoPicture)
{
    ThumbnailGrid grid(40);
    grid.held.hold();
    grid.show();
    ASSERT_TRUE(grid.held.waitForDecodes(1));
    EXPECT_FALSE(grid.held.images.waiting().isEmpty());
    // Hiding withdraws the queued requests at once. The decode already under way still finishes
    // and is the single entry in the record below.
    grid.view.hide();
    EXPECT_TRUE(grid.held.images.waiting().isEmpty());
    grid.held.release();
    grid.held.images.drain();
    EXPECT_EQ(grid.held.decoded().size(), 1);

    // The requests were dropped on hiding, so showing the grid has to ask for the pictures anew.
    grid.view.show();
    const QStringList shown = grid.thumbs(grid.cardsInView());
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(shown.cbegin(), shown.cend(),
                           [&](const QString &path) { return grid.held.images.cached(path).has_value(); });
    }));
}

TEST(PhotoGridViewThumbnailTest, AThumbnailThatCannotBeReadIsTriedOncePerPhotoList)
{
    ThumbnailGrid grid(4);
    const QString missing = grid.list[1].thumb;
    QFile::remove(missing);
    grid.show();
    // Cards in view are decoded from the top, so once the last picture is cached the missing file
    // has had its turn.
    ASSERT_TRUE(waitUntil([&] { return grid.held.images.cached(grid.list[3].thumb).has_value(); }));
    // Each repaint is another chance to ask for the missing file; the count of 1 shows that the
    // failure is remembered.
    for (int paint = 0; paint < 3; ++paint) {
        grid.view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    grid.held.images.drain();
    EXPECT_EQ(grid.held.decoded().count(missing), 1);

    // Tried again with the next list, it fails again: its card already shows the placeholder.
    paintPending(grid.view.viewport());
    PaintedRegions paints(grid.view.viewport());
    QList<Photo> again = grid.list;
    again.detach();
    grid.view.setPhotos(again);
    // A failed decode leaves nothing in the cache to wait for, so the wait is for the second
    // attempt to appear in the record.
    ASSERT_TRUE(waitUntil([&] { return grid.held.decoded().count(missing) == 2; }));
    grid.held.images.drain();
    paints.settle();
    EXPECT_TRUE(paints.painted.isEmpty());
}

// The last frame of the grid in a performance trace that painted cards: {cards, of them waiting}.
std::pair<int, int> lastFrameWithCards(const QString &trace)
{
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    // The pair of −1 stands for no such frame, as it does when the trace can't be opened, and
    // can't be taken for a real count.
    std::pair<int, int> last{-1, -1};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // A frame line has six words, with the card count fourth and the waiting count last.
        // Frames that painted no card are passed over, such as one of the padding alone, and a
        // later match replaces an earlier one.
        if (words.size() == 6 && words[1] == "grid-frame" && words[2] == "cards" && words[4] == "waiting" &&
            words[3].toInt() > 0)
            last = {words[3].toInt(), words[5].toInt()};
    }
    return last;
}

TEST(PhotoGridViewThumbnailTest, EveryFrameIsTracedWithTheCardsThatStillWaitForTheirPicture)
{
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("trace.txt"));
    ::setenv("KESTRELA_TRACE", QFile::encodeName(trace).constData(), 1);
    if (PerformanceTrace::pathFromEnvironment() != QFile::encodeName(trace) || !PerformanceTrace::enabled())
        GTEST_SKIP() << "an earlier case of this process settled where the trace goes";
    ThumbnailGrid grid(40);
    // A picture that cannot be read waits for nothing once it failed.
    QFile::remove(grid.list[0].thumb);
    grid.held.hold();
    grid.show();
    ASSERT_TRUE(grid.held.waitForDecodes(1));
    // Asks for the whole viewport, so that the frame read from the trace covers the cards in view
    // and its count can be compared with theirs.
    grid.view.viewport()->update();
    paintPending(grid.view.viewport());
    const auto [first, end] = grid.cardsInView();
    const int inView = int(end - first);
    ASSERT_GT(inView, 1);
    // No decode has finished, so each card in view waits, also card 0: its file is gone, but the
    // attempt has not failed yet.
    EXPECT_EQ(lastFrameWithCards(trace), std::make_pair(inView, inView));

    grid.held.release();
    // Starts at 1, because card 0 has no file and would never appear in the cache.
    const QStringList readable = grid.thumbs({1, end});
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(readable.cbegin(), readable.cend(),
                           [&](const QString &path) { return grid.held.images.cached(path).has_value(); });
    }));
    grid.held.images.drain();
    grid.view.viewport()->update();
    paintPending(grid.view.viewport());
    // The zero takes in card 0 as well: after its failed attempt it no longer counts as waiting.
    EXPECT_EQ(lastFrameWithCards(trace), std::make_pair(inView, 0));
    ::unsetenv("KESTRELA_TRACE");
}

TEST(PhotoCardPainterTest, NamesAndDateLines)
{
    Photo photo{.rel = QStringLiteral("2019/лето/IMG_1.HEIC")};
    EXPECT_EQ(PhotoCardPainter::fileName(photo), "IMG_1.HEIC");
    // A photo without a date gives a single space, not an empty string. A null string, set next,
    // counts as no date too.
    EXPECT_EQ(PhotoCardPainter::dateLine(photo), " ");
    photo.shotDate = QString();
    EXPECT_EQ(PhotoCardPainter::dateLine(photo), " ");
    photo.shotDate = QStringLiteral("2019");
    // A year alone is shown as a year; the full date below is turned day first and its time is
    // dropped.
    EXPECT_EQ(PhotoCardPainter::dateLine(photo), "2019 г.");
    photo.shotDate = QStringLiteral("2019-07-03 10:00:00");
    EXPECT_EQ(PhotoCardPainter::dateLine(photo), "03.07.2019");
}

// A name whose bidirectional controls would make it read as another shows them, on the card and to
// assistive technologies alike.
TEST(PhotoGridViewTest, FileNamesShowTheirBidiControls)
{
    Grid grid;
    QList<Photo> list = photos(2);
    // U+202E makes the characters after it run from right to left, so unmarked this name would
    // read as photoexe.jpg. Written out as [U+202E], it leaves the real ending readable.
    list[1].rel = QString::fromUtf8("trip/photo\u202egpj.exe");
    grid.view.setPhotos(list);
    EXPECT_EQ(PhotoCardPainter::fileName(list[1]), "photo[U+202E]gpj.exe");
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(grid.surface())->child(1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(QAccessible::Name), "Фотография photo[U+202E]gpj.exe");
    EXPECT_EQ(card->child(0)->text(QAccessible::Name), "Отметить photo[U+202E]gpj.exe");
}

TEST(PhotoGridViewTest, ContextMenuMarksTheItemThatDeletes)
{
    Grid grid;
    grid.view.setContextMenuSource([](const Photo &photo) {
        return PhotoActionRules::contextMenu(photo, {}, CatalogIndex(), false, false);
    });
    const std::unique_ptr<QMenu> menu = grid.view.contextMenu(grid.view.photos().first());
    ASSERT_EQ(menu->actions().size(), 6) << "five items and the divider";
    for (QAction *action : menu->actions()) {
        // The divider is no item and carries neither text nor mark to compare.
        if (action->isSeparator())
            continue;
        const bool deletes = action->text() == QStringLiteral("Удалить фотографию…");
        // An unset property reads as false, so the other items pass without having to carry it.
        EXPECT_EQ(action->property(PhotoCardMenu::destructiveProperty).toBool(), deletes)
            << action->text().toStdString();
        // The icon has to agree with the mark: the item that deletes has one, the others have
        // none.
        EXPECT_EQ(!action->icon().isNull(), deletes) << action->text().toStdString();
    }
}

} // namespace
