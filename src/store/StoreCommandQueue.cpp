/*
 * Runs backend commands one process at a time and keeps the others in a waiting list. run() asks
 * the queue rules where a command goes; start() raises the store's flags, launches the process and
 * hands the reader callbacks that lead back here. Each launch finishes in launchFailed() or
 * commandEnded(), which first free the slot through endRunningProcess() and later call
 * runDeferred() for the next work. While a file synchronisation runs, requestFileSyncYield() can
 * ask it to make way for waiting commands.
 */
#include "store/StoreCommandQueue.h"

#include "store/AutomaticFileSync.h"
#include "store/BackendCommand.h"
#include "store/BackendLaunch.h"
#include "store/BackendProtocol.h"
#include "store/BackendReader.h"
#include "store/CommandQueueRules.h"
#include "store/FileSyncYield.h"
#include "store/LogCategories.h"
#include "store/Store.h"
#include "store/StoreSchedules.h"

#include <utility>

namespace {

const char *placementText(CommandQueueDecision::Placement placement)
{
    using Placement = CommandQueueDecision::Placement;
    // With no default case, a compiler can warn about an enumerator that has no text; the return
    // after the switch serves values outside the enumeration.
    switch (placement) {
    case Placement::start:
        return "starts";
    case Placement::hold:
        return "waits while photo files move";
    case Placement::enqueue:
        return "waits in the queue";
    case Placement::merge:
        return "waits in place of the queued ones of its kind";
    case Placement::drop:
        return "is dropped";
    }
    return "";
}

} // namespace

StoreCommandQueue::StoreCommandQueue(Store &store, const StoreSetup &setup, StoreSchedules &schedules,
                                     AutomaticFileSync &automaticSync, FileSyncYield &yield)
    : m_store(store), m_setup(setup), m_schedules(schedules), m_automaticSync(automaticSync), m_yield(yield)
{
}

void StoreCommandQueue::terminateProcess()
{
    if (m_process)
        m_process->terminate();
}

// Takes both new commands and those runDeferred() removes from the list, which pass `fromQueue` as
// true. The rules see a snapshot of the state, and their decision is carried out below; a command
// that does not start may still change the queue, the schedules or the running process.
void StoreCommandQueue::run(const QStringList &arguments, bool fromQueue)
{
    const CommandQueueState state{
        .recycling = m_store.recycling(),
        .processStarted = m_process != nullptr,
        .processRunning = m_process && m_process->isRunning(),
        .runningFileSync = m_runningFileSync,
        .refreshingSuggestions = m_store.refreshingSuggestions(),
        .syncing = m_store.syncing(),
        .pendingDecisionIDs = m_store.pendingDecisionIDs(),
        .queued = m_waiting,
    };
    const CommandQueueDecision decision =
        CommandQueueRules::decide(BackendCommand(arguments), fromQueue, state);
    qCDebug(storeLog).noquote() << "command" << arguments.value(0) << placementText(decision.placement)
                                << (decision.terminateRunning ? "and the running one is stopped" : "");

    using Placement = CommandQueueDecision::Placement;
    if (decision.placement == Placement::start) {
        start(arguments);
        return;
    }
    if (decision.pendingKey)
        m_store.insertPendingDecision(*decision.pendingKey);
    // The positions refer to the list as the rules saw it, so they are removed from the back. With
    // positions 1 and 3, removing 3 first leaves 1 valid, while removing 1 first would shift the
    // other entry to 2. This relies on the positions being in ascending order.
    for (auto position = decision.replacedQueued.crbegin(); position != decision.replacedQueued.crend();
         ++position)
        m_waiting.removeAt(*position);
    // Appending after the removal puts a merged command at the end of the queue, not in the place
    // of the entries it replaces.
    if (decision.placement != Placement::drop)
        m_waiting.append(arguments);
    if (decision.suggestionsNeedRefresh)
        m_schedules.setSuggestionsNeedRefresh(true);
    if (decision.resumeFileSync)
        m_automaticSync.remember(AutomaticSyncReason::resumed);
    if (decision.yieldFileSync)
        requestFileSyncYield();
    // The slot stays taken after this call: the waiting command gets its turn from commandEnded(),
    // once the end of the process has been delivered.
    if (decision.terminateRunning)
        m_process->terminate();
}

