/*
 * Checks how Thumb fits, crops and paints a picture, and how it asks an Images store for one. Real
 * JPEG files are written to a temporary folder, loaded on the store's worker threads, and the
 * result is read back from the grabbed widget. Because answers arrive through the event loop, the
 * tests either hold the workers to freeze a moment, or wait and turn the loop before they look.
 */
#include "kit/Thumb.h"

#include "store/Images.h"
#include "support/EventLoopWait.h"
#include "support/HeldImages.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"
#include "support/WidgetTestApplication.h"

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ThumbTest : public ::testing::Test
{
protected:
    // Records a failed write with EXPECT because ASSERT cannot be used in a function that returns
    // a value; the path is returned even then.
    QString picture(const QString &name, QSize size)
    {
        QString path = QDir(m_folder.path()).filePath(name);
        EXPECT_TRUE(TestImages::writeFile(
            path, TestImages::jpeg(TestImages::quadrantPicture(size.width(), size.height()))));
        return path;
    }

    std::unique_ptr<Thumb> shownThumb(const QString &path, bool fill = false)
    {
        return shownThumb(path, m_images, fill);
    }
    // Takes the store as a parameter so that a test can bring its own. Path, fill and size are set
    // before the thumb is shown; the pixel positions in the tests rely on the 100 by 100 size.
    static std::unique_ptr<Thumb> shownThumb(const QString &path, Images &images, bool fill = false)
    {
        auto thumb = std::make_unique<Thumb>();
        thumb->setImages(images);
        thumb->setFill(fill);
        thumb->setPath(path);
        thumb->resize(100, 100);
        thumb->show();
        return thumb;
    }

    // What the placeholder looks like: a view without a path shows nothing else.
    static QColor placeholderPixel()
    {
        Thumb empty;
        empty.resize(100, 100);
        return empty.grab().toImage().pixelColor(50, 50);
    }

    // Declared before the store, so it is destroyed after it and the files outlast the store that
    // reads them.
    QTemporaryDir m_folder;
    Images m_images;
};

} // namespace

TEST(ThumbGeometryTest, PicturesAreFittedOrCroppedAndCentred)
{
    const QRectF frame(0, 0, 200, 100);
    // A square picture in a wide frame: fitted with space at the sides, or cropped top and bottom.
    EXPECT_EQ(Thumb::imageRect({50, 50}, frame, false), QRectF(50, 0, 100, 100));
    // Filling takes the larger scale, 200 / 50 = 4 rather than 100 / 50 = 2, so the picture
    // becomes 200 by 200 and starts at (100 - 200) / 2 = -50.
    EXPECT_EQ(Thumb::imageRect({50, 50}, frame, true), QRectF(0, -50, 200, 200));
    EXPECT_EQ(Thumb::imageRect({400, 100}, frame, false), QRectF(0, 25, 200, 50));
    EXPECT_EQ(Thumb::imageRect({400, 100}, frame, true), QRectF(-100, 0, 400, 100));
}

TEST_F(ThumbTest, ShowsThePlaceholderUntilThePictureIsThere)
{
    const QString path = picture(QStringLiteral("a.jpg"), {1000, 500});
    m_images.workers().setMaxThreadCount(1);
    // Hold the only worker so the load cannot finish before the first paint.
    QSemaphore hold;
    m_images.workers().start([&] { hold.acquire(); });
    auto thumb = shownThumb(path);
    EXPECT_EQ(thumb->grab().toImage().pixelColor(50, 50), placeholderPixel());
    EXPECT_TRUE(thumb->image().isNull());
    // Has to come before the wait: the load is queued behind the task that holds the only worker.
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return !thumb->image().isNull(); }));
    EXPECT_EQ(thumb->image().size(), QSize(500, 250));
    QImage after = thumb->grab().toImage();
    // Fitted into the square: the marker quarter shows at the top left of the picture's band.
    EXPECT_TRUE(TestImages::cornerShowsMarker(after.copy(0, 25, 100, 50), 0));
}

TEST_F(ThumbTest, AFileThatCannotBeReadKeepsThePlaceholder)
{
    auto thumb = shownThumb(QDir(m_folder.path()).filePath(QStringLiteral("absent.jpg")));
    // The load has to end first and the event loop turn after it, so that an answer posted to the
    // thumb has arrived before the checks.
    m_images.workers().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(thumb->image().isNull());
    EXPECT_EQ(thumb->grab().toImage().pixelColor(50, 50), placeholderPixel());
}

