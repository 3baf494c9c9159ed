#include "store/Store.h"

#include "model/CanonicalText.h"
#include "model/JsonWriter.h"
#include "store/BackendCommand.h"
#include "store/BackendLaunch.h"
#include "store/BackendMessageApplier.h"
#include "store/BackendReader.h"
#include "store/CatalogChanges.h"
#include "store/CommandQueueRules.h"
#include "store/SyncYieldRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace {

template <typename T> bool assignIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The index with its folder table rebuilt from `roots`; everything else, the revision included, stays.
CatalogIndex indexWithRoots(CatalogIndex index, const QList<Root> &roots)
{
    IdMap<Root> table;
    table.reserve(roots.size());
    for (const Root &root : roots)
        table.insert(root.id, root);
    index.roots = std::move(table);
    return index;
}

} // namespace

Store::Store(StoreSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup).completed()), m_selectionFiles(m_setup.selectionFolder),
      m_availability([this] { return m_data.roots; })
{
    m_availability.setCheck(m_setup.availabilityCheck);
    connect(&m_availability, &FolderAvailability::availabilityChecked, this, &Store::applyRootAvailability);
    connect(&m_availability, &FolderAvailability::photoMissing, this,
            [this] { requestFileSync(AutomaticSyncReason::missingPhoto); });
    connect(&m_availability, &FolderAvailability::folderGone, this, [this](const QString &rootId) {
        // Only the published flag changes; the verified results stay as they are.
        Catalog changed = m_data;
        for (Root &root : changed.roots) {
            if (CanonicalText::equal(root.id, rootId))
                root.online = false;
        }
        setData(std::move(changed));
    });
}

// A running backend process is left alone: its reader ends by itself and drops what it would have
// handed to this store.
Store::~Store() = default;

// ---- published state ----

void Store::setData(Catalog catalog)
{
    Catalog previous = std::exchange(m_data, std::move(catalog));
    CatalogIndex nextIndex = m_preparedIndex ? std::move(*m_preparedIndex) : CatalogIndex(m_data, &m_index);
    CatalogIndex previousIndex = std::exchange(m_index, std::move(nextIndex));
    m_preparedIndex.reset();
    // Catalogs are decoded on each command's reader thread and indexed on the pool, so they lie in
    // several glibc arenas, which give freed memory back to the system only from the top of a heap:
    // untrimmed, the resident size grew by some 230 MB over ten syncs of 20 000 photos. Yet while the
    // user works, each command's catalog fills the pages the previous one left, where fresh pages from
    // the system cost far more; so the free memory goes back once catalogs stop coming. Merges into
    // the catalog on show share its photo list and free too little to count.
    if (!previous.photos.isSharedWith(m_data.photos))
        scheduleMemoryRelease();
    // Freeing a whole catalog and its tables takes longer than anything else here; it happens on a
    // pool thread, the implicitly shared lists being safe to release there.
    // The pool thread takes the contents out, so whichever copy of the handle goes last, the freeing
    // itself happens there.
    auto replaced =
        std::make_shared<std::pair<Catalog, CatalogIndex>>(std::move(previous), std::move(previousIndex));
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)] {
        const std::pair<Catalog, CatalogIndex> contents = std::move(*replaced);
    });
    Q_EMIT dataChanged();
}

#define KESTRELA_STORE_SETTER(Setter, Type, field, signal)                                                   \
    void Store::Setter(Type value)                                                                           \
    {                                                                                                        \
        if (assignIfChanged(field, value))                                                                   \
            Q_EMIT signal();                                                                                 \
    }

KESTRELA_STORE_SETTER(setUndoTitle, const QString &, m_undoTitle, undoTitleChanged)
KESTRELA_STORE_SETTER(setSavedManualFaceID, const std::optional<QString> &, m_savedManualFaceID,
                      savedManualFaceIDChanged)
