#include "store/Images.h"

#include "support/EventLoopWait.h"
#include "support/TestImages.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ImagesTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureQtApplication(); }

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
        std::optional<QImage> answer;
        QObject receiver;
        images.fetch(path, max, &receiver, [&](const QImage &image) { answer = image; });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    QTemporaryDir m_folder;
    Images m_images;
};

} // namespace

TEST_F(ImagesTest, KeysNameThePathTheSizeAndTheRevision)
{
    EXPECT_EQ(m_images.key(QStringLiteral("/p/a.jpg"), 500), QStringLiteral("/p/a.jpg:500:0"));
    m_images.invalidate(QStringLiteral("/p/a.jpg"));
    m_images.invalidate(QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(m_images.revision(QStringLiteral("/p/a.jpg")), 2);
    EXPECT_EQ(m_images.key(QStringLiteral("/p/a.jpg"), 2000), QStringLiteral("/p/a.jpg:2000:2"));
    EXPECT_EQ(m_images.revision(QStringLiteral("/p/b.jpg")), 0);
}

TEST_F(ImagesTest, EachSizeOfAPathIsCachedUnderItsOwnKey)
{
    const QString path = picture(QStringLiteral("a.jpg"), {3000, 1500});
    EXPECT_FALSE(m_images.cached(path).has_value());

    std::optional<QImage> small = fetch(m_images, path, 500);
    ASSERT_TRUE(small && !small->isNull());
    EXPECT_EQ(small->size(), QSize(500, 250));
    std::optional<QImage> large = fetch(m_images, path, 2000);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->size(), QSize(2000, 1000));
    EXPECT_EQ(m_images.cached(path, 500)->size(), QSize(500, 250));
    EXPECT_EQ(m_images.cached(path, 2000)->size(), QSize(2000, 1000));

    // A cached image is answered at once, without a load.
    bool answered = false;
    QObject receiver;
    m_images.fetch(path, 500, &receiver, [&](const QImage &) { answered = true; });
    EXPECT_TRUE(answered);
}

TEST_F(ImagesTest, InvalidatingAPathLoadsItAgainAndLeavesOthersCached)
{
    const QString changing = picture(QStringLiteral("changing.jpg"), {800, 400});
    const QString other = picture(QStringLiteral("other.jpg"), {400, 400});
    ASSERT_EQ(fetch(m_images, changing, 500)->size(), QSize(500, 250));
    ASSERT_TRUE(fetch(m_images, other, 500).has_value());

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
    EXPECT_TRUE(missing->isNull());
    EXPECT_FALSE(m_images.cached(path).has_value());

    picture(QStringLiteral("later.jpg"), {100, 100});
    EXPECT_EQ(fetch(m_images, path, 500)->size(), QSize(100, 100));
}

TEST_F(ImagesTest, AnswersForAReceiverThatHasGoneAreDropped)
{
    const QString path = picture(QStringLiteral("a.jpg"), {2000, 1000});
    bool answered = false;
    {
        QObject receiver;
        m_images.fetch(path, 500, &receiver, [&](const QImage &) { answered = true; });
    }
    m_images.workers().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(m_images.cached(path).has_value()) << "the decoded image is kept for the next view";
}

TEST_F(ImagesTest, TheCacheStaysWithinItsCostLimit)
{
    // Room for one 100 × 100 image (40,000 bytes) but not for two.
    Images images(60000, 1);
    const QString first = picture(QStringLiteral("first.jpg"), {100, 100});
    const QString second = picture(QStringLiteral("second.jpg"), {100, 100});
    images.load(first, 500);
    images.load(second, 500);
    EXPECT_FALSE(images.cached(first).has_value());
    EXPECT_TRUE(images.cached(second).has_value());

    // An image larger than the whole limit is handed out but not kept.
    const QString huge = picture(QStringLiteral("huge.jpg"), {400, 400});
    EXPECT_EQ(images.load(huge, 500).size(), QSize(400, 400));
    EXPECT_FALSE(images.cached(huge).has_value());
}

TEST(ImagesLimitsTest, TheSharedCacheHasThreeWorkersAndA96MiBLimit)
{
    EXPECT_EQ(Images::costLimit, 96 * 1024 * 1024);
    EXPECT_EQ(Images::shared().workers().maxThreadCount(), 3);
}
