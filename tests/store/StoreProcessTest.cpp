/*
 * Runs the store against a scripted backend program and checks the whole life of a command: start
 * status, streamed answers, failure, deferral, yielding, follow-up work and release of memory. A
 * test scripts answers per command name, calls run, lets the event loop turn until the process is
 * gone, and then compares the published state with the list of runs the backend recorded, which is
 * the evidence for order and repetition. Several scripts for one command answer its runs in turn.
 * Fixtures with a ManualTimerSource hold delayed work back until the test advances the clock, so
 * command completion and elapsed time can be tested apart.
 */
#include "model/BackendJsonDecoder.h"
#include "store/JsonLineStream.h"
#include "store/LongAnswers.h"
#include "support/CatalogFixtures.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/SyntheticCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <unistd.h>

namespace {

const QString list = QStringLiteral("list");

// A store whose own delays keep their real lengths and run only when the test moves the clock.
class StoreManualTimersTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // The two delays are copied from a default StoreSetup, so whatever the base fixture uses
        // for them does not count here; with the manual clock a 15 second wait costs the test
        // nothing.
        const StoreSetup defaults;
        setup.annotationFlushDelay = defaults.annotationFlushDelay;
        setup.suggestionsRefreshDelay = defaults.suggestionsRefreshDelay;
        setup.timers = &timers;
    }

    ManualTimerSource timers;
};

// A store that holds results as the application does, on a clock the test moves.
class StoreResultHoldTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // Restores just the hold time of results to its default; the other delays stay as the base
        // fixture leaves them.
        setup.resultHold = StoreSetup().resultHold;
        setup.timers = &timers;
    }

    ManualTimerSource timers;
};

// Counts the store's hand-backs of free memory; its delays run only when the test moves the clock.
class StoreMemoryReleaseTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        setup.timers = &timers;
        setup.releaseFreeMemory = [this] { ++m_releases; };
    }

    // The hand-backs so far, once the pool has run what was started.
    int releases()
    {
        // Hand-backs are run by the global pool, so reading the counter straight after
        // timers.advance could miss one that has started but not finished.
        QThreadPool::globalInstance()->waitForDone();
        return m_releases;
    }

    ManualTimerSource timers;

private:
    // Atomic because the callback may count on a pool thread while the test thread reads.
    std::atomic<int> m_releases = 0;
};

// A file last written a minute ago, as a run before this one leaves it.
bool writeEarlierRunsFile(const QString &path)
{
    QFile file(path);
    // QFile needs an open file to set its time, hence the order of the two operands; a failed open
    // ends the expression and the caller's ASSERT reports it. Nothing is written, so the time set
    // 60 seconds back stands.
    return file.open(QIODevice::WriteOnly) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

} // namespace