KESTRELA_STORE_SETTER(setRecycling, bool, m_recycling, recyclingChanged)
KESTRELA_STORE_SETTER(setBusy, bool, m_busy, busyChanged)
KESTRELA_STORE_SETTER(setSyncing, bool, m_syncing, syncingChanged)
KESTRELA_STORE_SETTER(setProgressFraction, std::optional<double>, m_progressFraction, progressFractionChanged)
KESTRELA_STORE_SETTER(setSavingCopy, bool, m_savingCopy, savingCopyChanged)
KESTRELA_STORE_SETTER(setRestoringCopy, bool, m_restoringCopy, restoringCopyChanged)
KESTRELA_STORE_SETTER(setRestoreCanCancel, bool, m_restoreCanCancel, restoreCanCancelChanged)
KESTRELA_STORE_SETTER(setPendingDecisionIDs, const QSet<QString> &, m_pendingDecisionIDs,
                      pendingDecisionIDsChanged)
KESTRELA_STORE_SETTER(setStatus, const QString &, m_status, statusChanged)
KESTRELA_STORE_SETTER(setError, const std::optional<QString> &, m_error, errorChanged)
KESTRELA_STORE_SETTER(setAnnotationsMessage, const QString &, m_annotationsMessage, annotationsMessageChanged)
KESTRELA_STORE_SETTER(setCopyingPhotos, bool, m_copyingPhotos, copyingPhotosChanged)
KESTRELA_STORE_SETTER(setRefreshingSuggestions, bool, m_refreshingSuggestions, refreshingSuggestionsChanged)

#undef KESTRELA_STORE_SETTER

