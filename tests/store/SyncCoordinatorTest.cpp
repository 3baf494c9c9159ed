/*
 * Checks when SyncCoordinator asks for an automatic synchronisation and which mount notices it
 * passes on. The callbacks made by makeCoordinator() write into the fixture's lists, and each
 * request is stamped with the time of the manual timer source. Tests emit the watcher's signals or
 * change preferences, advance the clock by hand and compare exact times, so no test waits for a
 * real delay. Only the last test mounts real volumes, and even there the delays run on the manual
 * clock.
 */
#include "store/SyncCoordinator.h"

#include "platform/MountWatcher.h"
#include "store/SyncPreferences.h"
#include "support/EventLoopWait.h"
#include "support/ManualTimerSource.h"
#include "support/MountNamespace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A coordinator over a mount watcher that is never started: the tests raise its notices themselves.
class SyncCoordinatorTest : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so m_folder exists by the time
    // the settings suite is opened in it.
    SyncCoordinatorTest()
        : m_preferences(std::move(*SettingsSuite::open(QStringLiteral("sync"), m_folder.path()))),
          m_watcher(QStringLiteral("/nonexistent"))
    {
    }

    // The callbacks hold a pointer to the fixture, so the coordinator must not outlive it; the
    // tests keep it in a local variable. Without an argument it listens to the fixture's own
    // watcher.
    std::unique_ptr<SyncCoordinator> makeCoordinator(MountWatcher *watcher = nullptr)
    {
        SyncCoordinator::Callbacks callbacks;
        callbacks.onRequest = [this](AutomaticSyncReason reason) {
            m_requests.append({reason, m_timers.now()});
        };
        callbacks.onUnmount = [this](const QString &volume) { m_unmounted.append(volume); };
        callbacks.isKnownVolume = [this](const QString &volume) {
            // Recorded before the answer is looked up, so m_asked also counts questions about
            // unknown volumes.
            m_asked.append(volume);
            return m_knownVolumes.contains(volume);
        };
        return std::make_unique<SyncCoordinator>(m_preferences, callbacks, watcher ? watcher : &m_watcher,
                                                 &m_timers);
    }

    struct Request
    {
        AutomaticSyncReason reason;
        std::chrono::milliseconds at;
    };

    // Keeps the order in which the requests came, which lets tests compare the whole list or take
    // its last entry.
    QList<std::chrono::milliseconds> requestTimes(AutomaticSyncReason reason) const
    {
        QList<std::chrono::milliseconds> times;
        for (const Request &request : m_requests) {
            if (request.reason == reason)
                times.append(request.at);
        }
        return times;
    }

    QTemporaryDir m_folder;
    SyncPreferences m_preferences;
    MountWatcher m_watcher;
    ManualTimerSource m_timers;
    QList<Request> m_requests;
    QStringList m_unmounted;
    QStringList m_asked;
    // Empty at first, so no volume is known until a test says so. It is read at each question and
    // may change after the coordinator is made.
    QStringList m_knownVolumes;
};

const QString photos = QStringLiteral("/media/anna/Photos");
const QString archive = QStringLiteral("/media/anna/Archive");

} // namespace

TEST_F(SyncCoordinatorTest, MountsInQuickSuccessionLeadToOneRequestAfterTheLast)
{
    m_knownVolumes = {photos, archive};
    auto coordinator = makeCoordinator();
    coordinator->start();

    Q_EMIT m_watcher.volumeMounted(photos);
    // Half of the 600 ms wait has passed when the second volume arrives. The wait then starts
    // again, so the request is due at 300 + 600 = 900 ms; without the restart it would come at 600
    // ms.
    m_timers.advance(300ms);
    Q_EMIT m_watcher.volumeMounted(archive);
    m_timers.advance(599ms);
    EXPECT_TRUE(m_requests.isEmpty());
    m_timers.advance(1ms);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::mounted), (QList<std::chrono::milliseconds>{900ms}));
    EXPECT_EQ(m_asked, (QStringList{photos, archive}));
    // Long enough to show that the first mount left no second request waiting.
    m_timers.advance(10s);
    EXPECT_EQ(m_requests.size(), 1);
}

