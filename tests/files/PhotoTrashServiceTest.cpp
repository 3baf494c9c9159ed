/*
 * Checks how PhotoTrashService carries a plan from the store through a run on a worker and back. A
 * test hands a plan to store().recyclePhotos(); the service moves the files, then the backend
 * command photo-trash-finish closes the plan by its token, and the failures become the store's
 * error. The moves touch real files, while the backend is a fake that records its commands. Since
 * the work is asynchronous, the tests wait for it to end before they look at the outcome.
 */
#include "files/PhotoTrashService.h"

#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/TrashFolders.h"

#include <QSemaphore>

using namespace Qt::StringLiterals;

namespace {

// StoreFixture brings the store and the fake backend, TrashFolders the files and plans.
class PhotoTrashServiceTest : public StoreFixture, public TrashFolders
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the line after it relies on the backend that the
        // fixture provides.
        StoreFixture::SetUp();
        backend.script(u"photo-trash-finish"_s, {catalogLine(u"Перемещено"_s)});
    }

    // The worker, the store's recycling state and the backend process are separate, so all three
    // must be at rest. Plans still waiting in the service are not looked at.
    bool waitFinished(PhotoTrashService &service)
    {
        return waitUntil([&] { return !service.running() && !store().recycling() && !store().process(); });
    }

    // Lists what each finish command was given after its first argument, in order of the runs. The
    // rest is joined with spaces, so an unexpected extra argument would break the comparison with
    // a bare token.
    QStringList finishRuns() const
    {
        QStringList tokens;
        for (const FakeBackend::Run &run : backend.runs())
            if (run.command == u"photo-trash-finish"_s)
                tokens.append(run.arguments.mid(1).join(u' '));
        return tokens;
    }
};

} // namespace

TEST_F(PhotoTrashServiceTest, ARunKeepsTheStoreRecyclingThenFinishesThePlanAndShowsTheFailures)
{
    PhotoTrashService service(store());
    const PhotoTrashItem changed = item(u"p1"_s, u"changed.jpg"_s, "old");
    ASSERT_TRUE(write(changed.path, "new"));
    const PhotoTrashItem moved = item(u"p2"_s, u"moved.jpg"_s, "keep");
    const PhotoTrashItem missing{u"p3"_s, photoPath(u"missing.jpg"_s), sha256("x")};
    // Keeps each value that was signalled, so {true, false} shows that the state went on and off
    // once, with no flicker between the moves and the finish command.
    QList<bool> recycling;
    QObject::connect(&store(), &Store::recyclingChanged, &store(),
                     [&] { recycling.append(store().recycling()); });

    store().recyclePhotos(receiptsPlan({changed, moved, missing}, u"t1"_s));

    // Read right after the call, before any waiting: the store is busy as soon as the plan is
    // handed over.
    EXPECT_TRUE(store().recycling());
    EXPECT_TRUE(store().busy());
    EXPECT_EQ(store().progressFraction(), 0.0);
    EXPECT_EQ(store().status(), u"Проверяю и перемещаю оригиналы в Корзину…"_s);
    ASSERT_TRUE(waitFinished(service));
    EXPECT_EQ(recycling, (QList<bool>{true, false}));
    // The plan is finished although two of its three files failed.
    EXPECT_EQ(finishRuns(), QStringList{u"t1"_s});
    EXPECT_EQ(store().error(), u"changed.jpg: Файл изменился после подтверждения; удаление отменено.\n"
                               u"missing.jpg: Файл не найден."_s);
    EXPECT_FALSE(store().busy());
    EXPECT_FALSE(QFileInfo::exists(moved.path));
    EXPECT_TRUE(QFileInfo::exists(changed.path));
}

TEST_F(PhotoTrashServiceTest, AnEmptyPlanIsFinishedAtOnceWithoutAnError)
{
    PhotoTrashService service(store());
    // There is nothing to move, yet the finish command still has to reach the backend.
    store().recyclePhotos(receiptsPlan({}, u"t0"_s));
    ASSERT_TRUE(waitFinished(service));
    EXPECT_EQ(finishRuns(), QStringList{u"t0"_s});
    EXPECT_FALSE(store().error());
}

TEST_F(PhotoTrashServiceTest, APlanThatArrivedBeforeTheServiceIsRunByIt)
{
    const PhotoTrashItem early = item(u"p1"_s, u"early.jpg"_s, "early");
    store().recyclePhotos(receiptsPlan({early}, u"t1"_s));
    // Without a service the store keeps the plan; the constructor below takes it, so it is gone
    // from the store at once.
    ASSERT_TRUE(store().pendingTrashPlan());

    PhotoTrashService service(store());
    EXPECT_FALSE(store().pendingTrashPlan());
    ASSERT_TRUE(waitFinished(service));
    EXPECT_FALSE(QFileInfo::exists(early.path));
    EXPECT_EQ(finishRuns(), QStringList{u"t1"_s});
}

// Two workers at once would move files under each other's receipts; the second plan waits, and so
// do the user's commands.
TEST_F(PhotoTrashServiceTest, APlanArrivingDuringARunWaitsForItAndCommandsAreHeld)
{
    QSemaphore entered;
    QSemaphore release;
    PhotoTrashRun::Hooks hooks;
    // Called on the worker, so blocking here holds the run and leaves the test's thread free to
    // act.
    hooks.checked = [&](const PhotoTrashItem &) {
        entered.release();
        release.acquire();
    };
    PhotoTrashService service(store(), hooks);
    const PhotoTrashItem first = item(u"p1"_s, u"first.jpg"_s, "1");
    const PhotoTrashItem second = item(u"p2"_s, u"second.jpg"_s, "2");
    store().recyclePhotos(receiptsPlan({first}, u"t1"_s));
    // Waits up to ten seconds until the first run is inside its check, so the second plan is
    // certain to arrive during it.
    ASSERT_TRUE(entered.tryAcquire(1, 10000));

    store().recyclePhotos(receiptsPlan({second}, u"t2"_s));
    store().run({u"rename-person"_s, u"person"_s, u"Имя"_s});
    EXPECT_EQ(service.waitingPlans(), 1);
    EXPECT_FALSE(store().process());
    EXPECT_EQ(store().deferredActions().size(), 1);

    // One permit for each plan: both hold a single file, and the second run stops in the same
    // hook.
    release.release(2);
    // The queue is waited for first because waitFinished() does not look at it.
    ASSERT_TRUE(waitUntil([&] { return service.waitingPlans() == 0; }));
    ASSERT_TRUE(waitFinished(service));
    // The held command starts after the plans, so the store has to come to rest once more before
    // it can be found among the backend's commands.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(finishRuns(), (QStringList{u"t1"_s, u"t2"_s}));
    EXPECT_TRUE(backend.commandNames().contains(u"rename-person"_s));
    EXPECT_FALSE(QFileInfo::exists(first.path));
    EXPECT_FALSE(QFileInfo::exists(second.path));
    EXPECT_FALSE(store().error());
}