// The backend's answer records have no equality of their own; a new answer is always announced.
template <typename T> void Store::replaceAndAnnounce(T &field, T value, void (Store::*changed)())
{
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void Store::setStorageInfo(std::optional<StorageInfo> info)
{
    replaceAndAnnounce(m_storageInfo, std::move(info), &Store::storageInfoChanged);
}

void Store::setBackupPolicy(std::optional<StoragePolicy> policy)
{
    replaceAndAnnounce(m_backupPolicy, std::move(policy), &Store::backupPolicyChanged);
}

void Store::setDuplicateReport(std::optional<DuplicateReport> report)
{
    replaceAndAnnounce(m_duplicateReport, std::move(report), &Store::duplicateReportChanged);
}

void Store::setMetadata(std::optional<FileMetadata> metadata)
{
    replaceAndAnnounce(m_metadata, std::move(metadata), &Store::metadataChanged);
}

void Store::insertPendingDecision(const QString &key)
{
    if (m_pendingDecisionIDs.contains(key))
        return;
    m_pendingDecisionIDs.insert(key);
    Q_EMIT pendingDecisionIDsChanged();
}

void Store::removePendingDecision(const QString &key)
{
    if (m_pendingDecisionIDs.remove(key))
        Q_EMIT pendingDecisionIDsChanged();
}

// ---- commands ----

void Store::terminateProcess()
{
    if (m_process)
        m_process->terminate();
}

void Store::run(const QStringList &arguments, bool fromQueue)
{
    const CommandQueueState state{
        .recycling = m_recycling,
        .processStarted = m_process != nullptr,
        .processRunning = m_process && m_process->isRunning(),
        .runningFileSync = m_runningFileSync,
        .refreshingSuggestions = m_refreshingSuggestions,
        .syncing = m_syncing,
        .pendingDecisionIDs = m_pendingDecisionIDs,
        .queued = m_deferredActions,
    };
    const CommandQueueDecision decision =
        CommandQueueRules::decide(BackendCommand(arguments), fromQueue, state);

    using Placement = CommandQueueDecision::Placement;
    if (decision.placement == Placement::start) {
        start(arguments);
        return;
    }
    if (decision.pendingKey)
        insertPendingDecision(*decision.pendingKey);
    for (auto position = decision.replacedQueued.crbegin(); position != decision.replacedQueued.crend();
         ++position)
        m_deferredActions.removeAt(*position);
    if (decision.placement != Placement::drop)
        m_deferredActions.append(arguments);
    if (decision.suggestionsNeedRefresh)
        m_suggestionsNeedRefresh = true;
    if (decision.resumeFileSync)
        m_pendingFileSync.insert(AutomaticSyncReason::resumed);
    if (decision.yieldFileSync)
        requestFileSyncYield();
    if (decision.terminateRunning)
        m_process->terminate();
}

void Store::start(const QStringList &arguments)
{
    const BackendCommand command(arguments);
    const std::optional<QString> key = command.decisionKey();
    const bool background = command.isBackground();
    const bool flush = command.is(u"annotations-flush");

    if (!background)
        m_refreshTimer.reset();
    m_annotationTimer.reset();
    m_runningFileSync = command.is(u"sync-files");
    m_runningCommand = arguments.value(0);
    setRefreshingSuggestions(command.is(u"refresh-suggestions"));
    if (key)
        insertPendingDecision(*key);
    setBusy(!background);
    setSyncing(background);
    setProgressFraction(command.is(u"photo-batch-metadata") ? std::optional<double>(0.0) : std::nullopt);
    setSavingCopy(command.is(u"save-backup"));
    setRestoringCopy(command.is(u"restore"));
    setRestoreCanCancel(true);
    if (const std::optional<QString> status = command.startStatus())
        setStatus(*status);
    if (flush)
        m_annotationsPending = false;

    const BackendLaunch launch =
        BackendLaunch::make(command, {m_setup.resourcesFolder, m_setup.syncPreferences->recognizeNew(),
                                      m_setup.environment, m_setup.configureCatalogue});
    const CommandContext context{arguments, background};

    ReaderDelivery delivery;
    delivery.receiver = this;
    delivery.launched = [this] { launched(); };
    delivery.launchFailed = [this, key, background, flush](const QString &error) {
        launchFailed(key, background, flush, error);
    };
    delivery.message = [this, context](const BackendMessage &message) { applyMessage(message, context); };
    delivery.ended = [this, key](const CommandEnd &end) { commandEnded(key, end); };
    m_process = BackendReader::start(launch, context, m_index, std::move(delivery));
}

void Store::launched()
{
    // Covers commands queued after the synchronisation started but before its process id was known.
    if (m_runningFileSync && !m_deferredActions.isEmpty())
        requestFileSyncYield();
}

void Store::endRunningProcess(const std::optional<QString> &decisionKey)
{
    finishFileSyncYield();
    setBusy(m_recycling);
    setSyncing(false);
    setSavingCopy(false);
    setRestoringCopy(false);
    setRestoreCanCancel(true);
    m_process.reset();
    m_runningCommand.clear();
    setRefreshingSuggestions(false);
    if (decisionKey)
        removePendingDecision(*decisionKey);
}

void Store::launchFailed(const std::optional<QString> &decisionKey, bool background, bool flush,
                         const QString &error)
{
    endRunningProcess(decisionKey);
    // The annotation files still need writing.
    if (flush)
        m_annotationsPending = true;
    if (!background)
        setError(QStringLiteral("Не удалось запустить фоновую программу: ") + error);
    runDeferred();
}

void Store::commandEnded(const std::optional<QString> &decisionKey, const CommandEnd &end)
{
    const bool stoppedByStore = end.killedBySignal && m_process && m_process->terminateRequested();
    endRunningProcess(decisionKey);
    const BackendCommand command(end.command.arguments);

    if (command.is(u"refresh-suggestions")) {
        if (end.answered && !end.killedBySignal && end.exitStatus == 0)
            setStatus(QStringLiteral("Предложения имён обновлены."));
        else if (end.killedBySignal)
            setStatus(QStringLiteral("Подбор совпадений остановлен."));
    }
    if (command.is(u"annotations-flush") && end.killedBySignal && !end.reportedAnnotations)
        m_annotationsPending = true;

    if (command.is(u"scan-folders") && end.killedBySignal) {
        if (!stoppedByStore && !m_error)
            reportFailure(end, false);
        run({QStringLiteral("list"),
             QStringLiteral(
                 "Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено.")});
    } else if (!end.command.background && !end.answered && end.exitStatus != 0 && !m_error) {
        reportFailure(end, stoppedByStore);
    }

    if ((command.is(u"list") || command.is(u"restore")) && !end.killedBySignal && end.exitStatus == 0)
        checkThumbnails();

    runDeferred();
    if (!command.is(u"annotations-flush"))
        scheduleAnnotations();
}

void Store::checkThumbnails()
{
    m_thumbnailCheck.run(
        *QThreadPool::globalInstance(),
        [catalog = m_data, missing = m_setup.thumbnailsMissing] { return missing(catalog); },
        [this](bool missing) {
            // A check already on its way makes them too.
            const bool checkComing = m_runningFileSync || m_startupCheckPending ||
                                     std::any_of(m_deferredActions.cbegin(), m_deferredActions.cend(),
                                                 [](const QStringList &queued) {
                                                     return BackendCommand(queued).is(u"sync-files");
                                                 });
            if (missing && !checkComing)
                requestFileSync(AutomaticSyncReason::thumbnailsMissing);
        });
}

void Store::reportFailure(const CommandEnd &end, bool stoppedByStore)
{
    if (stoppedByStore) {
        setStatus(QStringLiteral("Сканирование остановлено. Уже обработанные снимки сохранены."));
        // Loading the catalog again after a stopped "list" would only repeat what was stopped.
        if (!BackendCommand(end.command.arguments).is(u"list"))
            run({QStringLiteral("list")});
        return;
    }
    if (!end.outputTail.isEmpty())
        setError(end.outputTail);
    else if (end.killedBySignal)
        setError(QStringLiteral("Фоновая программа аварийно завершилась (сигнал %1).").arg(end.exitStatus));
    else
        setError(QStringLiteral("Не удалось выполнить операцию (код %1).").arg(end.exitStatus));
}

void Store::runDeferred()
{
    if (m_process || m_recycling)
        return;
    if (!m_deferredActions.isEmpty()) {
        run(m_deferredActions.takeFirst(), true);
        return;
    }
    if (m_startupCheckPending) {
        m_startupCheckPending = false;
        run({QStringLiteral("sync-files"), QStringLiteral("auto")});
        return;
    }
    if (m_pendingFileSync.isEmpty() || m_automaticSyncPaused) {
        scheduleSuggestions();
        return;
    }
    const SyncPreferences &preferences = *m_setup.syncPreferences;
    bool applies = false;
    for (const AutomaticSyncReason reason : std::as_const(m_pendingFileSync)) {
        switch (reason) {
        case AutomaticSyncReason::periodic:
            applies = applies || preferences.periodic();
            break;
        case AutomaticSyncReason::mounted:
            applies = applies || preferences.onMount();
            break;
        case AutomaticSyncReason::missingPhoto:
        case AutomaticSyncReason::resumed:
        case AutomaticSyncReason::thumbnailsMissing:
            applies = true;
            break;
        }
    }
    m_pendingFileSync.clear();
    if (!applies || m_data.roots.isEmpty()) {
        scheduleSuggestions();
        return;
    }
    run({QStringLiteral("sync-files"), QStringLiteral("auto")});
}

void Store::pauseAutomaticSync(bool paused)
{
    m_automaticSyncPaused = paused;
    if (!paused)
        runDeferred();
}

void Store::requestFileSync(AutomaticSyncReason reason)
{
    const SyncPreferences &preferences = *m_setup.syncPreferences;
    if (reason == AutomaticSyncReason::periodic && !preferences.periodic())
        return;
    if (reason == AutomaticSyncReason::mounted && !preferences.onMount())
        return;
    if (m_process || m_automaticSyncPaused) {
        m_pendingFileSync.insert(reason);
        return;
    }
    if (!m_data.roots.isEmpty())
        run({QStringLiteral("sync-files"), QStringLiteral("auto")});
}

// ---- selection files and panels ----

bool Store::runSelection(const QString &name, const QByteArray &selectionJson, const QStringList &before)
{
    const std::optional<QString> selection = selectionArgument(selectionJson);
    if (!selection)
        return false;
    run(QStringList{name} + before + QStringList{*selection});
    return true;
}

std::optional<QString> Store::selectionArgument(const QByteArray &json)
{
    const SelectionFiles::Written file = m_selectionFiles.write(json);
    if (!file.error.isEmpty()) {
        setError(file.error);
        return std::nullopt;
    }
    return QLatin1Char('@') + file.path;
}

bool Store::runIDs(const QString &name, const QStringList &ids, const QStringList &before)
{
    return runSelection(name, jsonTextOfStrings(ids).toUtf8(), before);
}

bool Store::cleanUpStorage(const StorageInfo &report, const QStringList &ids)
{
    QStringList sent;
    QSet<QString> paths;
    for (const StorageEntry &entry : report.entries) {
        if (entry.isProtected || !ids.contains(entry.id))
            continue;
        sent.append(entry.id);
        paths.insert(entry.path);
    }
    if (sent.isEmpty())
        return false;
    m_storageCleanups[report.token].unite(paths);
    return runIDs(QStringLiteral("storage-trash"), sent, {report.token});
}

void Store::photoCommand(const QString &name, const QStringList &ids, const QStringList &after)
{
    if (const std::optional<QString> selection = selectionArgument(jsonTextOfStrings(ids).toUtf8()))
        run(QStringList{name, *selection} + after);
}

QString Store::backupName(const QDateTime &time)
{
    return QStringLiteral("KestrelaLocal-") + time.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void Store::add()
{
    const QStringList folders = m_setup.panels->chooseFolders(
        {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"),
         QStringLiteral(
             "Можно выбрать несколько папок с помощью Ctrl или Shift. Они будут обработаны по очереди.")});
    if (!folders.isEmpty())
        runIDs(QStringLiteral("scan-folders"), folders);
}

void Store::backup()
{
    const std::optional<QString> folder = m_setup.panels->chooseFolder(
        {QStringLiteral("Создать резервную копию базы"), QStringLiteral("Создать копию"),
         QStringLiteral(
             "Выбери папку на компьютере или внешнем диске. Копия подойдёт для восстановления и переноса на "
             "другой компьютер.")});
    if (folder)
        run({QStringLiteral("save-backup"), QDir(*folder).filePath(backupName(m_setup.now()))});
}

void Store::locate(const Photo &photo)
{
    const QString fileName = QFileInfo(photo.rel).fileName();
    const std::optional<QString> file =
        m_setup.panels->chooseImageFile({QStringLiteral("Выбери исходный файл для ") + fileName,
                                         {},
                                         {},
                                         QFileInfo(photo.path).absolutePath()});
    if (file)
        run({QStringLiteral("link-photo"), photo.id, *file});
}

void Store::folder(const QString &title, const QString &prompt, const QString &message,
                   const std::function<void(const QString &)> &action)
{
    const std::optional<QString> chosen =
        m_setup.panels->chooseFolder({title, prompt.isEmpty() ? QStringLiteral("Открыть") : prompt, message});
    if (chosen && action)
        action(*chosen);
}

// ---- schedules ----

void Store::startup()
{
    if (m_started)
        return;
    m_started = true;
    syncCoordinator().start();
    m_startupCheckPending = m_setup.syncPreferences->onLaunch();
    run({QStringLiteral("list")});
}

void Store::requestFileSyncYield()
{
    if (!m_runningFileSync || !m_process || !m_process->isRunning() || m_process->pid() <= 0)
        return;
    const QString folder = yieldRequestFolder();
    if (folder.isEmpty())
        return;
    const QString path = SyncYieldRequest::path(folder, m_process->pid());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.commit()) {
        m_yieldRequestPath = path;
        setStatus(QStringLiteral("Завершаю текущий файл, затем выполню твоё действие…"));
    } else {
        setStatus(QStringLiteral("Действие ожидает завершения проверки файлов."));
    }
}

void Store::finishFileSyncYield()
{
    if (m_yieldRequestPath)
        QFile::remove(*m_yieldRequestPath);
    m_yieldRequestPath.reset();
    m_runningFileSync = false;
}

void Store::scheduleAnnotations()
{
    m_annotationTimer.reset();
    if (!m_setup.syncPreferences->portableAnnotations() || !m_annotationsPending)
        return;
    m_annotationTimer =
        m_setup.timers->start(m_setup.annotationFlushDelay, false, [this] { flushAnnotationsWhenDue(); });
}

void Store::flushAnnotationsWhenDue()
{
    m_annotationTimer.reset();
    if (m_setup.syncPreferences->portableAnnotations() && m_annotationsPending && !m_process && !m_recycling)
        run({QStringLiteral("annotations-flush")});
}

void Store::scheduleSuggestions()
{
    if (!m_suggestionsNeedRefresh || !m_pendingDecisionIDs.isEmpty())
        return;
    const std::chrono::milliseconds delay =
        m_suggestionsRefreshOnIdle ? std::chrono::milliseconds(0) : m_setup.suggestionsRefreshDelay;
    m_refreshTimer = m_setup.timers->start(delay, false, [this] { refreshSuggestionsWhenDue(); });
}

void Store::refreshSuggestionsWhenDue()
{
    m_refreshTimer.reset();
    if (!m_suggestionsNeedRefresh || m_process)
        return;
    m_suggestionsRefreshOnIdle = false;
    m_suggestionsNeedRefresh = false;
    run({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
}

void Store::scheduleMemoryRelease()
{
    m_memoryReleaseTimer =
        m_setup.timers->start(m_setup.memoryReleaseDelay, false, [this] { releaseMemoryWhenQuiet(); });
}

void Store::releaseMemoryWhenQuiet()
{
    // A running command may well end with a catalog that would take the pages again.
    if (m_process) {
        scheduleMemoryRelease();
        return;
    }
    m_memoryReleaseTimer.reset();
    QThreadPool::globalInstance()->start(m_setup.releaseFreeMemory);
}

void Store::finishPersonReview()
{
    if (m_suggestionsNeedRefresh || !m_pendingDecisionIDs.isEmpty()) {
        m_suggestionsRefreshOnIdle = true;
        scheduleSuggestions();
    }
}

// ---- hooks ----

void Store::recyclePhotos(const PhotoTrashPlan &plan)
{
    if (m_photoTrashHandler)
        m_photoTrashHandler(plan);
    else
        m_pendingTrashPlan = plan;
}

void Store::setPhotoTrashHandler(std::function<void(const PhotoTrashPlan &)> handler)
{
    m_photoTrashHandler = std::move(handler);
    // A plan that arrived before the file operations existed is theirs now, once.
    if (m_photoTrashHandler && m_pendingTrashPlan) {
        const PhotoTrashPlan plan = *std::exchange(m_pendingTrashPlan, std::nullopt);
        m_photoTrashHandler(plan);
    }
}

void Store::applyRootAvailability(const QHash<QString, bool> &online)
{
    Catalog changed = m_data;
    if (!m_availability.overlay(changed.roots, online))
        return;
    // Only the folders changed: the current index is kept with a new folder table.
    m_preparedIndex = indexWithRoots(m_index, changed.roots);
    setData(std::move(changed));
}

void Store::refreshRootAvailability(const std::optional<QString> &volume)
{
    m_availability.refresh(volume);
}

void Store::volumeUnmounted(const QString &volume)
{
    applyRootAvailability(m_availability.volumeUnmounted(volume));
}

bool Store::knownVolume(const QString &volume)
{
    m_availability.volumeMounted(volume);
    if (m_data.roots.isEmpty())
        return m_process != nullptr;
    return FolderAvailability::holdsFolders(m_data.roots, volume);
}

void Store::checkUnavailablePhoto(const Photo &photo)
{
    m_availability.checkUnavailablePhoto(photo);
}

SyncCoordinator &Store::syncCoordinator()
{
    if (!m_syncCoordinator) {
        QPointer<Store> self(this);
        SyncCoordinator::Callbacks callbacks;
        callbacks.onRequest = [self](AutomaticSyncReason reason) {
            if (self)
                self->requestFileSync(reason);
        };
        callbacks.onUnmount = [self](const QString &volume) {
            if (self)
                self->volumeUnmounted(volume);
        };
        callbacks.isKnownVolume = [self](const QString &volume) { return self && self->knownVolume(volume); };
        m_syncCoordinator = std::make_unique<SyncCoordinator>(*m_setup.syncPreferences, std::move(callbacks),
                                                              m_setup.mountWatcher, m_setup.timers);
    }
    return *m_syncCoordinator;
}

// ---- backend messages ----

void Store::applyMessage(const BackendMessage &message, const CommandContext &command)
{
    BackendMessageApplier(*this, command).apply(message);
}

// The index was built on the reader's thread; only the folders' availability is brought up to date
// here, so the main thread never builds the index of a whole catalog.
void Store::acceptCatalog(Catalog catalog, CatalogIndex index)
{
    m_availability.carryInto(catalog.roots);
    m_preparedIndex = indexWithRoots(std::move(index), catalog.roots);
    setData(std::move(catalog));
    refreshRootAvailability();
    removeEarlierYieldRequests();
}

QString Store::yieldRequestFolder() const
{
    return m_data.catalog;
}

void Store::removeEarlierYieldRequests()
{
    const QString folder = yieldRequestFolder();
    if (folder.isEmpty() || folder == m_yieldFolderCleaned)
        return;
    m_yieldFolderCleaned = folder;
    QThreadPool::globalInstance()->start(
        [folder, before = m_createdAt] { SyncYieldRequest::removeEarlier(folder, before); });
}
