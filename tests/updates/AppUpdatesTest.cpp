/*
 * Drives AppUpdates with a hand-moved clock, a queue of unanswered fetches and a recorder in place
 * of the user interface. Each Checker test builds the object with make(), starts it and sets it
 * online, then alternates between advancing time or requesting checks and calling answer().
 * Results are read from the fetch count and from the recorder's list of what was shown. A separate
 * test covers how an update channel is read from a bundle manifest.
 */
#include "updates/AppUpdates.h"

#include "platform/BundleManifest.h"
#include "support/ManualTimerSource.h"
#include "updates/UpdateOffers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Logs sheets, download pages and alerts as strings in one list, so tests can compare both content
// and order. The two flags let a test refuse presentation, either beforehand or at the moment the
// sheet is offered.
class RecordingOffers : public UpdateOffers
{
public:
    bool ready = true;
    bool windowAvailable = true;
    QStringList shown;
    std::function<void()> endSheet;

    bool readyToPresent() const override { return ready; }
    bool offerInstallation(const UpdateRelease &release, const UpdateRelease::Installer &,
                           std::function<void()> ended) override
    {
        // A refused sheet leaves no trace: nothing is logged and the callback is not kept.
        if (!windowAvailable)
            return false;
        shown.append("sheet " + release.version + "+" + release.build);
        // The sheet counts as open until the test calls this, which stands for the user closing
        // it.
        endSheet = std::move(ended);
        return true;
    }
    void offerDownloadPage(const UpdateRelease &release) override { shown.append("page " + release.version); }
    void alert(const QString &message, const QString &) override { shown.append(message); }
};

UpdateRelease release(const char *version, const char *build, bool withInstaller = true)
{
    // The defaults describe an x86_64 package of 10 bytes with a 64-character digest; with
    // `withInstaller` false no installer is added.
    UpdateRelease r{version, build, QUrl("https://h/"), std::nullopt};
    if (withInstaller)
        r.installers = QMap<QString, UpdateRelease::Installer>{
            {"x86_64", {QUrl("https://h/k.tar.xz"), QString(64, u'a'), 10}}};
    return r;
}

class Checker : public ::testing::Test
{
protected:
    // Builds the object under test with version 1.0, build 5 installed, or with no channel at all.
    // The clock and the timers come from the same source, so one advance() moves both.
    AppUpdates &make(bool withChannel = true)
    {
        AppUpdates::Services services;
        services.offers = &offers;
        services.timers = &timers;
        services.now = [this] { return timers.now(); };
        // Only counts the fetch and keeps its callback, so a check stays in flight until answer()
        // is called.
        services.fetch = [this](const AppUpdates::Channel &, AppUpdates::FetchDone done) {
            ++fetches;
            pending.push_back(std::move(done));
        };
        std::optional<AppUpdates::Channel> channel;
        if (withChannel)
            channel = AppUpdates::Channel{QUrl("https://h/release.json"), QByteArray(32, 'k'),
                                          *UpdateVersion::parse("1.0", "5")};
        checker = std::make_unique<AppUpdates>(channel, services);
        return *checker;
    }
    // Answers the oldest fetch in flight.
    void answer(std::optional<UpdateRelease> r)
    {
        ASSERT_FALSE(pending.empty());
        // Taken off the queue before it runs, so a fetch started from inside the callback is
        // queued cleanly behind the others.
        AppUpdates::FetchDone done = std::move(pending.front());
        pending.erase(pending.begin());
        done({std::move(r), UpdateFeedError::transport});
    }

    // Declared before `checker`, and so destroyed after it, because the services given to it point
    // at these members.
    RecordingOffers offers;
    ManualTimerSource timers;
    int fetches = 0;
    std::vector<AppUpdates::FetchDone> pending;
    std::unique_ptr<AppUpdates> checker;
};

} // namespace

TEST(AppUpdatesChannel, NeedsAnAcceptableFeedAStrictKeyAndParsableVersions)
{
    const QByteArray key = QByteArray(32, 'k').toBase64();
    const auto manifest = [&](const QString &feed, const QString &publicKey, const QString &version) {
        return BundleManifest::fromJson(
            QStringLiteral(R"({"KestrelaUpdateFeedURL":"%1","KestrelaUpdatePublicKey":"%2",
            "CFBundleShortVersionString":"%3","CFBundleVersion":"7"})")
                .arg(feed, publicKey, version)
                .toStdString());
    };
    const std::optional<AppUpdates::Channel> channel =
        AppUpdates::channelOf(manifest("https://h/release.json", key, "1.2"));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->installed, *UpdateVersion::parse("1.2", "7"));
    EXPECT_EQ(channel->key, QByteArray(32, 'k'));

    // From here each manifest spoils one thing: a plain http feed, a key cut to 20 characters,
    // then a well-formed key of 31 bytes instead of 32.
    EXPECT_FALSE(AppUpdates::channelOf(manifest("http://h/release.json", key, "1.2")));
    EXPECT_FALSE(AppUpdates::channelOf(manifest("https://h/release.json", key.left(20), "1.2")));
    EXPECT_FALSE(
        AppUpdates::channelOf(manifest("https://h/release.json", QByteArray(31, 'k').toBase64(), "1.2")));
    // The doubled backslash reaches the JSON as an escape, so the parsed key holds a real line
    // feed inside otherwise valid base64. A lenient decoder would skip it and still get 32 bytes.
    EXPECT_FALSE(
        AppUpdates::channelOf(manifest("https://h/release.json", key.left(8) + "\\n" + key.mid(8), "1.2")));
    EXPECT_FALSE(AppUpdates::channelOf(manifest("https://h/release.json", key, "1.2-beta")));
    EXPECT_FALSE(AppUpdates::channelOf(BundleManifest::fromJson("{}")));
}