// Sets up everything the running command shows before the process is launched, so that the
// callbacks find the flags of their own command. endRunningProcess() takes most of these flags
// back.
void StoreCommandQueue::start(const QStringList &arguments)
{
    const BackendCommand command(arguments);
    const std::optional<QString> key = command.decisionKey();
    const bool background = command.isBackground();
    const bool flush = command.row().flushesAnnotations;
    using StoreFlag = BackendCommand::Row::StoreFlag;

    m_schedules.commandStarted(background);
    // launched() and requestFileSyncYield() read this flag, so it must be set before the process
    // starts.
    m_runningFileSync = command.raises(StoreFlag::fileSync);
    m_runningCommand = arguments.value(0);
    m_store.setRefreshingSuggestions(command.raises(StoreFlag::refreshingSuggestions));
    m_store.setRunningCommandReadMetadata(false);
    if (key)
        m_store.insertPendingDecision(*key);
    m_store.setBusy(!background);
    m_store.setSyncing(background);
    // A command that counts its progress begins at 0.0; the others have no fraction at all.
    m_store.setProgressFraction(command.raises(StoreFlag::countedProgress) ? std::optional<double>(0.0)
                                                                           : std::nullopt);
    m_store.setSavingCopy(command.raises(StoreFlag::savingCopy));
    m_store.setRestoringCopy(command.raises(StoreFlag::restoringCopy));
    m_store.setRestoreCanCancel(true);
    // Must come before the start text below, so that this text counts as the new command's own.
    m_store.statusHold().commandStarted();
    if (const std::optional<QString> status = command.startStatus())
        showStatus(command, *status, StatusHold::Kind::progress);
    // Cleared ahead of the launch; launchFailed(), or commandEnded() after a kill without a
    // report, sets it again so that the annotations are not forgotten.
    if (flush)
        m_schedules.setAnnotationsPending(false);

    const BackendLaunch launch = BackendLaunch::make(
        command, {m_setup.resourcesFolder, m_setup.syncPreferences->recognizeNew(), m_setup.environment,
                  m_setup.configureCatalogue, m_store.catalogState()});
    // The exchange returns the old value, so `keepAnswerBuffers` is false for the first command
    // this queue starts and true for every later one.
    const CommandContext context{.arguments = arguments,
                                 .background = background,
                                 .keepAnswerBuffers = std::exchange(m_startedAny, true)};

    // The store is the receiver: once it has gone, nothing more of this process reaches the queue.
    ReaderDelivery delivery;
    delivery.receiver = &m_store;
    delivery.launched = [this] { launched(); };
    // The key and the flags are captured by value because the callback may run after start() has
    // returned.
    delivery.launchFailed = [this, key, background, flush](const QString &error) {
        launchFailed(key, background, flush, error);
    };
    delivery.message = [this, context](const BackendMessage &message) {
        m_store.applyMessage(message, context);
    };
    delivery.ended = [this, key](const CommandEnd &end) { commandEnded(key, end); };
    m_process = BackendReader::start(launch, context, m_store.index(), std::move(delivery));
}

// A yield request made from run() before the process had a positive pid returned without effect,
// so it is repeated here when commands are waiting.
void StoreCommandQueue::launched()
{
    // Covers commands queued after the synchronisation started but before its process id was known.
    if (m_runningFileSync && !m_waiting.isEmpty())
        requestFileSyncYield();
}

// Shared by both ways a launch can finish. It must run before any new command is started, as
// runDeferred() returns at once while `m_process` is set.
void StoreCommandQueue::endRunningProcess(const std::optional<QString> &decisionKey)
{
    finishFileSyncYield();
    // Photo files may still be moving after the process has gone, so the store then stays busy.
    m_store.setBusy(m_store.recycling());
    m_store.setSyncing(false);
    m_store.setSavingCopy(false);
    m_store.setRestoringCopy(false);
    m_store.setRestoreCanCancel(true);
    m_process.reset();
    m_runningCommand.clear();
    m_store.setRefreshingSuggestions(false);
    if (decisionKey)
        m_store.removePendingDecision(*decisionKey);
}

// The slot is freed first, then the state start() changed is put back, and the next waiting
// command gets its turn. A background command fails here without raising an error.
void StoreCommandQueue::launchFailed(const std::optional<QString> &decisionKey, bool background, bool flush,
                                     const QString &error)
{
    endRunningProcess(decisionKey);
    // The annotation files still need writing.
    if (flush)
        m_schedules.setAnnotationsPending(true);
    if (!background)
        m_store.setError(QStringLiteral("Не удалось запустить фоновую программу. ") + error);
    runDeferred();
}