TEST_F(StoreFixture, RunsListAndPublishesTheCatalog)
{
    backend.script(list, {catalogLine(QStringLiteral("Готово"))});
    store().run({list});
    // These three checks run before the event loop turns, so run itself must set the busy flag and
    // the start status. Loading with list is busy but does not count as syncing.
    EXPECT_TRUE(store().busy());
    EXPECT_FALSE(store().syncing());
    EXPECT_EQ(store().status(), QStringLiteral("Загружаю сохранённую библиотеку…"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(store().busy());
    EXPECT_EQ(store().status(), QStringLiteral("Готово"));
    EXPECT_EQ(store().data().catalog, backend.catalogFolder());
    ASSERT_EQ(backend.runs().size(), 1);
    const FakeBackend::Run run = backend.runs().first();
    EXPECT_EQ(run.arguments, (QStringList{list}));
    // A foreground command runs at the program's own priority (the tests may themselves run niced).
    EXPECT_EQ(run.nice, ::nice(0));
    EXPECT_EQ(run.environment.value(QStringLiteral("KESTRELA_CATALOG")), backend.catalogFolder());
}

TEST_F(StoreFixture, ReaderJoinsSplitLinesKeepsKeyOrderAndIgnoresAnUnfinishedLastLine)
{
    // The first object comes in two halves with a pause between them, followed by an empty line, a
    // whole object, and a last object without a line end. The reader must hold the first half back
    // until the rest arrives, and must drop the last one even though it is complete JSON.
    backend.script(QStringLiteral("scan-folders"),
                   {QStringLiteral(R"(raw {"progress":"Папка 1",)"), QStringLiteral("sleep 0.05"),
                    QStringLiteral(R"(raw "progressDone":1,"progressTotal":2})"), QStringLiteral("print "),
                    QStringLiteral(R"(print {"undoTitle":"Отменить добавление","progress":"Папка 2"})"),
                    QStringLiteral(R"(raw {"undoTitle":"never"})")});
    // Recording starts before run, so the start status is the first entry.
    QStringList &seen = recordStatuses();
    QList<std::optional<double>> fractions;
    QObject::connect(&store(), &Store::progressFractionChanged,
                     [&] { fractions.append(store().progressFraction()); });
    store().run({QStringLiteral("scan-folders"), QStringLiteral("@/x")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(seen, (QStringList{"Подготовка добавления папок…", "Папка 1", "Папка 2"}));
    // Progress 1 of 2 gives 0.5. The second progress line carries no counts, so the fraction
    // becomes empty, and no further change is signalled after that.
    EXPECT_EQ(fractions, (QList<std::optional<double>>{0.5, std::nullopt}));
    EXPECT_EQ(store().undoTitle(), QStringLiteral("Отменить добавление"));
    EXPECT_FALSE(store().error());
}

TEST_F(StoreFixture, FailuresOfForegroundCommands)
{
    struct Case
    {
        QStringList directives;
        std::optional<QString> error;
    };
    // Plain text output becomes the error, its lines joined with nothing between them, which is
    // why "x.py" runs into ValueError. A silent exit 3 yields the message with its code. An error
    // object wins over text printed after it. An undoTitle does not excuse exit 1, but a metadata
    // answer does: that case expects no error at all.
    const QList<Case> cases = {
        {{"print Traceback (most recent call last):", "print   File \"x.py\"", "print ValueError: boom",
          "exit 2"},
         "Traceback (most recent call last):  File \"x.py\"ValueError: boom"},
        {{"exit 3"}, "Не удалось выполнить операцию (код 3)."},
        {{"exit 0"}, std::nullopt},
        {{"print {\"error\":\"Файл занят\"}", "print trailing noise", "exit 1"}, "Файл занят"},
        {{"print {\"undoTitle\":\"u\"}", "exit 1"}, "Не удалось выполнить операцию (код 1)."},
        {{"print "
          "{\"metadata\":{\"photoID\":\"p1\",\"path\":\"/"
          "p\",\"names\":[],\"keywords\":[],\"regionNames\":[]}}",
          "exit 1"},
         std::nullopt},
    };
    // Each case gets its own backend and store, so an error, a script or a recorded run from one
    // case cannot satisfy the next.
    for (const Case &c : cases) {
        FakeBackend fake;
        fake.script(QStringLiteral("undo"), c.directives);
        // The preferences belong to the fixture, so the shared_ptr gets a deleter that does
        // nothing; an ordinary one would destroy them together with the first local store.
        Store store(
            StoreSetup{.resourcesFolder = fake.resourcesFolder(),
                       .selectionFolder = fake.selectionFolder(),
                       .environment = fake.environment(),
                       .configureCatalogue = [](QProcessEnvironment &) {},
                       .syncPreferences = std::shared_ptr<SyncPreferences>(&preferences(), [](auto *) {})});
        store.run({QStringLiteral("undo")});
        // The local store is polled directly here, since this loop does not use the fixture's own
        // store.
        ASSERT_TRUE(waitUntil([&] { return !store.process(); }));
        EXPECT_EQ(store.error(), c.error) << c.directives.join(" | ").toStdString();
        EXPECT_EQ(fake.commandNames(), (QStringList{"undo"})) << "no automatic list after a failure";
    }
}

TEST_F(StoreFixture, ABackgroundCheckThatFailsSaysSoInTheStatusLineWithoutAnAlert)
{
    struct Case
    {
        QStringList directives;
        QString status;
    };
    const QString progress = QStringLiteral("print {\"progress\":\"Проверяю файлы: 1 из 2\"}");
    // The progress line puts another text on the status line first, so the expected message must
    // have replaced it. The reason after the common prefix is the exit code, the signal number or
    // the backend's own error text; the traceback in the first case is not shown.
    const QList<Case> cases = {
        {{progress, "print Traceback (most recent call last):", "exit 1"},
         "Синхронизация отложена: фоновая программа завершилась с ошибкой (код 1)."},
        {{progress, "signal 11"},
         "Синхронизация отложена: фоновая программа аварийно завершилась (сигнал 11)."},
        {{progress, "print {\"error\":\"Команда «sync-files» не выполнена: непредвиденная ошибка.\"}",
          "exit 1"},
         "Синхронизация отложена: Команда «sync-files» не выполнена: непредвиденная ошибка."},
    };
    for (const Case &c : cases) {
        backend.script(QStringLiteral("sync-files"), c.directives);
        store().run({QStringLiteral("sync-files"), QStringLiteral("auto")});
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(store().status(), c.status) << c.directives.join(" | ").toStdString();
        EXPECT_FALSE(store().error());
    }
}

TEST_F(StoreFixture, ASuccessfulSilentCommandKeepsItsStartStatus)
{
    backend.script(QStringLiteral("save-backup"), {QStringLiteral("exit 0")});
    store().run({QStringLiteral("save-backup"), QStringLiteral("/b/KestrelaLocal-x")});
    // Saving and restoring are told apart by the command. The saving flag is set by run and falls
    // when the process ends, although the backend printed nothing.
    EXPECT_TRUE(store().savingCopy());
    EXPECT_FALSE(store().restoringCopy());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(store().savingCopy());
    // With no answer there is no result to show, so the text set at the start stays rather than
    // turning into an empty line.
    EXPECT_EQ(store().status(), QStringLiteral("Подготовка резервной копии базы…"));
    EXPECT_FALSE(store().error());
}

TEST_F(StoreFixture, ACrashIsAFailureAndNeverLoadsTheCatalogAgain)
{
    // A "list" that crashes must not be started again and again.
    backend.script(list, {QStringLiteral("signal 9")});
    store().run({list});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().error(), QStringLiteral("Фоновая программа аварийно завершилась (сигнал 9)."));
    // Gives a queued follow-up its chance to start; without this turn of the event loop a repeated
    // list could go unnoticed by the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store().process());
    EXPECT_EQ(backend.commandNames(), (QStringList{list}));

    // Text printed before the crash is preferred to the generic signal message, the reverse of the
    // silent crash above.
    backend.script(QStringLiteral("undo"), {QStringLiteral("print Fatal Python error: Segmentation fault"),
                                            QStringLiteral("signal 11")});
    // Clears the first failure, so the error checked next must come from undo.
    store().setError(std::nullopt);
    store().run({QStringLiteral("undo")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().error(), QStringLiteral("Fatal Python error: Segmentation fault"));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "undo"}));
}

TEST_F(StoreFixture, AStopByTheUserReportsTheStopAndLoadsTheCatalogAgain)
{
    loadCatalog();
    // The sleep is far longer than the test should take, so the stop is what ends the process.
    backend.script(QStringLiteral("undo"), {QStringLiteral("sleep 30")});
    store().run({QStringLiteral("undo")});
    // Two runs means that list has finished and undo has really started; terminating earlier would
    // test a stop during launch instead.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2; }));
    // Recording begins after the start, which makes the first recorded status the one set by the
    // stop. The reload may replace that text later, so the final status is not compared.
    QStringList &seen = recordStatuses();
    store().terminateProcess();
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    EXPECT_EQ(seen.first(), QStringLiteral("Сканирование остановлено. Уже обработанные снимки сохранены."));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "undo", list}));
    EXPECT_FALSE(store().error());
}

