/*
 * Runs Images on real JPEG files in a temporary folder and checks its keys, cached sizes,
 * invalidation, load order and cost limit. Simple tests fetch a picture and wait for the callback.
 * The two tests on load order hold the decoding through HeldImages while requests pile up, then
 * release it and compare what was decoded with what was answered. The two lists differ on purpose:
 * a decode that has begun still fills the cache, even when nobody wants its answer any more.
 */
#include "store/Images.h"

#include "support/EventLoopWait.h"
#include "support/HeldImages.h"
#include "support/QtPrinters.h"
#include "support/TestImages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImagesTest : public ::testing::Test
{
protected:
    // The waits and processEvents calls in the tests need a Qt application object.
    void SetUp() override { ensureQtApplication(); }

    // Writing the same name again replaces the file, which the invalidation test relies on to
    // change a picture under an unchanged path.
    QString picture(const QString &name, QSize size)
    {
        QString path = QDir(m_folder.path()).filePath(name);
        EXPECT_TRUE(TestImages::writeFile(
            path, TestImages::jpeg(TestImages::quadrantPicture(size.width(), size.height()))));
        return path;
    }

    // Fetches and waits for the answer on the main thread.
    std::optional<QImage> fetch(Images &images, const QString &path, int max)
    {
        // Empty means that no answer came, while a null image is an answer too: the one given for
        // a file that cannot be read. Callers can tell the two apart.
        std::optional<QImage> answer;
        // Lives only as long as the variable the callback writes to; a receiver that is gone gets
        // no answer.
        QObject receiver;
        images.fetch(path, max, &receiver, [&](const QImage &image) { answer = image; });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    QTemporaryDir m_folder;
    // Declared after the folder and therefore destroyed before it, while the files still exist.
    // GoogleTest builds a new fixture for each test, so revisions start at 0 and the cache starts
    // empty.
    Images m_images;
};

} // namespace

TEST_F(ImagesTest, KeysNameThePathTheSizeAndTheRevision)
{
    EXPECT_EQ(m_images.key(QStringLiteral("/p/a.jpg"), 500), QStringLiteral("/p/a.jpg:500:0"));
    m_images.invalidate(QStringLiteral("/p/a.jpg"));
    m_images.invalidate(QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(m_images.revision(QStringLiteral("/p/a.jpg")), 2);
    // Two invalidations took the revision from 0 to 2, which changes the key for every size of
    // that path; b.jpg keeps its own count.
    EXPECT_EQ(m_images.key(QStringLiteral("/p/a.jpg"), 2000), QStringLiteral("/p/a.jpg:2000:2"));
    EXPECT_EQ(m_images.revision(QStringLiteral("/p/b.jpg")), 0);
}

TEST_F(ImagesTest, EachSizeOfAPathIsCachedUnderItsOwnKey)
{
    const QString path = picture(QStringLiteral("a.jpg"), {3000, 1500});
    EXPECT_FALSE(m_images.cached(path).has_value());

    std::optional<QImage> small = fetch(m_images, path, 500);
    ASSERT_TRUE(small && !small->isNull());
    // The longer side is brought down to the limit and the ratio kept: 3000 to 500 is a sixth, so
    // 1500 becomes 250.
    EXPECT_EQ(small->size(), QSize(500, 250));
    std::optional<QImage> large = fetch(m_images, path, 2000);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->size(), QSize(2000, 1000));
    // Looked up after the large load, to show that it did not replace the small one.
    EXPECT_EQ(m_images.cached(path, 500)->size(), QSize(500, 250));
    EXPECT_EQ(m_images.cached(path, 2000)->size(), QSize(2000, 1000));

    // A cached image is answered at once, without a load.
    bool answered = false;
    QObject receiver;
    m_images.fetch(path, 500, &receiver, [&](const QImage &) { answered = true; });
    // There is no wait between the fetch and this check, so a callback delivered later through the
    // event loop would fail it.
    EXPECT_TRUE(answered);
}

