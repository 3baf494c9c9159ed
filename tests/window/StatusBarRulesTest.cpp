/*
 * Tests the rules that turn the state of the store and view into what the status bar shows, and
 * the action behind its Stop button. The rules are plain functions of the state passed in, so most
 * tests set a flag and ask again. Flags stay set from step to step within a test, so the order of
 * the steps matters.
 */
#include "window/StatusBarRules.h"

#include "support/MainWindowFixture.h"

#include <limits>

namespace {

TEST(StatusBarPercent, TruncatesClampsAndRefusesNonFiniteFractions)
{
    struct Case
    {
        double fraction;
        std::optional<int> percent;
        const char *text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut, not rounded, so 0.999 gives 99. Yet 29.0 / 100 times 100 is
    // 28.999999999999996 in doubles, and 57.0 / 100 also lands just below 57; plain truncation
    // would show 28 and 56.
    for (const Case &c :
         {Case{0.427, 42, "42%"}, Case{1.0, 100, "100%"}, Case{0.999, 99, "99%"}, Case{0, 0, "0%"},
          Case{1.7, 100, "100%"}, Case{-0.2, 0, "0%"}, Case{nan, std::nullopt, ""},
          Case{inf, std::nullopt, ""}, Case{-inf, std::nullopt, ""}, Case{29.0 / 100, 29, "29%"},
          Case{57.0 / 100, 57, "57%"}, Case{0.99999, 99, "99%"}}) {
        EXPECT_EQ(StatusBarRules::percent(c.fraction), c.percent) << c.fraction;
        EXPECT_EQ(StatusBarRules::percentText(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
    }
}

class StatusBarTest : public MainWindowFixture
{
};

TEST_F(StatusBarTest, WorkGroupProgressAndStopFollowTheStore)
{
    using Progress = StatusBarRules::Progress;
    EXPECT_FALSE(StatusBarRules::showsWorkGroup(store()));

    store().setSyncing(true);
    EXPECT_TRUE(StatusBarRules::showsWorkGroup(store())) << "syncing alone shows the group";
    EXPECT_EQ(StatusBarRules::progress(store()), Progress::indeterminate);

    store().setBusy(true);
    store().setProgressFraction(0.5);
    EXPECT_EQ(StatusBarRules::progress(store()), Progress::determinate);
    store().setProgressFraction(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(StatusBarRules::progress(store()), Progress::indeterminate)
        << "a fraction that is not a number";
    EXPECT_EQ(StatusBarRules::shownFraction(store()), 0);

    // Busy and syncing are still on here, so saving a copy must outrank both to hide the progress.
    store().setSavingCopy(true);
    EXPECT_EQ(StatusBarRules::progress(store()), Progress::none) << "the backup strip shows it";
    EXPECT_TRUE(StatusBarRules::showsBackupStrip(store()));
    EXPECT_TRUE(StatusBarRules::stopEnabled(store()));

    store().setSavingCopy(false);
    // The store stays busy, so only the cancel flag decides about Stop during a restore.
    store().setRestoringCopy(true);
    store().setRestoreCanCancel(false);
    EXPECT_FALSE(StatusBarRules::stopEnabled(store()));
    store().setRestoreCanCancel(true);
    EXPECT_TRUE(StatusBarRules::stopEnabled(store()));
}

TEST_F(StatusBarTest, SizeControlHiddenWhileAPhotoFillsTheCentre)
{
    EXPECT_TRUE(StatusBarRules::showsSizeControl(view()));
    view().setInlinePreview(PhotoSelection{fixture::photo("p1", "a.jpg")});
    EXPECT_FALSE(StatusBarRules::showsSizeControl(view()));
}

TEST_F(StatusBarTest, StopTerminatesTheBackendUnlessPhotosAreBeingCopied)
{
    // The script sleeps long enough that the backend cannot end by itself before the wait below
    // gives up.
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 20")});
    store().run({QStringLiteral("sync-files")});
    // Waits for a real process id, so that there is a process to stop.
    ASSERT_TRUE(waitUntil([&] { return store().process() && store().process()->pid() > 0; }));

    store().setCopyingPhotos(true);
    StatusBarRules::stopCurrentWork(store(), window().services());
    EXPECT_EQ(recorded.cancelledCopies, 1);
    EXPECT_TRUE(store().process()) << "the copy is stopped, not the backend";

    store().setCopyingPhotos(false);
    StatusBarRules::stopCurrentWork(store(), window().services());
    EXPECT_TRUE(waitIdle(5000)) << "the backend process ends";
    // Still 1: the second stop went to the process and not to the photo copy.
    EXPECT_EQ(recorded.cancelledCopies, 1);

    StatusBarRules::stopCurrentWork(store(), window().services()); // nothing to stop
}

} // namespace