TEST_F(StoreFixture, AStoppedListIsNotStartedAgain)
{
    backend.script(list, {QStringLiteral("sleep 30")});
    store().run({list});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1; }));
    store().terminateProcess();
    ASSERT_TRUE(waitIdle());
    // As after a crash, one more turn of the event loop would reveal a second list. Reloading
    // after a stopped list would start the very command the user had just stopped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store().process());
    EXPECT_EQ(store().status(),
              QStringLiteral("Сканирование остановлено. Уже обработанные снимки сохранены."));
    EXPECT_EQ(backend.commandNames(), (QStringList{list}));
}

TEST_F(StoreFixture, AStoppedScanIsFollowedByListWithItsNotice)
{
    backend.script(QStringLiteral("scan-folders"), {QStringLiteral("sleep 30")});
    store().run({QStringLiteral("scan-folders"), QStringLiteral("@/x")});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1; }));
    store().terminateProcess();
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    // The notice is handed to list as an argument instead of being left on the status line, where
    // the reload's own status would replace it.
    EXPECT_EQ(backend.runs().last().arguments,
              (QStringList{
                  list, "Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено."}));
    EXPECT_FALSE(store().error());
}

TEST_F(StoreFixture, LaunchFailures)
{
    // Without the interpreter file the process cannot start, so both commands below fail at launch
    // and not through an exit code.
    QFile::remove(QDir(backend.resourcesFolder()).filePath(QStringLiteral("python/bin/python3")));
    store().run({QStringLiteral("annotations-flush")});
    // Syncing is reported as soon as run returns, even for a launch that is about to fail, and
    // must be taken back afterwards.
    EXPECT_TRUE(store().syncing());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(store().syncing());
    EXPECT_FALSE(store().error()) << "a background command fails silently";
    // No test step set this flag: the failed launch has to raise it itself, or the unwritten
    // annotations would be forgotten.
    EXPECT_TRUE(store().annotationsPending()) << "the files still need writing";

    // The same launch failure in a foreground command does raise an error, with the cause after
    // the general sentence.
    store().run({QStringLiteral("undo")});
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(store().error());
    EXPECT_EQ(*store().error(), QStringLiteral("Не удалось запустить фоновую программу. Файл не найден."));
    EXPECT_FALSE(store().busy());
}

TEST_F(StoreFixture, DuplicateDecisionsAreDroppedWhileTheFirstIsPending)
{
    // A long synchronisation keeps the store occupied, so the decisions below are deferred and can
    // be counted.
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 30")});
    store().run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1; }));
    const QStringList accept = {QStringLiteral("accept-suggestion"), QStringLiteral("F"),
                                QStringLiteral("P")};
    store().run(accept);
    store().run(accept);
    store().run({QStringLiteral("review"), QStringLiteral("P1"), QStringLiteral("Анна"), QStringLiteral("[]"),
                 QStringLiteral("@/x")});
    store().run({QStringLiteral("reject-group-pending"), QStringLiteral("P1"), QStringLiteral("@/y")});
    // Four calls leave two entries. The second accept repeats the id "F". The rejection names
    // group P1, which the review already holds as "group:P1", so it is dropped although it is a
    // different command.
    EXPECT_EQ(store().deferredActions().size(), 2);
    EXPECT_EQ(store().pendingDecisionIDs(), (QSet<QString>{"F", "group:P1"}));
    store().terminateProcess();
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    // Deferred decisions run in the order they were given, with no reload of the catalog between
    // them, and their ids are released so that the same decision can be made again.
    EXPECT_EQ(backend.commandNames(), (QStringList{"sync-files", "accept-suggestion", "review"}));
    EXPECT_TRUE(store().pendingDecisionIDs().isEmpty());
}

TEST_F(StoreFixture, OnlyTheNewestMetadataRequestWaits)
{
    backend.script(QStringLiteral("undo"), {QStringLiteral("sleep 30")});
    store().run({QStringLiteral("undo")});
    store().run({QStringLiteral("metadata"), QStringLiteral("p1")});
    store().run({QStringLiteral("metadata-preview"), QStringLiteral("p1")});
    store().run({QStringLiteral("metadata"), QStringLiteral("p2")});
    store().run({QStringLiteral("metadata"), QStringLiteral("p3")});
    store().run({QStringLiteral("metadata-preview"), QStringLiteral("p4")});
    // Requests replace each other per command: metadata goes from p1 to p2 to p3, the preview from
    // p1 to p4. Neither kind displaces the other, so two of the five remain.
    EXPECT_EQ(store().deferredActions(),
              (QList<QStringList>{{"metadata", "p3"}, {"metadata-preview", "p4"}}));
    store().terminateProcess();
    ASSERT_TRUE(waitUntil([&] { return store().deferredActions().isEmpty() && !store().process(); }));
}

TEST_F(StoreFixture, BackgroundCommandsMeetingARunningProcess)
{
    loadCatalog();
    backend.script(QStringLiteral("undo"), {QStringLiteral("sleep 0.3")});
    store().run({QStringLiteral("undo")});
    store().run({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
    store().run({QStringLiteral("annotations-flush")});
    // Automatic background work that meets a running command is neither deferred nor turned into a
    // pending synchronisation; only the explicit sync-files below is remembered.
    EXPECT_TRUE(store().deferredActions().isEmpty());
    EXPECT_TRUE(store().pendingFileSync().isEmpty());
    // The user's synchronisation is remembered and runs once the store is idle.
    store().run({QStringLiteral("sync-files")});
    // It is kept as a reason and not as a deferred action, so the later run is built anew as an
    // automatic one. That is why its arguments include "auto" and "--recognize-new", which the
    // original call lacked.
    EXPECT_EQ(store().pendingFileSync(), (QSet<AutomaticSyncReason>{AutomaticSyncReason::resumed}));
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "undo", "sync-files"}));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"sync-files", "auto", "--recognize-new"}));
}

