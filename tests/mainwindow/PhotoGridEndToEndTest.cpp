#include "EndToEndStore.h"
#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoGridView.h"
#include "grid/PhotosPane.h"
#include "mainwindow/MainWindowContent.h"
#include "platform/SettingsSuite.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "support/WidgetTestApplication.h"
#include "window/MainWindowController.h"

#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// The main window over the stand-in backend with a folder of forty photos named by number, sorted by
// name, the grid scrolled half-way down; further folders are added while the user looks at the grid.
class PhotoGridEndToEndTest : public EndToEndStore
{
protected:
    void SetUp() override
    {
        EndToEndStore::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(EndToEndPhotos::writeNumberedJpegs(scratch(u"Архив"_s), 40, 64, 48));
        scanFolders({scratch(u"Архив"_s)});
        ASSERT_EQ(errorText(), "");
        content = std::make_unique<MainWindowContent>(store(), suite(u"standard"_s), suite(u"run"_s),
                                                      WindowServices());
        content->resize(1280, 860);
        content->show();
        ASSERT_TRUE(waitIdle());
        QCoreApplication::processEvents();
        ASSERT_FALSE(content->controller().view().photosByDate()) << "sorted by name";
        ASSERT_EQ(grid().photos().size(), 40);
        ASSERT_GE(grid().layout().columnCount(), 2);
        // The row of the twentieth photo at the top, a little of the row above in sight.
        grid().verticalScrollBar()->setValue(int(grid().layout().cardFrame(20).y) - 30);
        ASSERT_GT(grid().verticalScrollBar()->value(), 0);
    }
    void TearDown() override
    {
        content.reset();
        EndToEndStore::TearDown();
    }

    SettingsSuite suite(const QString &name)
    {
        return std::move(*SettingsSuite::open(name, scratch(u"window"_s)));
    }
    PhotoGridView &grid() const { return *content->photosPane()->grid(); }
    // The photos whose cards are in view, from the top.
    QStringList photosInView() const
    {
        const ViewRect visible = grid().visibleContent();
        QStringList ids;
        const auto [first, end] = grid().layout().cardsBetween(visible.y, visible.y + visible.height);
        for (qsizetype i = first; i < end; ++i) {
            const ViewRect frame = grid().layout().cardFrame(i);
            if (frame.y + frame.height > visible.y && frame.y < visible.y + visible.height)
                ids.append(grid().photos()[i].id);
        }
        return ids;
    }
    // How far below the top of the view the photo's card stands.
    double shownAt(const QString &id) const
    {
        return grid().layout().cardFrame(grid().indexOf(id)).y - grid().visibleContent().y;
    }
    // The photo in the middle of the view, the point of `part` of its card in the viewport, and a pointer
    // said to rest there until `pointer` is cleared.
    struct Aim
    {
        QString photo;
        qsizetype index;
        QPoint at;
    };
    Aim aimInTheMiddle(ViewRect (PhotoCardGeometry::*part)() const)
    {
        const QStringList inView = photosInView();
        EXPECT_GE(inView.size(), 6);
        const QString photo = inView.value(inView.size() / 2);
        const qsizetype index = grid().indexOf(photo);
        const ViewRect frame =
            (PhotoCardGeometry(grid().layout().cardFrame(index), grid().cardSize(), false).*part)();
        const ViewRect visible = grid().visibleContent();
        const QPoint at(int(frame.x + frame.width / 2 - visible.x),
                        int(frame.y + frame.height / 2 - visible.y));
        pointer = at;
        grid().setPointerProbe([this] { return pointer; });
        QTest::mouseMove(grid().viewport(), at);
        return {photo, index, at};
    }
    // `count` photos whose names sort among the first ones of the archive, in a folder of their own.
    void addPhotosSortedFirst(const QString &folder, int count)
    {
        ASSERT_TRUE(EndToEndPhotos::writeNumberedJpegs(scratch(folder), count, 64, 48));
        scanFolders({scratch(folder)});
        ASSERT_EQ(errorText(), "");
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MainWindowContent> content;
    std::optional<QPoint> pointer;
};

} // namespace

// A catalog that sorts new photos in before the ones in view (as an add's catalogs do while it runs)
// leaves the first photo in view where it stood on screen, and the photos after it with it.
TEST_F(PhotoGridEndToEndTest, ACatalogSortingPhotosInBeforeThoseInViewLeavesThemWhereTheyStood)
{
    const QStringList before = photosInView();
    ASSERT_GE(before.size(), 4);
    const QString first = before.first();
    const double shown = shownAt(first);
    addPhotosSortedFirst(u"Новые"_s, 9);
    ASSERT_EQ(grid().photos().size(), 49);
    EXPECT_NEAR(shownAt(first), shown, 0.5) << "the first photo in view moved";
    const QStringList after = photosInView();
    EXPECT_TRUE(after.contains(before[before.size() / 2])) << "other photos in view";
}

// A press on a card's box, a catalog that would put photos before it while the button is down (its
// column would change), and the release: the photo stays where it was pressed until the button comes
// up, the photo pressed is ticked, no other, and then the grid shows the new catalog.
TEST_F(PhotoGridEndToEndTest, APressACatalogAndTheReleaseTickThePhotoPressed)
{
    const auto [aimed, index, at] = aimInTheMiddle(&PhotoCardGeometry::checkBox);
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, at);
    const int columns = grid().layout().columnCount();
    addPhotosSortedFirst(u"Новые"_s, columns + 1);
    EXPECT_EQ(grid().indexOf(aimed), index) << "the photo moved under the pressed button";
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(content->controller().view().checkedPhotos(), QSet<QString>{aimed});
    // The pointer leaves the photo; a move to where it already is would be no move at all.
    pointer.reset();
    QTest::mouseMove(grid().viewport(), at + QPoint(3, 3));
    EXPECT_EQ(grid().photos().size(), 40 + columns + 1);
    EXPECT_NE(grid().indexOf(aimed) % columns, index % columns)
        << "the catalog put the photo in another column";
}

// The pointer resting on a photo while catalogs come that would move it a column: the photo stays
// under the pointer, and a click opens it in the viewer. Once the pointer leaves it the grid shows the
// newest catalog.
TEST_F(PhotoGridEndToEndTest, APhotoUnderARestingPointerStaysAndAClickOpensIt)
{
    const auto [aimed, index, at] = aimInTheMiddle(&PhotoCardGeometry::thumbnail);
    const int columns = grid().layout().columnCount();
    const double shown = shownAt(aimed);
    addPhotosSortedFirst(u"Новые"_s, 1);
    addPhotosSortedFirst(u"Ещё"_s, columns + 1);
    EXPECT_EQ(grid().indexOf(aimed), index);
    EXPECT_EQ(shownAt(aimed), shown);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(content->controller().view().selectedPhotoID(), std::optional<QString>(aimed));
    pointer.reset();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(grid().viewport(), &leave);
    EXPECT_TRUE(waitUntil([&] { return grid().photos().size() == 40 + 1 + columns + 1; }));
}
