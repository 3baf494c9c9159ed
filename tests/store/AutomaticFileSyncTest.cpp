/*
 * Checks when a remembered reason leads to an automatic file synchronisation and when it is
 * dropped or kept. The first test asks AutomaticFileSync directly, a new object for each row, and
 * looks both at its answer and at what it still remembers afterwards. The second goes through the
 * whole store, where the pause has to come before the request so that the reason is still waiting
 * when the preference changes.
 */
#include "store/AutomaticFileSync.h"

#include "support/StoreFixture.h"

#include <QTemporaryDir>

namespace {

// Which remembered reasons start a synchronisation once the store is idle: the preferences as they are
// then decide, not as they were when the reason came.
TEST_F(StoreFixture, RememberedReasonsCountByThePreferencesWhenTheStoreIsIdle)
{
    struct Case
    {
        const char *name;
        QList<AutomaticSyncReason> remembered;
        bool periodic = true;
        bool onMount = true;
        bool paused = false;
        bool hasFolders = true;
        bool due = false;
        // Whether the reasons survive takeDue(). Only a pause keeps them: with no folders, or with
        // the preference off, they are forgotten although nothing ran.
        bool keptWaiting = false;
    };
    using enum AutomaticSyncReason;
    const Case cases[] = {
        {.name = "nothing remembered", .remembered = {}},
        {.name = "the periodic check, still on", .remembered = {periodic}, .due = true},
        {.name = "the periodic check, since switched off", .remembered = {periodic}, .periodic = false},
        {.name = "a mount, mount checks since switched off", .remembered = {mounted}, .onMount = false},
        {.name = "a mount and a missing photo",
         .remembered = {mounted, missingPhoto},
         .onMount = false,
         .due = true},
        {.name = "a yielded synchronisation", .remembered = {resumed}, .due = true},
        {.name = "missing thumbnails", .remembered = {thumbnailsMissing}, .due = true},
        {.name = "no folders to check", .remembered = {resumed}, .hasFolders = false},
        {.name = "paused by the user", .remembered = {missingPhoto}, .paused = true, .keptWaiting = true},
    };
    QTemporaryDir settings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreSetup setup;
        setup.syncPreferences = std::make_shared<SyncPreferences>(
            std::move(*SettingsSuite::open(QStringLiteral("automatic-sync"), settings.path())));
        // Each row opens the same suite in the same folder, so both preferences are written every
        // time and no row depends on what an earlier one left there.
        setup.syncPreferences->setPeriodic(c.periodic);
        setup.syncPreferences->setOnMount(c.onMount);
        AutomaticFileSync sync(store(), setup);
        sync.pause(c.paused);
        for (const AutomaticSyncReason reason : c.remembered)
            sync.remember(reason);
        EXPECT_EQ(sync.takeDue(c.hasFolders), c.due);
        EXPECT_EQ(!sync.pending().isEmpty(), c.keptWaiting);
    }
}

TEST_F(StoreFixture, APeriodicCheckWaitingWhileSwitchedOffNeverRuns)
{
    loadCatalog();
    preferences().setPeriodic(true);
    store().pauseAutomaticSync(true);
    store().requestFileSync(AutomaticSyncReason::periodic);
    ASSERT_EQ(store().pendingFileSync(), (QSet<AutomaticSyncReason>{AutomaticSyncReason::periodic}));
    preferences().setPeriodic(false);
    store().pauseAutomaticSync(false);
    EXPECT_FALSE(store().process());
    // Counted after loadCatalog(): neither lifting the pause nor process() adds a run.
    EXPECT_EQ(backend.runs().size(), 1);
    EXPECT_TRUE(store().pendingFileSync().isEmpty());
}

} // namespace