TEST_F(StoreFixture, ASynchronisationYieldsToTheUsersCommand)
{
    loadCatalog();
    // The first run waits for the yield request and then reports that it gave way; the second
    // script answers the repeated synchronisation.
    backend.script(QStringLiteral("sync-files"),
                   {QStringLiteral("waityield 20"), QStringLiteral(R"(print {"syncYielded":true})")});
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("exit 0")});
    backend.script(QStringLiteral("undo"), {QStringLiteral("exit 0")});
    // Turned off so that the repeated run carries "auto" without "--recognize-new".
    preferences().setRecognizeNew(false);
    store().run({QStringLiteral("sync-files")});
    // The request file is named after the process id, which is known only once the process has
    // started. The id is copied now because the process object is gone by the end.
    ASSERT_TRUE(waitUntil([&] { return store().process() && store().process()->pid() > 0; }));
    const qint64 pid = store().process()->pid();
    store().run({QStringLiteral("undo")});
    const QString request =
        QDir(backend.catalogFolder()).filePath(QStringLiteral(".sync-yield-%1.request").arg(pid));
    EXPECT_TRUE(QFileInfo::exists(request));
    EXPECT_EQ(store().yieldRequestPath(), request);
    EXPECT_EQ(store().status(), QStringLiteral("Завершаю текущий файл, затем выполню твоё действие…"));

    // Four runs are expected: list, the synchronisation that yielded, the user's undo, and the
    // synchronisation again. The request file must be gone by then, so that it cannot reach a
    // later process.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 4 && !store().process(); }));
    EXPECT_FALSE(QFileInfo::exists(request));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "sync-files", "undo", "sync-files"}));
    EXPECT_EQ(backend.runs()[1].arguments, (QStringList{"sync-files"}));
    EXPECT_EQ(backend.runs()[3].arguments, (QStringList{"sync-files", "auto"}));
}

TEST_F(StoreFixture, WithoutACatalogFolderNoYieldRequestIsWritten)
{
    // No catalog is loaded here, so the store has not learned the catalog folder, even though the
    // backend has one. Undo then simply waits for the synchronisation to end.
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 0.3")});
    store().run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitUntil([&] { return store().process() && store().process()->pid() > 0; }));
    store().run({QStringLiteral("undo")});
    EXPECT_FALSE(store().yieldRequestPath());
    // The name of a request begins with a dot, so the listing needs QDir::Hidden; otherwise a
    // stray file would go unseen.
    EXPECT_EQ(QDir(backend.catalogFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
}

TEST_F(StoreFixture, ARefreshGivesWayAndIsMarkedToRunAgain)
{
    backend.script(QStringLiteral("refresh-suggestions"), {QStringLiteral("sleep 30")});
    backend.script(QStringLiteral("undo"), {QStringLiteral("exit 0")});
    store().run({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
    EXPECT_TRUE(store().refreshingSuggestions());
    EXPECT_EQ(store().status(), QStringLiteral("Подбираю совпадения в фоне…"));
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1; }));
    // Background matching runs at niceness 10 and with a single OpenMP thread, unlike the
    // foreground list checked earlier.
    EXPECT_EQ(backend.runs().first().nice, 10);
    EXPECT_EQ(backend.runs().first().environment.value(QStringLiteral("OMP_NUM_THREADS")),
              QStringLiteral("1"));
    QStringList &seen = recordStatuses();
    store().run({QStringLiteral("undo")});
    // The stale mark is set as soon as run is called, before the refresh has ended, so the
    // interrupted work cannot be lost.
    EXPECT_TRUE(store().suggestionsNeedRefresh());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    // Only the first two statuses are compared, since the refresh that runs again adds its own
    // afterwards.
    EXPECT_EQ(seen.mid(0, 2), (QStringList{"Подбор совпадений остановлен.", "Обработка…"}));
    EXPECT_FALSE(store().error());
    // Marked stale, it runs again once the store is idle.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3; }));
    EXPECT_EQ(backend.commandNames().last(), QStringLiteral("refresh-suggestions"));
    // The last scripted answer is still the 30 second sleep, so the repeated refresh has to be
    // stopped for the test to end.
    store().terminateProcess();
    ASSERT_TRUE(waitIdle());
}

TEST_F(StoreFixture, AFinishedRefreshReportsUpdatedProposals)
{
    // The catalog's message is empty, so the status must be the store's own report on the refresh
    // and not a text from the answer.
    backend.script(QStringLiteral("refresh-suggestions"),
                   {QStringLiteral(R"(print {"catalog":{"roots":[],)"
                                   R"("photos":[],"faces":[],"people":[],)"
                                   R"("catalog":"","message":""}})")});
    store().run({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().status(), QStringLiteral("Предложения имён обновлены."));
    EXPECT_FALSE(store().refreshingSuggestions());
}

TEST_F(StoreFixture, AnAnnotationFlushGivesWayAndKeepsItsWorkPending)
{
    backend.script(QStringLiteral("annotations-flush"), {QStringLiteral("sleep 30")});
    backend.script(QStringLiteral("undo"), {QStringLiteral("exit 0")});
    store().setAnnotationsPending(true);
    store().run({QStringLiteral("annotations-flush")});
    // Starting the flush takes the pending mark away. If the flush is cut short the mark must come
    // back, which is checked after undo has run.
    EXPECT_FALSE(store().annotationsPending());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 1; }));
    EXPECT_EQ(backend.runs().first().nice, 10);
    store().run({QStringLiteral("undo")});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    EXPECT_TRUE(store().annotationsPending());
    EXPECT_FALSE(store().error());
}