TEST_F(SyncCoordinatorTest, AMountIsAlwaysReportedButRequestsOnlyForKnownVolumesWithTheOptionOn)
{
    auto coordinator = makeCoordinator();
    coordinator->start();

    Q_EMIT m_watcher.volumeMounted(photos); // holds no added folder
    // Longer than the 600 ms wait, so a request would have shown by now.
    m_timers.advance(1s);
    EXPECT_EQ(m_asked, QStringList{photos});
    EXPECT_TRUE(m_requests.isEmpty());

    m_knownVolumes = {photos};
    m_preferences.setOnMount(false);
    Q_EMIT m_watcher.volumeMounted(photos);
    m_timers.advance(1s);
    EXPECT_EQ(m_asked.size(), 2) << "the store re-checks the volume's folders whatever the option says";
    EXPECT_TRUE(m_requests.isEmpty());

    // Switched off while the request waits: nothing is asked for.
    m_preferences.setOnMount(true);
    Q_EMIT m_watcher.volumeMounted(photos);
    // Stops inside the 600 ms wait, so the option changes while a request is pending.
    m_timers.advance(300ms);
    m_preferences.setOnMount(false);
    m_timers.advance(1s);
    EXPECT_TRUE(m_requests.isEmpty());

    // A notice without a volume is ignored.
    Q_EMIT m_watcher.volumeMounted(QString());
    Q_EMIT m_watcher.volumeUnmounted(QString());
    // The three questions come from the three notices with a volume; the two empty ones added
    // nothing.
    EXPECT_EQ(m_asked.size(), 3);
    EXPECT_TRUE(m_unmounted.isEmpty());
}

TEST_F(SyncCoordinatorTest, UnmountsArePassedOnWhateverThePreferences)
{
    // The option governs requests after a mount, not the report that a volume has gone.
    m_preferences.setOnMount(false);
    auto coordinator = makeCoordinator();
    coordinator->start();
    Q_EMIT m_watcher.volumeUnmounted(photos);
    EXPECT_EQ(m_unmounted, QStringList{photos});
}

TEST_F(SyncCoordinatorTest, ThePeriodicTimerFollowsThePreferences)
{
    auto coordinator = makeCoordinator();
    coordinator->start();
    // Periodic synchronisation is off in a fresh suite, so starting creates no timer.
    EXPECT_FALSE(coordinator->hasTimer());

    m_preferences.setInterval(120);
    m_preferences.setPeriodic(true); // t = 0
    EXPECT_TRUE(coordinator->hasTimer());
    // Covers two full intervals of 120 s and 10 s of a third.
    m_timers.advance(250s);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::periodic), (QList<std::chrono::milliseconds>{120s, 240s}));

    // Switched off: the timer goes at once; on again: the first request comes a full interval later.
    m_preferences.setPeriodic(false);
    EXPECT_FALSE(coordinator->hasTimer());
    m_timers.advance(100s); // t = 350 s
    m_preferences.setPeriodic(true);
    // Reaches 469 s, one second short of 350 + 120. Had the earlier countdown survived, a request
    // would have come at 360 s.
    m_timers.advance(119s);
    EXPECT_EQ(m_requests.size(), 2);
    m_timers.advance(1s);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::periodic).last(), 470s);

    // Any other synchronisation preference restarts the countdown.
    m_timers.advance(60s); // t = 530 s
    m_preferences.setRecognizeNew(false);
    // Reaches 649 s. The old countdown, begun at 470 s, would have ended at 590 s; the change at
    // 530 s moves the next request to 530 + 120 = 650 s.
    m_timers.advance(119s);
    EXPECT_EQ(m_requests.size(), 3);
    m_timers.advance(1s);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::periodic).last(), 650s);
}