TEST_F(ImagesTest, InvalidatingAPathLoadsItAgainAndLeavesOthersCached)
{
    const QString changing = picture(QStringLiteral("changing.jpg"), {800, 400});
    const QString other = picture(QStringLiteral("other.jpg"), {400, 400});
    ASSERT_EQ(fetch(m_images, changing, 500)->size(), QSize(500, 250));
    ASSERT_TRUE(fetch(m_images, other, 500).has_value());

    // The new picture is upright where the old one was wide, so the size alone tells which of them
    // an image came from: 500 × 250 is the old one, 250 × 500 the new.
    picture(QStringLiteral("changing.jpg"), {400, 800});
    EXPECT_EQ(m_images.cached(changing)->size(), QSize(500, 250)) << "not invalidated yet";
    m_images.invalidate(changing);
    EXPECT_FALSE(m_images.cached(changing).has_value());
    EXPECT_TRUE(m_images.cached(other).has_value());
    EXPECT_EQ(fetch(m_images, changing, 500)->size(), QSize(250, 500));
}

TEST_F(ImagesTest, AFileThatCannotBeReadCachesNothingAndIsTriedAgain)
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("later.jpg"));
    std::optional<QImage> missing = fetch(m_images, path, 500);
    ASSERT_TRUE(missing.has_value());
    // The callback runs for a failed load as well, with a null image, so a view is not left
    // waiting.
    EXPECT_TRUE(missing->isNull());
    EXPECT_FALSE(m_images.cached(path).has_value());

    picture(QStringLiteral("later.jpg"), {100, 100});
    // No invalidate call is needed, because the failure left nothing in the cache. A picture
    // smaller than the limit keeps its size and is not enlarged to 500.
    EXPECT_EQ(fetch(m_images, path, 500)->size(), QSize(100, 100));
}

TEST_F(ImagesTest, AfterAFlingTheLastScreenIsDecodedFirstAndTheScreensPassedNever)
{
    HeldImages held;
    QList<QStringList> screens;
    for (int screen = 0; screen < 8; ++screen) {
        screens.append(QStringList());
        for (int card = 0; card < 4; ++card)
            screens.last().append(picture(QStringLiteral("s%1-c%2.jpg").arg(screen).arg(card), {80, 60}));
    }
    QObject view;
    QStringList arrived;
    const auto record = [&](const QString &path, const QImage &image) {
        EXPECT_FALSE(image.isNull());
        arrived.append(path);
    };

    held.hold();
    EXPECT_EQ(held.images.show(&view, screens[0], {}, 500, record), screens[0]);
    // The first picture must be in decoding before the scroll goes on. If it were still waiting,
    // the next show call would drop it and the decoded list below would not begin with it.
    ASSERT_TRUE(held.waitForDecodes(1));
    // The scroll runs on while the only worker is busy; each screen expects the next one.
    for (int screen = 1; screen < 6; ++screen)
        held.images.show(&view, screens[screen], screens[screen + 1], 500, record);
    // The last call had screen = 5, so it shows screen 5 and expects screen 6: four pictures to
    // show now, then four ahead.
    QStringList expected = screens[5] + screens[6];
    QStringList keys;
    for (const QString &path : expected)
        keys.append(held.images.key(path, 500));
    EXPECT_EQ(held.images.waiting(), keys);

    held.release();
    ASSERT_TRUE(waitUntil([&] { return arrived.size() == expected.size(); }));
    // The wait above ends at the eighth answer. Draining and handling events once more lets a
    // surplus decode or answer turn up before the lists are compared.
    held.images.drain();
    QCoreApplication::processEvents();
    // Nine decodes against eight answers: the one begun before the scroll runs to its end but is
    // not reported.
    EXPECT_EQ(held.decoded(), QStringList{screens[0].first()} + expected);
    EXPECT_EQ(arrived, expected) << "the first screen's picture is no longer asked for";
    EXPECT_TRUE(held.images.cached(screens[0].first()).has_value())
        << "a begun decode still ends in the cache";
}