TEST_F(StoreFixture, NothingButTheEndOfATrashPlanRunsWhileFilesAreMoved)
{
    loadCatalog();
    backend.script(QStringLiteral("*"), {QStringLiteral("exit 0")});
    // From here the store counts as moving files, and ordinary commands may not start even though
    // no process is running.
    store().setRecycling(true);
    const QStringList ignore = {QStringLiteral("ignore"), QStringLiteral("F")};
    store().run(ignore);
    store().run(ignore);
    store().run({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
    store().run({QStringLiteral("sync-files")});
    store().run({QStringLiteral("annotations-flush")});
    // Both ignore commands are kept: unlike accept-suggestion, this command is not reduced to one
    // entry. The refresh leaves a stale mark, the synchronisation leaves a reason, and the flush
    // adds no deferred action.
    EXPECT_EQ(store().deferredActions(), (QList<QStringList>{ignore, ignore}));
    EXPECT_TRUE(store().suggestionsNeedRefresh());
    EXPECT_EQ(store().pendingFileSync(), (QSet<AutomaticSyncReason>{AutomaticSyncReason::resumed}));
    EXPECT_FALSE(store().process());

    // The one command let through at this stage, as it closes the plan for which the others are
    // waiting.
    store().run({QStringLiteral("photo-trash-finish"), QStringLiteral("t1")});
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    EXPECT_TRUE(store().busy()) << "the store stays busy while files are moved";

    // The flag must fall before runDeferred, because commands run while it is set are deferred
    // again.
    store().setRecycling(false);
    store().runDeferred();
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 5 && !store().process(); }));
    // The deferred user actions go first and the pending synchronisation follows them.
    EXPECT_EQ(backend.commandNames(),
              (QStringList{list, "photo-trash-finish", "ignore", "ignore", "sync-files"}));
}

TEST_F(StoreFixture, StartupLoadsTheCatalogOnceAndChecksTheFoldersWhenAsked)
{
    backend.script(list, {catalogLine({}, true)});
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("exit 0")});
    preferences().setOnLaunch(true);
    // Named like a request for process 4711, which no store of this test has written.
    const QString leftover =
        QDir(backend.catalogFolder()).filePath(QStringLiteral(".sync-yield-4711.request"));
    ASSERT_TRUE(writeEarlierRunsFile(leftover));

    store().startup();
    // A second startup must change nothing: one list is expected in all, followed by the check
    // enabled through setOnLaunch.
    store().startup();
    EXPECT_TRUE(store().started());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "sync-files"}));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"sync-files", "auto", "--recognize-new"}));
    // Waited for separately, because the removal need not be finished when the commands are.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(leftover); }));
}

// The backend names its catalog folder itself; that is where the requests are written, so that is
// where those of earlier runs are removed, whatever the environment said.
TEST_F(StoreFixture, LeftoverYieldRequestsAreRemovedWhereRequestsAreWritten)
{
    // A folder other than the one given in the environment, so the leftover can disappear only if
    // the store uses the folder named in the loaded catalog.
    QTemporaryDir reported;
    const QString leftover = QDir(reported.path()).filePath(QStringLiteral(".sync-yield-4711.request"));
    ASSERT_TRUE(writeEarlierRunsFile(leftover));
    backend.script(list, {QStringLiteral(R"(print {"catalog":{"roots":[],"photos":[],"faces":[],"people":[],)"
                                         R"("catalog":"%1","message":""}})")
                              .arg(reported.path())});
    store().startup();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(store().data().catalog, reported.path());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(leftover); }));
}

TEST_F(StoreFixture, StartupWithoutTheCheckOnlyLoads)
{
    backend.script(list, {catalogLine({}, true)});
    store().startup();
    ASSERT_TRUE(waitIdle());
    // The condition is never true, so this simply lets events run for 100 ms; an unwanted
    // synchronisation would start in that time and show up in the list of runs.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(backend.commandNames(), (QStringList{list}));
}

TEST_F(StoreFixture, PendingAnnotationsAreWrittenShortlyAfterACommandWhenSwitchedOn)
{
    // Serves both undo runs below: the first with the preference off, the second with it on.
    backend.script(QStringLiteral("undo"), {QStringLiteral(R"(print {"annotationsPending":true})")});
    backend.script(QStringLiteral("annotations-flush"),
                   {QStringLiteral(R"(print {"annotationsResult":{"written":1}})")});
    store().run({QStringLiteral("undo")});
    ASSERT_TRUE(waitIdle());
    // The fact that files need writing is kept even while the preference forbids a flush; only the
    // scheduling depends on the preference.
    EXPECT_TRUE(store().annotationsPending());
    EXPECT_FALSE(store().annotationFlushScheduled()) << "the preference is off";

    preferences().setPortableAnnotations(true);
    store().run({QStringLiteral("undo")});
    // Three runs: undo twice, then the flush. Its answer names one written folder and no unchanged
    // count, which is shown as 0.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    EXPECT_EQ(backend.commandNames().last(), QStringLiteral("annotations-flush"));
    EXPECT_EQ(store().status(), QStringLiteral("Записано папок: 1. Без изменений: 0."));
    EXPECT_FALSE(store().annotationFlushScheduled()) << "the flush is not followed by another";
}

TEST_F(StoreFixture, ProposalsAreRefreshedAfterTheLastDecisionOrAtOnceAfterAReview)
{
    // Both decisions ask for new proposals, yet one refresh must serve them together.
    backend.script(QStringLiteral("ignore"), {QStringLiteral(R"(print {"needsSuggestions":true})")});
    backend.script(QStringLiteral("refresh-suggestions"), {QStringLiteral("exit 0")});
    store().run({QStringLiteral("ignore"), QStringLiteral("F1")});
    store().run({QStringLiteral("ignore"), QStringLiteral("F2")});
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2; }));
    // After the second decision the refresh is merely scheduled, so the store is idle between the
    // decision and the refresh.
    EXPECT_TRUE(store().suggestionsRefreshScheduled());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 3 && !store().process(); }));
    EXPECT_EQ(backend.commandNames(), (QStringList{"ignore", "ignore", "refresh-suggestions"}));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"refresh-suggestions", "auto"}));

    store().setSuggestionsNeedRefresh(true);
    // Closing a review skips the delay and marks the refresh for the next idle moment. The stale
    // flag is set first, as there would otherwise be nothing to refresh. The mark must be cleared
    // once the refresh has run.
    store().finishPersonReview();
    EXPECT_TRUE(store().suggestionsRefreshOnIdle());
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 4 && !store().process(); }));
    EXPECT_FALSE(store().suggestionsRefreshOnIdle());
}