TEST_F(ThumbTest, ALateAnswerForThePreviousPathIsNotShown)
{
    const QString first = picture(QStringLiteral("first.jpg"), {1000, 500});
    const QString second = picture(QStringLiteral("second.jpg"), {500, 1000});
    auto thumb = shownThumb(first);
    thumb->setPath(second);
    EXPECT_TRUE(thumb->image().isNull());
    m_images.workers().waitForDone();
    ASSERT_TRUE(waitUntil([&] { return !thumb->image().isNull(); }));
    // Gives an answer for the first path one more chance to arrive. The sizes tell the two apart:
    // the first would be 500 by 250, the second is 250 by 500.
    QCoreApplication::processEvents();
    EXPECT_EQ(thumb->image().size(), QSize(250, 500));
}

TEST_F(ThumbTest, APictureAlreadyCachedShowsAtOnce)
{
    const QString path = picture(QStringLiteral("a.jpg"), {1000, 500});
    // Fills the cache before the thumb exists. Nothing below waits, so the picture has to be there
    // at the first grab.
    m_images.load(path, Thumb::pictureSize);
    auto thumb = shownThumb(path, true);
    // Filled and cropped: the marker quarter covers the top-left corner of the view.
    EXPECT_TRUE(TestImages::cornerShowsMarker(thumb->grab().toImage(), 0));
    EXPECT_FALSE(TestImages::cornerShowsMarker(thumb->grab().toImage(), 2));
}

// A face is shown in a circle: the picture's corners are cut away, its middle is the same.
TEST_F(ThumbTest, ACircularThumbShowsThePictureInTheCircleOnly)
{
    const QString path = picture(QStringLiteral("face.jpg"), {400, 400});
    m_images.load(path, Thumb::pictureSize);
    auto square = shownThumb(path, true);
    auto round = shownThumb(path, true);
    round->setCircular(true);
    const QImage squareShown = square->grab().toImage();
    const QImage roundShown = round->grab().toImage();
    // The circle has its centre at (50, 50) and a radius of 50. A point at (3, 3) is about 66 from
    // the centre, outside it; (30, 30) is about 28 away, inside.
    for (const QPoint corner : {QPoint(3, 3), QPoint(96, 3), QPoint(3, 96), QPoint(96, 96)})
        EXPECT_NE(roundShown.pixelColor(corner), squareShown.pixelColor(corner))
            << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(30, 30), QPoint(70, 30), QPoint(30, 70), QPoint(70, 70)})
        EXPECT_EQ(roundShown.pixelColor(inside), squareShown.pixelColor(inside));
}

TEST_F(ThumbTest, OnlyAThumbOnShowWaitsForItsPicture)
{
    HeldImages held;
    const QString busy = picture(QStringLiteral("busy.jpg"), {100, 50});
    const QString hidden = picture(QStringLiteral("hidden.jpg"), {100, 50});
    const QString destroyed = picture(QStringLiteral("destroyed.jpg"), {100, 50});
    held.hold();
    auto first = shownThumb(busy, held.images);
    // The first picture has to be in decoding before the others are asked for, or it would be
    // counted among the waiting ones below.
    ASSERT_TRUE(held.waitForDecodes(1));
    auto second = shownThumb(hidden, held.images);
    auto third = shownThumb(destroyed, held.images);
    EXPECT_EQ(held.images.waiting().size(), 2);
    second->hide();
    third.reset();
    EXPECT_TRUE(held.images.waiting().isEmpty());
    held.release();
    ASSERT_TRUE(waitUntil([&] { return !first->image().isNull(); }));
    held.images.drain();
    // Only the picture already being decoded was read; hiding one thumb and destroying the other
    // withdrew their requests before a worker took them.
    EXPECT_EQ(held.decoded(), QStringList{busy});

    // Shown again, it asks anew.
    second->show();
    ASSERT_TRUE(waitUntil([&] { return !second->image().isNull(); }));
    EXPECT_EQ(second->image().size(), QSize(100, 50));
}
