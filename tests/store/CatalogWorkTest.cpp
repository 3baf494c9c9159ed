#include "store/CatalogWork.h"

#include "support/CatalogFixtures.h"
#include "support/StoreFixture.h"

#include <QSemaphore>
#include <QThread>
#include <memory>
#include <vector>

using namespace fixture;

namespace {

// Runs on a pool of their own that wait for a gate each, so a test decides which run ends when.
class CatalogWorkTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        pool.setMaxThreadCount(4);
    }
    void TearDown() override
    {
        for (const auto &gate : gates)
            gate->release();
        pool.waitForDone();
    }

    // Publishes a catalog of `count` photos.
    void publish(int count)
    {
        Catalog catalog = Catalog::empty();
        for (int i = 0; i < count; ++i)
            catalog.photos.append(photo(QByteArray::number(i).constData(), "a.jpg"));
        store().setData(catalog);
    }

    // Starts a run that, once its gate opens, answers the photo counts of the catalog and the index
    // it was given; applied results are recorded with the thread they arrived on.
    void start(CatalogWork &work)
    {
        auto gate = std::make_shared<QSemaphore>();
        gates.push_back(gate);
        work.run(
            [gate](const Catalog &catalog, const CatalogIndex &index) {
                gate->acquire();
                return std::pair(catalog.photos.size(), index.photos.size());
            },
            [this](std::pair<qsizetype, qsizetype> counts) {
                applied.append(counts);
                onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
            });
    }

    // Opens the gate of run `run` and waits until its result has reached the main thread.
    void finish(qsizetype run)
    {
        const int busy = pool.activeThreadCount();
        gates[run]->release();
        ASSERT_TRUE(waitUntil([&] { return pool.activeThreadCount() < busy; }));
        QCoreApplication::sendPostedEvents();
    }

    QThreadPool pool;
    std::vector<std::shared_ptr<QSemaphore>> gates;
    QList<std::pair<qsizetype, qsizetype>> applied;
    bool onMainThread = true;
};

TEST_F(CatalogWorkTest, TheResultOfThePublishedCatalogArrivesOnTheMainThread)
{
    publish(3);
    CatalogWork work(store(), pool);
    start(work);
    EXPECT_TRUE(work.running());
    finish(0);
    EXPECT_EQ(applied, (QList<std::pair<qsizetype, qsizetype>>{{3, 3}}));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(work.running());
}

TEST_F(CatalogWorkTest, OnlyTheLatestRunIsAppliedWhicheverEndsFirst)
{
    struct Case
    {
        const char *name;
        std::vector<qsizetype> endOrder;
    };
    const Case cases[] = {
        {"the later run ends first", {1, 0}},
        {"the earlier run ends first", {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gates.clear();
        applied.clear();
        publish(2);
        CatalogWork work(store(), pool);
        start(work);
        publish(5);
        start(work);
        bool latestEnded = false;
        for (const qsizetype run : c.endOrder) {
            finish(run);
            latestEnded = latestEnded || run == 1;
            EXPECT_EQ(work.running(), !latestEnded);
        }
        EXPECT_EQ(applied, (QList<std::pair<qsizetype, qsizetype>>{{5, 5}}));
    }
}

TEST_F(CatalogWorkTest, AResultIsDroppedWhenTheStoreShowsAnotherCatalogByThen)
{
    publish(2);
    CatalogWork work(store(), pool);
    start(work);
    publish(4);
    finish(0);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(work.running()) << "nothing is awaited any more";
    start(work);
    finish(1);
    EXPECT_EQ(applied, (QList<std::pair<qsizetype, qsizetype>>{{4, 4}}));
}

TEST_F(CatalogWorkTest, AResultIsDroppedOnceItsOwnerHasGone)
{
    publish(2);
    auto work = std::make_unique<CatalogWork>(store(), pool);
    start(*work);
    work.reset();
    gates[0]->release();
    ASSERT_TRUE(waitPoolResults(pool));
    EXPECT_TRUE(applied.isEmpty());
}

} // namespace