TEST_F(StoreManualTimersTest, TheFlushAndTheRefreshWaitTheirFullDelay)
{
    using namespace std::chrono_literals;
    struct Case
    {
        QStringList command;
        QString answer;
        std::chrono::milliseconds delay;
        QStringList followUp;
    };
    const Case cases[] = {
        {{"undo"}, R"(print {"annotationsPending":true})", 3000ms, {"annotations-flush"}},
        {{"ignore", "F1"}, R"(print {"needsSuggestions":true})", 15000ms, {"refresh-suggestions", "auto"}},
    };
    // Needed for the first case, since a flush is not scheduled while the preference is off.
    preferences().setPortableAnnotations(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.first().toStdString());
        backend.script(c.command.first(), {c.answer});
        backend.script(c.followUp.first(), {QStringLiteral("exit 0")});
        // The backend is shared by both cases, so runs are counted from here: one more for the
        // command, two more once its follow-up has run.
        const qsizetype runs = backend.runs().size();
        store().run(c.command);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == runs + 1; }));
        // Both sides of the limit are tested. For the flush the clock moves 2999 ms and nothing
        // may run, then 1 ms more makes 3000 and the command must start; the refresh does the same
        // at 14999 and 15000.
        timers.advance(c.delay - 1ms);
        EXPECT_FALSE(store().process());
        timers.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == runs + 2 && !store().process(); }));
        EXPECT_EQ(backend.runs().last().arguments, c.followUp);
    }
}

// A result stays on the status line while automatic work and readings that follow it report, and the
// last result of what they said follows it, a reading giving way to it; the user's next command shows
// at once and drops what waited.
TEST_F(StoreResultHoldTest, AResultStaysReadableAndWhatAutomaticWorkSaidFollowsIt)
{
    const QString checked =
        QStringLiteral("Проверка файлов завершена. Новых: 1, изменённых: 0, перемещённых: 0, не найдено: 0.");
    backend.script(QStringLiteral("restore"), {catalogLine(QStringLiteral("Каталог восстановлен."))});
    backend.script(QStringLiteral("sync-files"),
                   {QStringLiteral(R"(print {"progress":"Проверяю папку «Фото»…"})"), catalogLine(checked)});
    backend.script(QStringLiteral("metadata-preview"),
                   {QStringLiteral(R"(print {"metadataPreviewUnavailable":"p1"})")});
    backend.script(QStringLiteral("undo"), {catalogLine(QStringLiteral("Отменено."))});
    // The reference stays valid for the whole test, so clearing it later starts a new record
    // without connecting again.
    QStringList &shown = recordStatuses();

    store().run({QStringLiteral("restore"), QStringLiteral("/b")});
    ASSERT_TRUE(waitIdle());
    store().run({QStringLiteral("sync-files"), QStringLiteral("auto")});
    ASSERT_TRUE(waitIdle());
    // This reading reports after the synchronisation, yet must not take the place of the result
    // that is already waiting.
    store().run({QStringLiteral("metadata-preview"), QStringLiteral("p1")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shown.last(), QStringLiteral("Каталог восстановлен."));
    // The hold lasts 4000 ms: at 3999 the restored message is still shown, and one more
    // millisecond lets the synchronisation's result follow it.
    timers.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(store().status(), QStringLiteral("Каталог восстановлен."));
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(store().status(), checked);
    // Automatic work's result gives way to automatic work's: the next check speaks at once.
    store().run({QStringLiteral("sync-files"), QStringLiteral("auto")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().status(), checked);

    // The user's command during the hold shows at once; what waited before it is dropped.
    shown.clear();
    store().run({QStringLiteral("restore"), QStringLiteral("/b")});
    ASSERT_TRUE(waitIdle());
    store().run({QStringLiteral("sync-files"), QStringLiteral("auto")});
    ASSERT_TRUE(waitIdle());
    store().run({QStringLiteral("undo")});
    EXPECT_EQ(store().status(), QStringLiteral("Обработка…"));
    ASSERT_TRUE(waitIdle());
    // Five seconds is longer than the 4 second hold, so a waiting text that had survived the
    // user's command would have appeared by now.
    timers.advance(std::chrono::seconds(5));
    EXPECT_EQ(store().status(), QStringLiteral("Отменено."));
    // The record was cleared before the second restore, so this covers the synchronisation that
    // ran during that hold: its progress must not have been shown at any time.
    EXPECT_FALSE(shown.contains(QStringLiteral("Проверяю папку «Фото»…")));
}

TEST_F(StoreFixture, AutomaticSynchronisationRequests)
{
    loadCatalog();
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("exit 0")});
    // A reason whose preference is off is dropped and not kept: after the next request the pending
    // set holds missingPhoto alone.
    store().requestFileSync(AutomaticSyncReason::periodic);
    EXPECT_FALSE(store().process()) << "the periodic check is off";
    store().pauseAutomaticSync(true);
    store().requestFileSync(AutomaticSyncReason::missingPhoto);
    EXPECT_FALSE(store().process());
    EXPECT_EQ(store().pendingFileSync(), (QSet<AutomaticSyncReason>{AutomaticSyncReason::missingPhoto}));
    // Lifting the pause is enough to start the waiting synchronisation; no new request is made.
    store().pauseAutomaticSync(false);
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 2 && !store().process(); }));
    EXPECT_EQ(backend.runs().last().arguments, (QStringList{"sync-files", "auto", "--recognize-new"}));
    EXPECT_TRUE(store().pendingFileSync().isEmpty());
}

TEST_F(StoreFixture, AFreshStoreIsIdleWithItsWelcomeStatus)
{
    EXPECT_TRUE(store().data().photos.isEmpty());
    EXPECT_TRUE(store().data().catalog.isEmpty());
    EXPECT_FALSE(store().data().albums);
    EXPECT_TRUE(store().index().photos.isEmpty());
    // True from the start, although no restore is running yet.
    EXPECT_TRUE(store().restoreCanCancel());
    EXPECT_FALSE(store().busy() || store().syncing() || store().recycling() || store().savingCopy() ||
                 store().restoringCopy() || store().copyingPhotos() || store().refreshingSuggestions() ||
                 store().started() || store().annotationsPending());
    EXPECT_FALSE(store().process());
    EXPECT_FALSE(store().error());
    EXPECT_EQ(store().status(),
              QStringLiteral("Выбери папку с фотографиями — на компьютере или внешнем диске"));
}