TEST_F(ImagesTest, FetchesRunInTheOrderAskedShareALoadAndGoWithTheirReceiver)
{
    HeldImages held;
    const QString running = picture(QStringLiteral("running.jpg"), {80, 60});
    const QString shared = picture(QStringLiteral("shared.jpg"), {80, 60});
    const QString later = picture(QStringLiteral("later.jpg"), {80, 60});
    const QString dropped = picture(QStringLiteral("dropped.jpg"), {80, 60});
    const QString withdrawn = picture(QStringLiteral("withdrawn.jpg"), {80, 60});
    QStringList answered;
    // The name is captured by value because the returned callback outlives the argument; the list
    // is captured by reference and must outlive the callbacks.
    const auto answer = [&](const QString &name) {
        return [&answered, name](const QImage &) { answered.append(name); };
    };

    held.hold();
    // Held by pointer so that it can be destroyed midway, with one of its requests running and
    // another still waiting.
    auto gone = std::make_unique<QObject>();
    QObject first, second, third;
    held.images.fetch(running, 500, gone.get(), answer(QStringLiteral("gone")));
    ASSERT_TRUE(held.waitForDecodes(1));
    held.images.fetch(dropped, 500, gone.get(), answer(QStringLiteral("gone")));
    held.images.fetch(shared, 500, &first, answer(QStringLiteral("first")));
    held.images.fetch(withdrawn, 500, &third, answer(QStringLiteral("third")));
    held.images.fetch(later, 500, &second, answer(QStringLiteral("second")));
    held.images.fetch(shared, 500, &second, answer(QStringLiteral("second")));
    // Drops the waiting request for "dropped" and silences the running one. The withdraw call on
    // the next line does the same for a receiver that stays alive.
    gone.reset();
    held.images.withdraw(&third);

    held.release();
    // Of the six fetches, the two of gone and the one of third go unanswered. That leaves shared
    // for first, and later and shared for second.
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 3; }));
    held.images.drain();
    QCoreApplication::processEvents();
    // Shared keeps the place of its first request, ahead of later; the second request for it joins
    // that load and adds no decode.
    EXPECT_EQ(held.decoded(), (QStringList{running, shared, later}));
    answered.sort();
    EXPECT_EQ(answered,
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("second")}))
        << "both receivers of the shared picture, once each";
    EXPECT_TRUE(held.images.cached(running).has_value()) << "the decoded image is kept for the next view";
    EXPECT_FALSE(held.images.cached(dropped).has_value());
    EXPECT_FALSE(held.images.cached(withdrawn).has_value());
}

TEST_F(ImagesTest, TheCacheStaysWithinItsCostLimit)
{
    // Room for one 100 × 100 image (40,000 bytes) but not for two.
    Images images(60000, 1);
    const QString first = picture(QStringLiteral("first.jpg"), {100, 100});
    const QString second = picture(QStringLiteral("second.jpg"), {100, 100});
    // load() returns the image itself, so the cache can be checked without waiting for a callback.
    images.load(first, 500);
    images.load(second, 500);
    EXPECT_FALSE(images.cached(first).has_value());
    EXPECT_TRUE(images.cached(second).has_value());

    // An image larger than the whole limit is handed out but not kept.
    const QString huge = picture(QStringLiteral("huge.jpg"), {400, 400});
    // 400 × 400 pixels at four bytes each are 640,000 bytes, against a limit of 60,000.
    EXPECT_EQ(images.load(huge, 500).size(), QSize(400, 400));
    EXPECT_FALSE(images.cached(huge).has_value());
}

TEST(ImagesLimitsTest, TheSharedCacheHasThreeWorkersAndA96MiBLimit)
{
    // That is 100,663,296 bytes, or about a hundred images of 500 × 500 at four bytes a pixel.
    EXPECT_EQ(Images::costLimit, 96 * 1024 * 1024);
    EXPECT_EQ(Images::shared().workers().maxThreadCount(), 3);
}