TEST_F(SyncCoordinatorTest, AnIntervalOutsideTheListRunsEverySixtySeconds)
{
    m_preferences.setPeriodic(true);
    // 45 is not among the allowed intervals. A timer that took it literally would fire at 45 s and
    // 90 s instead of 60 s and 120 s.
    m_preferences.setInterval(45);
    auto coordinator = makeCoordinator();
    coordinator->start();
    m_timers.advance(130s);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::periodic), (QList<std::chrono::milliseconds>{60s, 120s}));
}

TEST_F(SyncCoordinatorTest, StartingTwiceObservesOnceAndStoppingEndsEverything)
{
    m_knownVolumes = {photos};
    m_preferences.setPeriodic(true);
    auto coordinator = makeCoordinator();
    EXPECT_FALSE(coordinator->hasTimer()) << "no timer before start";
    coordinator->start();
    // Must not connect to the watcher again: with two connections the unmount below would be
    // recorded twice.
    coordinator->start();
    Q_EMIT m_watcher.volumeUnmounted(photos);
    EXPECT_EQ(m_unmounted.size(), 1);

    // Leaves a request waiting, so that stop() has both this wait and the periodic timer to end.
    Q_EMIT m_watcher.volumeMounted(photos);
    coordinator->stop();
    EXPECT_FALSE(coordinator->isStarted());
    EXPECT_FALSE(coordinator->hasTimer());
    // Spans the 600 ms wait and ten periods of 60 s, so a timer that survived stop() would show.
    m_timers.advance(10min);
    Q_EMIT m_watcher.volumeMounted(photos);
    EXPECT_TRUE(m_requests.isEmpty());
    // The single question belongs to the mount before stop(); the notice after it went unheard.
    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_timers.activeCount(), 0);

    // A later start begins afresh.
    coordinator->start();
    // One full default interval, counted from the second start.
    m_timers.advance(60s);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::periodic).size(), 1);
}

TEST_F(SyncCoordinatorTest, AGoneCoordinatorLeavesNothingBehind)
{
    auto coordinator = makeCoordinator();
    coordinator->start();
    // Creates a running timer, so there is something for the destructor to end.
    m_preferences.setPeriodic(true);
    coordinator.reset();
    EXPECT_EQ(m_timers.activeCount(), 0);
    m_preferences.setInterval(15); // the change callback finds no coordinator
    m_timers.advance(1h);
    // The fixture's lists outlive the coordinator, so a connection left behind would be seen in
    // them.
    Q_EMIT m_watcher.volumeUnmounted(photos);
    EXPECT_TRUE(m_requests.isEmpty());
    EXPECT_TRUE(m_unmounted.isEmpty());
}

TEST_F(SyncCoordinatorTest, RealMountsOfKnownVolumesLeadToOneRequest)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // waitUntil() runs the event loop, for which an application object has to exist.
    ensureQtApplication();
    MountWatcher watcher;
    ASSERT_TRUE(watcher.start());
    m_knownVolumes = {QStringLiteral("/mnt/Photos"), QStringLiteral("/mnt/Archive")};
    auto coordinator = makeCoordinator(&watcher);
    coordinator->start();

    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt/Photos")));
    // The question shows that the notice has arrived. Only then may the clock move, or the mount
    // would be counted from a later time; the real time spent waiting does not touch the manual
    // clock.
    ASSERT_TRUE(waitUntil([&] { return m_asked.size() == 1; }));
    m_timers.advance(300ms);
    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt/Archive")));
    ASSERT_TRUE(waitUntil([&] { return m_asked.size() == 2; }));
    m_timers.advance(600ms);
    EXPECT_EQ(requestTimes(AutomaticSyncReason::mounted), (QList<std::chrono::milliseconds>{900ms}));

    ASSERT_TRUE(unmount(QStringLiteral("/mnt/Photos")));
    ASSERT_TRUE(waitUntil([&] { return !m_unmounted.isEmpty(); }));
    EXPECT_EQ(m_unmounted, QStringList{QStringLiteral("/mnt/Photos")});
}