// Which index a new one was built from shows in its photo orders: a catalog with the same photos
// takes them over from the previous index instead of sorting again.
TEST_F(StoreFixture, SettingTheCatalogIndexesItFromTheCurrentIndexUnlessOneIsPrepared)
{
    Catalog first;
    first.photos = {fixture::photo("p1", "b.jpg", "2020-01-01"), fixture::photo("p2", "a.jpg", "2019-01-01")};
    store().setData(first);
    // A copy, because setData replaces the store's index and this one is compared with its
    // successor below.
    const CatalogIndex firstIndex = store().index();
    // As the grid asks for the order it shows; the next index makes that one beforehand.
    firstIndex.photoOrder(PhotoOrder::DateAscending);

    Catalog second;
    // The photos are equal to the first ones in content but built anew, so the reuse has to be
    // found by comparison and not by a shared list.
    second.photos = {fixture::photo("p1", "b.jpg", "2020-01-01"),
                     fixture::photo("p2", "a.jpg", "2019-01-01")};
    second.message = QStringLiteral("second");
    store().setData(second);
    // Every catalog gets an index with its own revision, even where the photo orders are taken
    // over from the one before.
    EXPECT_NE(store().index().revision, firstIndex.revision);
    // isSharedWith asks whether two lists use the same storage. Sorting again would give equal
    // contents in separate storage and fail here.
    EXPECT_TRUE(store()
                    .index()
                    .photoOrder(PhotoOrder::DateAscending)
                    .isSharedWith(firstIndex.photoOrder(PhotoOrder::DateAscending)))
        << "the second index is built with the first as previous";

    Catalog arrived;
    arrived.photos = {fixture::photo("p3", "c.jpg")};
    const CatalogIndex prepared(arrived);
    // Has to be handed over before setData, which takes the prepared index if there is one; the
    // equal revision shows that no second index was built.
    store().setPreparedIndex(prepared);
    store().setData(arrived);
    EXPECT_EQ(store().index().revision, prepared.revision);
    EXPECT_FALSE(store().preparedIndex()) << "a prepared index is used once";

    Catalog changed = arrived;
    changed.message = QStringLiteral("changed");
    // Asks the old index for this order before the next catalog arrives, so that there is a
    // finished order to take over.
    prepared.photoOrder(PhotoOrder::NameAscending);
    store().setData(changed);
    EXPECT_NE(store().index().revision, prepared.revision);
    EXPECT_TRUE(store()
                    .index()
                    .photoOrder(PhotoOrder::NameAscending)
                    .isSharedWith(prepared.photoOrder(PhotoOrder::NameAscending)));

    // Now the photos differ, so the old order of one entry must not be reused: the new one has to
    // hold both p3 and p4.
    changed.photos.append(fixture::photo("p4", "d.jpg"));
    store().setData(changed);
    EXPECT_TRUE(store().index().photos.find(QStringLiteral("p4")));
    EXPECT_EQ(store().index().photoOrder(PhotoOrder::NameAscending).size(), 2);
}