void StoreCommandQueue::commandEnded(const std::optional<QString> &decisionKey, const CommandEnd &end)
{
    // Asks the process itself, so it has to come before endRunningProcess() resets the pointer. A
    // signal without a stop request from this side counts as a crash.
    const bool stoppedByStore = end.killedBySignal && m_process && m_process->terminateRequested();
    endRunningProcess(decisionKey);
    const BackendCommand command(end.command.arguments);
    const BackendCommand::Row &row = command.row();
    const bool clean = !end.killedBySignal && end.exitStatus == 0;
    qCDebug(storeLog).noquote() << "command" << command.name() << "ended"
                                << (stoppedByStore       ? "stopped by the store"
                                    : end.killedBySignal ? "killed by a signal"
                                    : clean              ? "cleanly"
                                                         : "with a failure")
                                << (end.answered ? "with its answer" : "without an answer");

    if (!row.answeredText.isEmpty() && end.answered && clean)
        showStatus(command, row.answeredText.toString(), StatusHold::Kind::result);
    else if (!row.stoppedText.isEmpty() && end.killedBySignal)
        showStatus(command, row.stoppedText.toString(), StatusHold::Kind::result);
    // A flush killed before it reported leaves its work undone, so the mark start() cleared is set
    // again.
    if (row.flushesAnnotations && end.killedBySignal && !end.reportedAnnotations)
        m_schedules.setAnnotationsPending(true);

    if (!row.interruptedText.isEmpty() && end.killedBySignal) {
        // A crash is reported before the catalog is loaded again, unless an error is already on
        // show, which is then kept.
        if (!stoppedByStore && !m_store.error())
            reportFailure(end, false);
        // The process slot is already free here, so the rules judge this "list" as a new command
        // and not as one from the queue.
        run({Command::list, row.interruptedText.toString()}, false);
    } else if (!end.command.background && !end.answered && end.exitStatus != 0 && !m_store.error()) {
        reportFailure(end, stoppedByStore);
    } else if (end.command.background && !stoppedByStore && !end.answered && !end.reportedError &&
               (end.killedBySignal || end.exitStatus != 0)) {
        // Background failures raise no alert, but the status must not go on showing their progress.
        showStatus(command,
                   command.backgroundFailurePrefix() +
                       (end.killedBySignal
                            ? QStringLiteral("фоновая программа аварийно завершилась (сигнал %1).")
                            : QStringLiteral("фоновая программа завершилась с ошибкой (код %1)."))
                           .arg(end.exitStatus),
                   StatusHold::Kind::result);
    }

    if (row.checksThumbnails && clean)
        m_automaticSync.checkThumbnails(m_store.data());
    // A command that failed may have found a drive gone (a card pulled mid-turn whose dead FUSE mount
    // leaves the mount table as it was); a catalog would have had the folders checked again, an error
    // alone has them checked now.
    if (end.reportedError || !clean)
        m_store.refreshRootAvailability();
    // What the command ended with stays readable while the work that follows it begins.
    m_store.statusHold().commandEnded(command.isFollowUp());

    // Comes after the status hold has learned of the end, so that the next command's texts meet
    // the finished result. If a "list" was started above, this returns at once and the queue waits
    // for that one to end.
    runDeferred();
    // A flush does not schedule another flush after itself.
    if (!row.flushesAnnotations)
        m_schedules.scheduleAnnotations();
}

void StoreCommandQueue::showStatus(const BackendCommand &command, const QString &text, StatusHold::Kind kind)
{
    m_store.statusHold().show(text, kind, command.isFollowUp());
}

void StoreCommandQueue::reportFailure(const CommandEnd &end, bool stoppedByStore)
{
    // A stop the user asked for is shown as a status text, not as an error.
    if (stoppedByStore) {
        m_store.setStatus(QStringLiteral("Сканирование остановлено. Уже обработанные снимки сохранены."));
        // Loading the catalog again after a stopped "list" would only repeat what was stopped.
        if (BackendCommand(end.command.arguments).row().listedAgainWhenStopped)
            run({Command::list}, false);
        return;
    }
    // The backend's own last output is preferred; without it the text is built from `exitStatus`,
    // which carries the signal number after a kill and the exit code otherwise.
    if (!end.outputTail.isEmpty())
        m_store.setError(end.outputTail);
    else if (end.killedBySignal)
        m_store.setError(
            QStringLiteral("Фоновая программа аварийно завершилась (сигнал %1).").arg(end.exitStatus));
    else
        m_store.setError(QStringLiteral("Не удалось выполнить операцию (код %1).").arg(end.exitStatus));
}

// Starts waiting work in a fixed order: queued commands first, then a due automatic
// synchronisation, and the suggestions when neither is there. One entry is taken per call, as the
// end of each command calls this again.
void StoreCommandQueue::runDeferred()
{
    if (m_process || m_store.recycling())
        return;
    if (!m_waiting.isEmpty()) {
        // The entry leaves the list before the rules see it, so it is not counted among the queued
        // ones and can be appended again if it has to wait.
        run(m_waiting.takeFirst(), true);
        return;
    }
    // Passes on whether the catalog has any folders, since a synchronisation has nothing to check
    // without them.
    if (m_automaticSync.takeDue(!m_store.data().roots.isEmpty()))
        run({Command::syncFiles, Argument::automatic}, false);
    else
        m_schedules.scheduleSuggestions();
}

// Asks the running file synchronisation to stop early by way of a request tied to the catalog
// folder and its pid. Without a live process, a positive pid or a catalog folder it does nothing;
// when the request cannot be made, the status says that the action waits for the check to finish.
void StoreCommandQueue::requestFileSyncYield()
{
    if (!m_runningFileSync || !m_process || !m_process->isRunning() || m_process->pid() <= 0)
        return;
    const QString folder = m_store.data().catalog;
    if (folder.isEmpty())
        return;
    m_store.setStatus(m_yield.request(folder, m_process->pid())
                          ? QStringLiteral("Завершаю текущий файл, затем выполню твоё действие…")
                          : QStringLiteral("Действие ожидает завершения проверки файлов."));
}

// Withdraws the request along with the flag, so that it does not outlive the synchronisation it
// was made for; endRunningProcess() calls this after every command, whether or not a request was
// made.
void StoreCommandQueue::finishFileSyncYield()
{
    m_yield.finish();
    m_runningFileSync = false;
}