TEST_F(Checker, ChecksAtOnceThenAfterADayOrAfterFifteenMinutesOnFailure)
{
    AppUpdates &updates = make();
    updates.start();
    updates.setOnline(true);
    EXPECT_EQ(fetches, 1);
    answer(std::nullopt);
    EXPECT_TRUE(offers.shown.isEmpty()) << "automatic checks stay silent";

    // The retry falls exactly at 15 minutes: nothing after 14, the second fetch one minute later.
    // After a successful answer the wait becomes 24 hours, tested the same way as 23 + 1.
    timers.advance(14min);
    EXPECT_EQ(fetches, 1);
    timers.advance(1min);
    EXPECT_EQ(fetches, 2);
    answer(release("1.0", "5"));
    timers.advance(23h);
    EXPECT_EQ(fetches, 2);
    timers.advance(1h);
    EXPECT_EQ(fetches, 3);
    answer(release("1.0", "5"));

    // Coming back online makes a check due at once.
    updates.setOnline(false);
    // Only an hour after a successful check the daily one is not due, so the fourth fetch below
    // comes from the return online.
    timers.advance(1h);
    EXPECT_EQ(fetches, 3);
    updates.setOnline(true);
    EXPECT_EQ(fetches, 4);
}

TEST_F(Checker, ManualRequestsShareTheFetchInFlightAndReportOnce)
{
    AppUpdates &updates = make();
    updates.start();
    updates.setOnline(true);
    // Both requests join the automatic fetch already in flight: the count stays at 1, and its
    // answer yields a single alert even though the fetch began silently.
    updates.check(true);
    updates.check(true);
    EXPECT_EQ(fetches, 1);
    answer(release("1.0", "5"));
    EXPECT_EQ(offers.shown, QStringList{UpdateAlerts::currentTitle});

    updates.check(true);
    answer(std::nullopt);
    EXPECT_EQ(offers.shown.last(), UpdateAlerts::failedTitle);
}

TEST_F(Checker, WithoutAChannelOnlyAManualCheckSaysSo)
{
    AppUpdates &updates = make(false);
    updates.start();
    updates.setOnline(true);
    // Neither the start nor an automatic request shows anything here; only the manual one below
    // raises the alert, and nothing is fetched.
    updates.check(false);
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(offers.shown.isEmpty());
    updates.check(true);
    EXPECT_EQ(offers.shown, QStringList{UpdateAlerts::noChannelTitle});
}

TEST_F(Checker, OffersNewerBuildsOnlyAndNotTwiceAutomatically)
{
    AppUpdates &updates = make();
    updates.start();
    updates.setOnline(true);
    // The version decides before the build number, so 0.9 (50) ranks below the installed 1.0 (5).
    answer(release("0.9", "50")); // higher build, lower version
    EXPECT_TRUE(offers.shown.isEmpty());

    updates.check(false);
    answer(release("1.0", "6")); // same version, higher build
    EXPECT_EQ(offers.shown, QStringList{"sheet 1.0+6"});
    // The user chose "Позже": the sheet ended.
    offers.endSheet();
    updates.check(false);
    answer(release("1.0", "6"));
    EXPECT_EQ(offers.shown.size(), 1) << "an automatic check does not offer the dismissed release again";
    updates.check(true);
    answer(release("1.0", "6"));
    EXPECT_EQ(offers.shown.size(), 2) << "a manual check does";

    // While the sheet is attached, even a manual check shows nothing.
    updates.check(true);
    // Four answered checks made four fetches. The second sheet was never ended, so this fifth
    // request does not even start one.
    EXPECT_EQ(fetches, 4);
}

TEST_F(Checker, ARecordWithoutThisProcessorsInstallerOffersTheDownloadPage)
{
    AppUpdates &updates = make();
    updates.start();
    updates.setOnline(true);
    answer(release("2.0", "1", false));
    EXPECT_EQ(offers.shown, QStringList{"page 2.0"});
}

TEST_F(Checker, ANewerReleaseWaitsUntilTheApplicationCanTakeIt)
{
    AppUpdates &updates = make();
    // Set before the answer arrives, so the release is found but has to be held back.
    offers.ready = false;
    updates.start();
    updates.setOnline(true);
    answer(release("2.0", "1"));
    EXPECT_TRUE(offers.shown.isEmpty());
    // Asking again while not ready must neither show the release nor lose it, since the call after
    // `ready` turns true still presents it.
    updates.presentPending();
    EXPECT_TRUE(offers.shown.isEmpty());
    offers.ready = true;
    updates.presentPending();
    EXPECT_EQ(offers.shown, QStringList{"sheet 2.0+1"});
    // A release already presented is not shown a second time.
    updates.presentPending();
    EXPECT_EQ(offers.shown.size(), 1);
}