TEST_F(StoreFixture, ACommandQueuedBeforeTheSynchronisationStartedStillAsksItToYield)
{
    loadCatalog();
    backend.script(QStringLiteral("sync-files"),
                   {QStringLiteral("waityield 20"), QStringLiteral(R"(print {"syncYielded":true})")});
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("exit 0")});
    backend.script(QStringLiteral("undo"), {QStringLiteral("exit 0")});
    store().run({QStringLiteral("sync-files")});
    // Called straight after the synchronisation without waiting for its process id, so no request
    // file can be named yet. The store must write it once the id is known, or the backend would
    // sit in its wait for a request.
    store().run({QStringLiteral("undo")});
    EXPECT_FALSE(store().yieldRequestPath()) << "the process id is not known yet";
    // Allows 15 seconds, as four processes have to run one after another.
    ASSERT_TRUE(waitUntil([&] { return backend.runs().size() == 4 && !store().process(); }, 15000));
    EXPECT_EQ(backend.commandNames(), (QStringList{list, "sync-files", "undo", "sync-files"}));
    // The request written late must also be cleaned up, so nothing is left in the folder, hidden
    // files included.
    EXPECT_EQ(QDir(backend.catalogFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(StoreMemoryReleaseTest, FreeMemoryGoesBackOnceCatalogsStopComingAndNoCommandRuns)
{
    using namespace std::chrono_literals;
    const std::chrono::milliseconds delay = StoreSetup().memoryReleaseDelay;
    // Three catalogs of their own: the decoder shares the list on show when nothing changed.
    for (const qsizetype photos : {30, 31, 32}) {
        backend.script(list, {QStringLiteral("print ") + QString::fromUtf8(SyntheticCatalog::messageLine(
                                                             SyntheticCatalog::make(photos)))});
    }
    const auto loadCatalog = [&] {
        store().run({list});
        return waitIdle();
    };

    // Two loads, each followed by one millisecond less than the delay: almost two delays have
    // passed in all, but never a full one since the latest catalog, so nothing may be handed back.
    // The next millisecond completes it.
    ASSERT_TRUE(loadCatalog());
    timers.advance(delay - 1ms);
    ASSERT_TRUE(loadCatalog());
    timers.advance(delay - 1ms);
    EXPECT_EQ(releases(), 0) << "each catalog starts the wait anew";
    timers.advance(1ms);
    EXPECT_EQ(releases(), 1);
    // Ten more delays without a new catalog must not repeat the hand-back, so the timer is not
    // left running.
    timers.advance(10 * delay);
    EXPECT_EQ(releases(), 1) << "once per quiet spell";

    // A catalog that shares the photo list on show frees too little to wait for.
    Catalog merged = store().data();
    merged.message = QStringLiteral("merged");
    store().setData(merged);
    timers.advance(10 * delay);
    EXPECT_EQ(releases(), 1);

    // A command still at work when the time is up puts the hand-back off until it has ended.
    ASSERT_TRUE(loadCatalog());
    const QTemporaryDir folder;
    const QString proceed = folder.filePath(QStringLiteral("proceed"));
    // The command ends only when the file appears, so the test decides whether it is still running
    // when the delay is up.
    backend.script(QStringLiteral("undo"), {QStringLiteral("waitfile %1 20").arg(proceed)});
    store().run({QStringLiteral("undo")});
    timers.advance(delay);
    EXPECT_EQ(releases(), 1);
    // Opening a temporary QFile for writing creates the file, which lets the waiting command
    // finish.
    ASSERT_TRUE(QFile(proceed).open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitIdle());
    // After the command has ended a further full delay is needed before the second hand-back.
    timers.advance(delay);
    EXPECT_EQ(releases(), 2);
}

TEST_F(StoreFixture, AnUnchangedSynchronisationKeepsTheCatalogTheBackendNamed)
{
    QString named = catalogLine(QString(), true);
    // Cuts the closing brace off and appends the state with a new one, so that the state stands
    // beside the catalog in the same JSON object.
    named.chop(1);
    backend.script(list, {named + QStringLiteral(R"(,"catalogState":"s1"})")});
    store().run({list});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().catalogState(), QStringLiteral("s1"));

    backend.script(QStringLiteral("sync-files"),
                   {QStringLiteral(R"(print {"catalogUnchanged":{"message":""}})")});
    int catalogs = 0;
    // Counts published catalogs: an answer of catalogUnchanged must leave the data alone and send
    // no signal, however the status changes.
    QObject::connect(&store(), &Store::dataChanged, [&] { ++catalogs; });
    store().run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitIdle());
    // The name received with the catalog is given back as an argument, which is how the backend
    // can tell that the store already shows the current state.
    EXPECT_TRUE(backend.runs().last().arguments.contains(QStringLiteral("--catalog-state=s1")));
    EXPECT_EQ(catalogs, 0);
    EXPECT_EQ(store().data().roots.size(), 1);
    // The answer's message is empty, so the status is the store's own summary, counted from the
    // catalog it kept.
    EXPECT_EQ(store().status(), QStringLiteral("Фотографий: 0 · Лиц: 0 · База на этом компьютере"));
    EXPECT_EQ(store().catalogState(), QStringLiteral("s1"));

    // A change merged into the catalog on show leaves no name to give back.
    backend.script(
        QStringLiteral("index-photo-text"),
        {QStringLiteral(
            R"(print {"photoUpdate":{"photos":[],"removedPhotos":[],"locations":[],"message":"m"}})")});
    store().run({QStringLiteral("index-photo-text")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(store().catalogState(), QString());
    store().run({QStringLiteral("sync-files")});
    ASSERT_TRUE(waitIdle());
    // The arguments are joined because the list's own contains compares whole entries, and
    // "--catalog-state=..." would not equal the bare option name.
    EXPECT_FALSE(backend.runs().last().arguments.join(u' ').contains(QStringLiteral("--catalog-state")));
}

// A command whose last run answered with a whole catalog has its reader's buffers made before the
// answer; the short lines ahead of the catalog still arrive, and each answer is read whole. A command
// answering in short lines is not prepared for the next time. The run's first command keeps no
// buffers for the next one; later ones do.
TEST_F(StoreFixture, AnswersAtLengthAndInShortLinesArriveWholeWhateverTheReaderPreparedFor)
{
    // Buffers kept by earlier tests in the same process would distort the capacity checks below,
    // so both stores of them are emptied first.
    BackendJsonDecoder::releaseKept();
    JsonLineStream::releaseKept();
    // A new decoder takes over a kept parser if there is one, so its capacity shows whether
    // buffers of at least this size are being held.
    const auto keptParserTakes = [](qsizetype size) {
        return BackendJsonDecoder().capacity() >= size_t(size);
    };
    const QString rename = QStringLiteral("rename-photo");
    const QString metadata = QStringLiteral("metadata");
    const Catalog catalog = SyntheticCatalog::make(6000);
    const QByteArray line = SyntheticCatalog::messageLine(catalog);
    // The 6000 photos are there to pass the length that counts as a long line. Should that limit
    // grow, this stops the test instead of letting it pass without covering the prepared path.
    ASSERT_GE(line.size(), JsonLineStream::longLine);
    backend.script(rename, {QStringLiteral(R"(print {"undoTitle":"Отменить переименование"})"),
                            QStringLiteral("print ") + QString::fromUtf8(line)});
    backend.script(metadata, {QStringLiteral(R"(print {"metadata":{"photoID":"p1","path":"/p","names":[],)"
                                             R"("keywords":[],"regionNames":[]}})")});
    // The first pass meets a command with no known answer length; the second starts when a long
    // answer is already expected. Both must publish the same photos and undo title.
    for (int run = 0; run < 2; ++run) {
        store().run({rename, QStringLiteral("p1"), QStringLiteral("новое.jpg")});
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(store().data().photos.size(), catalog.photos.size());
        EXPECT_EQ(store().data().photos.last().path, catalog.photos.last().path);
        EXPECT_EQ(store().undoTitle(), QStringLiteral("Отменить переименование"));
        EXPECT_TRUE(LongAnswers::expected({{rename}}));
        // After the first long answer nothing may be kept, after the second the buffers must be.
        // They can come back after the store is idle, so the second check waits up to 10 seconds.
        if (run == 0)
            EXPECT_FALSE(keptParserTakes(line.size()));
        else
            EXPECT_TRUE(waitUntil([&] { return keptParserTakes(line.size()); }, 10000));
        // Run between the two renames, so a short answer follows a long one and must be read
        // without anything left over from it, while metadata itself is still not expected to
        // answer at length.
        store().run({metadata, QStringLiteral("p1")});
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(store().metadata());
        EXPECT_EQ(store().metadata()->path, QStringLiteral("/p"));
        EXPECT_FALSE(LongAnswers::expected({{metadata}}));
    }
    EXPECT_FALSE(store().error());
}
