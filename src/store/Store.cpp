#include "store/Store.h"

#include "model/JsonWriter.h"
#include "platform/TrashMover.h"
#include "store/AppRuntime.h"
#include "store/BackendCommand.h"
#include "store/BackendLaunch.h"
#include "store/BackendReader.h"
#include "store/CatalogChanges.h"
#include "store/Images.h"
#include "store/StorageTrashGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <cmath>

namespace {

template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};

template <typename T> bool assignIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

QString firstArgument(const CommandContext &command)
{
    return command.arguments.isEmpty() ? QString() : command.arguments.first();
}

// Yield request files left by an earlier run; a reused process id must never meet one.
void removeLeftoverYieldRequests(const QString &catalogFolder, const QDateTime &before)
{
    if (catalogFolder.isEmpty())
        return;
    QDirIterator files(catalogFolder, {QStringLiteral(".sync-yield-*.request")}, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.lastModified() < before)
            QFile::remove(file.filePath());
    }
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

QString defaultMoveToTrash(const QStringList &paths)
{
    return TrashMover::moveToTrash(paths).failures.join(QLatin1Char('\n'));
}

} // namespace

Store::Store(StoreSetup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_selectionFiles(m_setup.selectionFolder),
      m_availability([this] { return m_data.roots; })
{
    if (m_setup.availabilityCheck)
        m_availability.setCheck(m_setup.availabilityCheck);
    connect(&m_availability, &FolderAvailability::availabilityChecked, this, &Store::applyRootAvailability);
    connect(&m_availability, &FolderAvailability::photoMissing, this,
            [this] { requestFileSync(AutomaticSyncReason::missingPhoto); });
    connect(&m_availability, &FolderAvailability::folderGone, this, [this](const QString &rootId) {
        // Only the published flag changes; the verified results stay as they are.
        Catalog changed = m_data;
        for (Root &root : changed.roots) {
            if (root.id == rootId)
                root.online = false;
        }
        setData(std::move(changed));
    });
    if (!m_setup.configureCatalogue) {
        m_setup.configureCatalogue = [](QProcessEnvironment &environment) {
            AppRuntime::current().configureCatalogue(environment);
        };
    }
    if (!m_setup.syncPreferences)
        m_setup.syncPreferences = std::make_shared<SyncPreferences>(AppRuntime::current().defaults());
    if (m_setup.catalogFolder.isEmpty()) {
        QProcessEnvironment environment = m_setup.environment;
        m_setup.configureCatalogue(environment);
        m_setup.catalogFolder = environment.value(AppRuntime::catalogVariable);
    }
    if (!m_setup.invalidateImage)
        m_setup.invalidateImage = [](const QString &path) { Images::shared().invalidate(path); };
    if (!m_setup.moveToTrash)
        m_setup.moveToTrash = &defaultMoveToTrash;
    if (!m_setup.now)
        m_setup.now = [] { return QDateTime::currentDateTime(); };
    if (!m_setup.timers)
        m_setup.timers = &QtTimerSource::shared();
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
    const BackendCommand command(arguments);
    const std::optional<QString> key = command.decisionKey();
    const bool background = command.isBackground();

    // Nothing but the end of a trash plan runs while the application itself works on photo files.
    if (m_recycling && !command.is(u"photo-trash-finish")) {
        if (!background)
            m_deferredActions.append(arguments);
        else if (command.is(u"refresh-suggestions"))
            m_suggestionsNeedRefresh = true;
        else
            m_pendingFileSync.insert(AutomaticSyncReason::resumed);
        return;
    }

    if (key && !fromQueue && m_pendingDecisionIDs.contains(*key))
        return;

    if (m_process) {
        if (key) {
            insertPendingDecision(*key);
            m_deferredActions.append(arguments);
        } else if (command.is(u"metadata") || command.is(u"metadata-preview")) {
            // Only the newest request for the same kind of file metadata waits.
            const QString name = command.name();
            m_deferredActions.removeIf(
                [&](const QStringList &queued) { return BackendCommand(queued).is(name); });
            m_deferredActions.append(arguments);
        } else if (background) {
            // A synchronisation asked for while another command runs is remembered rather than lost.
            if (command.is(u"sync-files") && !m_runningFileSync)
                m_pendingFileSync.insert(AutomaticSyncReason::resumed);
            return;
        } else {
            m_deferredActions.append(arguments);
        }

        // The waiting foreground command gets the backend as soon as the background work allows.
        if (m_runningFileSync)
            requestFileSyncYield();
        if (m_refreshingSuggestions) {
            m_suggestionsNeedRefresh = true;
            if (m_process->isRunning())
                m_process->terminate();
        }
        if (m_syncing && !m_runningFileSync && !m_refreshingSuggestions && m_process->isRunning())
            m_process->terminate();
        return;
    }

    start(arguments);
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

    runDeferred();
    if (!command.is(u"annotations-flush"))
        scheduleAnnotations();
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

void Store::runSelection(const QString &name, const QByteArray &selectionJson, const QStringList &before)
{
    const SelectionFiles::Written file = m_selectionFiles.write(selectionJson);
    if (!file.error.isEmpty()) {
        setError(file.error);
        return;
    }
    run(QStringList{name} + before + QStringList{QLatin1Char('@') + file.path});
}

void Store::runIDs(const QString &name, const QStringList &ids, const QStringList &before)
{
    runSelection(name, jsonTextOfStrings(ids).toUtf8(), before);
}

void Store::photoCommand(const QString &name, const QStringList &ids, const QStringList &after)
{
    const SelectionFiles::Written file = m_selectionFiles.write(jsonTextOfStrings(ids).toUtf8());
    if (!file.error.isEmpty()) {
        setError(file.error);
        return;
    }
    run(QStringList{name, QLatin1Char('@') + file.path} + after);
}

QString Store::backupName(const QDateTime &time)
{
    return QStringLiteral("KestrelaLocal-") + time.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void Store::add()
{
    if (!m_setup.panels)
        return;
    const QStringList folders = m_setup.panels->chooseFolders(
        {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"),
         QStringLiteral(
             "Можно выбрать несколько папок с помощью ⌘ или Shift. Они будут обработаны по очереди.")});
    if (!folders.isEmpty())
        runIDs(QStringLiteral("scan-folders"), folders);
}

void Store::backup()
{
    if (!m_setup.panels)
        return;
    const std::optional<QString> folder = m_setup.panels->chooseFolder(
        {QStringLiteral("Создать резервную копию базы"), QStringLiteral("Создать копию"),
         QStringLiteral(
             "Выбери папку на Mac или внешнем диске. Копия подойдёт для восстановления и переноса на "
             "другой Mac.")});
    if (folder)
        run({QStringLiteral("save-backup"), QDir(*folder).filePath(backupName(m_setup.now()))});
}

void Store::locate(const Photo &photo)
{
    if (!m_setup.panels)
        return;
    const QString fileName = QFileInfo(photo.rel).fileName();
    const std::optional<QString> file =
        m_setup.panels->chooseImageFile({QStringLiteral("Выбери исходный файл для ") + fileName, {}, {}});
    if (file)
        run({QStringLiteral("link-photo"), photo.id, *file});
}

void Store::folder(const QString &title, const QString &prompt, const QString &message,
                   const std::function<void(const QString &)> &action)
{
    if (!m_setup.panels)
        return;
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
    QThreadPool::globalInstance()->start(
        [folder = m_setup.catalogFolder, before = QDateTime::currentDateTimeUtc()] {
            removeLeftoverYieldRequests(folder, before);
        });
    m_startupCheckPending = m_setup.syncPreferences->onLaunch();
    run({QStringLiteral("list")});
}

void Store::requestFileSyncYield()
{
    if (!m_runningFileSync || !m_process || !m_process->isRunning() || m_process->pid() <= 0)
        return;
    if (m_data.catalog.isEmpty())
        return;
    const QString path = QDir(m_data.catalog)
                             .filePath(QStringLiteral(".sync-yield-") + QString::number(m_process->pid()) +
                                       QStringLiteral(".request"));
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

void Store::invalidateImage(const QString &path)
{
    if (m_setup.invalidateImage)
        m_setup.invalidateImage(path);
}

// ---- backend messages ----

void Store::applyMessage(const BackendMessage &message, const CommandContext &command)
{
    std::visit(
        Overloaded{
            [&](const AnnotationsPendingMessage &) { m_annotationsPending = true; },
            [&](const AnnotationsResultMessage &result) {
                setAnnotationsMessage(result.text);
                setStatus(result.errors.isEmpty()
                              ? result.summary
                              : QStringLiteral(
                                    "Переносимая копия сохранена не полностью. Подробности — в настройках."));
            },
            [&](const ProgressMessage &progress) {
                setStatus(progress.text);
                if (progress.done && progress.total && *progress.total > 0) {
                    const double fraction = *progress.done / *progress.total;
                    setProgressFraction(std::isnan(fraction) || fraction < 0 ? 0.0 : std::min(fraction, 1.0));
                } else if (firstArgument(command) != u"photo-batch-metadata") {
                    setProgressFraction(std::nullopt);
                }
            },
            [&](const RestoreCanCancelMessage &restore) { setRestoreCanCancel(restore.value); },
            [&](const RootAvailabilityMessage &availability) { applyRootAvailability(availability.online); },
            [&](const SyncYieldedMessage &) {
                m_pendingFileSync.insert(AutomaticSyncReason::resumed);
                setStatus(QStringLiteral("Проверка файлов приостановлена для твоего действия."));
            },
            [&](const NeedsSuggestionsMessage &) { m_suggestionsNeedRefresh = true; },
            [&](const FolderImportNoticeMessage &notice) { setError(notice.text); },
            [&](const ErrorMessage &error) {
                if (command.background) {
                    const QString prefix = firstArgument(command) == u"refresh-suggestions"
                                               ? QStringLiteral("Подбор совпадений отложен: ")
                                               : QStringLiteral("Синхронизация отложена: ");
                    setStatus(prefix + error.text);
                } else {
                    setError(error.text);
                    setStatus(QStringLiteral("Операция не завершена"));
                }
            },
            [&](const MetadataMessage &metadata) {
                setMetadata(metadata.metadata);
                setStatus(QStringLiteral("Метаданные прочитаны из исходного файла"));
            },
            [&](const MetadataPreviewUnavailableMessage &unavailable) {
                if (m_metadata && m_metadata->photoID == unavailable.photoID)
                    setMetadata(std::nullopt);
                setStatus(QStringLiteral("Сведения об оригинале недоступны."));
            },
            [&](const PhotoTrashReadyMessage &ready) { recyclePhotos(ready.plan); },
            [&](const BatchResultMessage &result) {
                QStringList lines;
                for (const BackendErrorEntry &entry :
                     result.errors.first(std::min<qsizetype>(12, result.errors.size()))) {
                    QString name = QStringLiteral("Фотография");
                    const auto photoID = entry.constFind(QStringLiteral("photo"));
                    if (photoID != entry.cend()) {
                        if (const Photo *photo = m_index.photos.find(*photoID))
                            name = photo->rel;
                    }
                    lines.append(name + QStringLiteral(": ") +
                                 entry.value(QStringLiteral("error"), QStringLiteral("Ошибка")));
                }
                setError(lines.join(QLatin1Char('\n')));
            },
            [&](const DecisionMessage &decision) { applyDecision(decision.update); },
            [&](const DuplicateReportMessage &report) {
                setDuplicateReport(report.report);
                setStatus(QStringLiteral("Поиск дублей: групп %1, проверено фотографий %2, ошибок %3")
                              .arg(report.report.groups.size())
                              .arg(report.report.checked)
                              .arg(report.report.errors));
            },
            [&](const StorageInfoMessage &info) {
                setStorageInfo(info.info);
                setStatus(info.info.message.isEmpty()
                              ? QStringLiteral("Размер базы и резервных копий обновлён")
                              : info.info.message);
            },
            [&](const UndoTitleMessage &undo) { setUndoTitle(undo.title); },
            [&](const BackupPolicyMessage &policy) {
                setBackupPolicy(policy.policy);
                setStatus(policy.policy.enabled
                              ? QStringLiteral("Автоматическая резервная копия базы включена.")
                              : QStringLiteral("Автоматическая резервная копия базы выключена."));
            },
            [&](const StorageTrashReadyMessage &ready) { moveStorageEntriesToTrash(ready.paths); },
            [&](const PhotoUpdateMessage &update) { applyPhotoUpdate(update.update); },
            [&](const CatalogMessage &catalog) { applyCatalogMessage(catalog, command); },
        },
        message);
}

void Store::moveStorageEntriesToTrash(const QStringList &paths)
{
    QStringList rootPaths;
    for (const Root &root : std::as_const(m_data.roots))
        rootPaths.append(root.path);
    const StorageTrashGuard guard(QDir::homePath(), rootPaths);
    QPointer<Store> self(this);
    QThreadPool::globalInstance()->start([self, guard, paths, move = m_setup.moveToTrash] {
        const StorageTrashGuard::Split split = guard.split(paths);
        QStringList problems;
        if (!split.refused.isEmpty()) {
            problems.append(
                QStringLiteral("Не перемещены в Корзину, потому что это не файлы резервных копий:\n") +
                split.refused.join(QLatin1Char('\n')));
        }
        if (!split.allowed.isEmpty()) {
            const QString failure = move(split.allowed);
            if (!failure.isEmpty())
                problems.append(failure);
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, problems] {
                if (!self)
                    return;
                if (!problems.isEmpty())
                    self->setError(problems.join(QLatin1Char('\n')));
                self->run({QStringLiteral("storage-info")});
            },
            Qt::QueuedConnection);
    });
}

void Store::applyDecision(const DecisionUpdate &update)
{
    setData(CatalogChanges::withDecision(m_data, update));
    setStatus(update.message);
    if (update.savedFaceID)
        setSavedManualFaceID(update.savedFaceID);
    m_suggestionsNeedRefresh = true;
}

void Store::applyPhotoUpdate(const PhotoUpdate &update)
{
    for (const Photo &photo : update.photos) {
        invalidateImage(photo.path);
        if (!photo.thumb.isEmpty())
            invalidateImage(photo.thumb);
    }
    setData(CatalogChanges::withPhotoUpdate(m_data, update));
    setStatus(update.message);
    if (m_metadata) {
        const QString photoID = m_metadata->photoID;
        if (update.removedPhotos.contains(photoID)) {
            setMetadata(std::nullopt);
        } else {
            const bool updated = std::any_of(update.photos.cbegin(), update.photos.cend(),
                                             [&](const Photo &photo) { return photo.id == photoID; });
            if (updated)
                run({QStringLiteral("metadata"), photoID});
        }
    }
}

void Store::applyCatalogMessage(const CatalogMessage &message, const CommandContext &command)
{
    for (const QString &path : message.changedImagePaths)
        invalidateImage(path);
    acceptCatalog(message.catalog, message.index);

    const QString first = firstArgument(command);
    const QString &text = message.catalog.message;
    if (first == u"scan-folders" && text.isEmpty())
        return;
    if (command.background && text.isEmpty() && first != u"sync-files")
        return;
    setStatus(!text.isEmpty() ? text
                              : QStringLiteral("Фотографий: %1 · Лиц: %2 · База на этом Mac")
                                    .arg(message.catalog.photos.size())
                                    .arg(message.catalog.faces.size()));
}

// The index was built on the reader's thread; only the folders' availability is brought up to date
// here, so the main thread never builds the index of a whole catalog.
void Store::acceptCatalog(Catalog catalog, CatalogIndex index)
{
    m_availability.carryInto(catalog.roots);
    m_preparedIndex = indexWithRoots(std::move(index), catalog.roots);
    setData(std::move(catalog));
    refreshRootAvailability();
}
