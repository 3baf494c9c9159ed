#pragma once

#include "model/Catalog.h"
#include "model/CatalogIndex.h"
#include "model/DuplicateReport.h"
#include "model/FileMetadata.h"
#include "model/PhotoTrashPlan.h"
#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"
#include "store/AutomaticSyncReason.h"
#include "store/BackendMessage.h"
#include "store/BackendProcess.h"
#include "store/BackgroundWork.h"
#include "store/SelectionFiles.h"
#include "store/StoreSetup.h"
#include "store/SyncCoordinator.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct CommandEnd;

// The one store of the application: the catalog as the backend last sent it, everything the
// interface shows of the backend's work, the command queue and the running backend process. Used on
// the main thread only. Every published property has a getter and its own change signal
// (`busy()` / `busyChanged()`), emitted after the new value is stored and only when it differs;
// `dataChanged()` is emitted on every assignment of the catalog.
class Store : public QObject
{
    Q_OBJECT

public:
    explicit Store(StoreSetup setup = {}, QObject *parent = nullptr);
    ~Store() override;

    // ---- published state ----
    const Catalog &data() const { return m_data; }
    // Stores the catalog and brings `index()` in step: the prepared index when one waits, else an
    // index built from the catalog with the current one as previous.
    void setData(Catalog catalog);
    // The lookup tables of data(); a new value comes with every dataChanged().
    const CatalogIndex &index() const { return m_index; }
    const std::optional<CatalogIndex> &preparedIndex() const { return m_preparedIndex; }
    void setPreparedIndex(std::optional<CatalogIndex> index) { m_preparedIndex = std::move(index); }
    const std::optional<StorageInfo> &storageInfo() const { return m_storageInfo; }
    void setStorageInfo(std::optional<StorageInfo> info);
    const QString &undoTitle() const { return m_undoTitle; }
    void setUndoTitle(const QString &title);
    const std::optional<StoragePolicy> &backupPolicy() const { return m_backupPolicy; }
    void setBackupPolicy(std::optional<StoragePolicy> policy);
    const std::optional<DuplicateReport> &duplicateReport() const { return m_duplicateReport; }
    void setDuplicateReport(std::optional<DuplicateReport> report);
    const std::optional<QString> &savedManualFaceID() const { return m_savedManualFaceID; }
    void setSavedManualFaceID(const std::optional<QString> &id);
    const std::optional<FileMetadata> &metadata() const { return m_metadata; }
    void setMetadata(std::optional<FileMetadata> metadata);
    bool recycling() const { return m_recycling; }
    void setRecycling(bool recycling);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool syncing() const { return m_syncing; }
    void setSyncing(bool syncing);
    std::optional<double> progressFraction() const { return m_progressFraction; }
    void setProgressFraction(std::optional<double> fraction);
    bool savingCopy() const { return m_savingCopy; }
    void setSavingCopy(bool saving);
    bool restoringCopy() const { return m_restoringCopy; }
    void setRestoringCopy(bool restoring);
    bool restoreCanCancel() const { return m_restoreCanCancel; }
    void setRestoreCanCancel(bool canCancel);
    const QSet<QString> &pendingDecisionIDs() const { return m_pendingDecisionIDs; }
    void setPendingDecisionIDs(const QSet<QString> &ids);
    const QString &status() const { return m_status; }
    void setStatus(const QString &status);
    const std::optional<QString> &error() const { return m_error; }
    void setError(const std::optional<QString> &error);
    const QString &annotationsMessage() const { return m_annotationsMessage; }
    void setAnnotationsMessage(const QString &message);
    bool copyingPhotos() const { return m_copyingPhotos; }
    void setCopyingPhotos(bool copying);
    bool refreshingSuggestions() const { return m_refreshingSuggestions; }
    void setRefreshingSuggestions(bool refreshing);

    // ---- plain state ----
    bool annotationsPending() const { return m_annotationsPending; }
    void setAnnotationsPending(bool pending) { m_annotationsPending = pending; }
    const QStringList &menuPhotoIDs() const { return m_menuPhotoIDs; }
    void setMenuPhotoIDs(const QStringList &ids) { m_menuPhotoIDs = ids; }
    const QList<QStringList> &deferredActions() const { return m_deferredActions; }
    bool runningFileSync() const { return m_runningFileSync; }
    const std::optional<QString> &yieldRequestPath() const { return m_yieldRequestPath; }
    bool suggestionsNeedRefresh() const { return m_suggestionsNeedRefresh; }
    void setSuggestionsNeedRefresh(bool needed) { m_suggestionsNeedRefresh = needed; }
    bool suggestionsRefreshOnIdle() const { return m_suggestionsRefreshOnIdle; }
    void setSuggestionsRefreshOnIdle(bool onIdle) { m_suggestionsRefreshOnIdle = onIdle; }
    bool startupCheckPending() const { return m_startupCheckPending; }
    bool started() const { return m_started; }
    bool automaticSyncPaused() const { return m_automaticSyncPaused; }
    const QSet<AutomaticSyncReason> &pendingFileSync() const { return m_pendingFileSync; }
    SyncPreferences &syncPreferences() const { return *m_setup.syncPreferences; }
    bool annotationFlushScheduled() const { return m_annotationTimer != nullptr; }
    bool suggestionsRefreshScheduled() const { return m_refreshTimer != nullptr; }

    // The running backend process, or null when the store is idle.
    BackendProcess *process() const { return m_process.get(); }
    // The name of the command the running process carries out; empty while none runs.
    const QString &runningCommand() const { return m_runningCommand; }
    // Stops the running backend process (the stop control). Only this kind of stop is reported as
    // a stop; a process ended by any other signal counts as a crash.
    void terminateProcess();

    // ---- commands ----
    // Starts the command at once, or holds, drops, merges or queues it by the queue rules.
    void run(const QStringList &command, bool fromQueue = false);
    // Starts the next waiting work when the store is idle.
    void runDeferred();
    void pauseAutomaticSync(bool paused);
    void requestFileSync(AutomaticSyncReason reason);

    // Commands whose list or structured value travels in a selection file: [name] + before + ["@" + path].
    // False when the file could not be written: the error is shown and nothing runs.
    bool runSelection(const QString &name, const QByteArray &selectionJson, const QStringList &before = {});
    // "@" + the path of a new selection file holding `json`, for a value too long for an argument (a
    // command line's argument holds at most 128 KiB); none when the file could not be written: the
    // error is shown then.
    std::optional<QString> selectionArgument(const QByteArray &json);
    bool runIDs(const QString &name, const QStringList &ids, const QStringList &before = {});
    // "storage-trash" for the entries of `report` with these ids that are not protected, in report
    // order; their paths are remembered under the report's token, and of the paths the backend then
    // names only those may go to the Trash. False when nothing was sent.
    bool cleanUpStorage(const StorageInfo &report, const QStringList &ids);
    // The photo command form: [name, "@" + path] + after.
    void photoCommand(const QString &name, const QStringList &ids, const QStringList &after = {});

    // Commands that first ask the user through a panel.
    void add();
    void backup();
    void locate(const Photo &photo);
    void folder(const QString &title, const QString &prompt, const QString &message,
                const std::function<void(const QString &folder)> &action);
    // The name of a manual catalog backup made at `time`.
    static QString backupName(const QDateTime &time);

    // ---- schedules ----
    void startup();
    void requestFileSyncYield();
    void finishFileSyncYield();
    void scheduleAnnotations();
    void scheduleSuggestions();
    void finishPersonReview();

    // ---- backend messages ----
    // Applies one message key handed over by the reader (also usable directly).
    void applyMessage(const BackendMessage &message, const CommandContext &command);

    // ---- hooks filled by other subsystems ----
    // Moves the photo files of a trash plan; until the file operations provide it, the plan waits
    // in pendingTrashPlan(), and the handler set later receives it.
    void recyclePhotos(const PhotoTrashPlan &plan);
    void setPhotoTrashHandler(std::function<void(const PhotoTrashPlan &)> handler);
    const std::optional<PhotoTrashPlan> &pendingTrashPlan() const { return m_pendingTrashPlan; }
    // Lays an availability report over the catalog's folders.
    void applyRootAvailability(const QHash<QString, bool> &online);
    // Checks the folders' availability again in the background (every folder when no volume).
    void refreshRootAvailability(const std::optional<QString> &volume = std::nullopt);

    // ---- folder availability and automatic synchronisation ----
    const QSet<QString> &offlineVolumes() const { return m_availability.offlineVolumes(); }
    const QHash<QString, QUuid> &availabilityChecks() const { return m_availability.availabilityChecks(); }
    const QHash<QString, RootAvailabilityResult> &verifiedAvailability() const
    {
        return m_availability.verifiedAvailability();
    }
    // The volume was unmounted: its folders go offline at once and stay so until it is mounted again.
    void volumeUnmounted(const QString &volume);
    // A volume was mounted: re-checks its folders and answers whether the catalog has a folder on it
    // (with no folders yet: whether a backend process runs, such as the first "list").
    bool knownVolume(const QString &volume);
    // A photo file could not be found or loaded: takes its folder offline when the folder is gone, else
    // asks for an automatic synchronisation.
    void checkUnavailablePhoto(const Photo &photo);
    static bool belongs(const QString &folderPath, const QString &volumePath)
    {
        return FolderAvailability::belongs(folderPath, volumePath);
    }
    // Created on first use, wired to this store; started by startup().
    SyncCoordinator &syncCoordinator();
    bool hasSyncCoordinator() const { return m_syncCoordinator != nullptr; }

Q_SIGNALS:
    void dataChanged();
    void storageInfoChanged();
    void undoTitleChanged();
    void backupPolicyChanged();
    void duplicateReportChanged();
    void savedManualFaceIDChanged();
    void metadataChanged();
    void recyclingChanged();
    void busyChanged();
    void syncingChanged();
    void progressFractionChanged();
    void savingCopyChanged();
    void restoringCopyChanged();
    void restoreCanCancelChanged();
    void pendingDecisionIDsChanged();
    void statusChanged();
    void errorChanged();
    void annotationsMessageChanged();
    void copyingPhotosChanged();
    void refreshingSuggestionsChanged();

private:
    template <typename T> void replaceAndAnnounce(T &field, T value, void (Store::*changed)());
    void start(const QStringList &command);
    void launched();
    void launchFailed(const std::optional<QString> &decisionKey, bool background, bool flush,
                      const QString &error);
    void commandEnded(const std::optional<QString> &decisionKey, const CommandEnd &end);
    void endRunningProcess(const std::optional<QString> &decisionKey);
    void reportFailure(const CommandEnd &end, bool stoppedByStore);
    // Asks for a file check when the catalog names thumbnails that are gone, which it makes again.
    void checkThumbnails();
    void insertPendingDecision(const QString &key);
    void removePendingDecision(const QString &key);
    void flushAnnotationsWhenDue();
    void refreshSuggestionsWhenDue();
    void scheduleMemoryRelease();
    void releaseMemoryWhenQuiet();
    // Lays the application's knowledge of folder availability over a catalog from the backend and
    // publishes it with the index the reader built.
    void acceptCatalog(Catalog catalog, CatalogIndex index);
    // Where yield requests are written: the catalog folder the backend reports.
    QString yieldRequestFolder() const;
    // Removes the yield requests of earlier runs from that folder, once per folder.
    void removeEarlierYieldRequests();

    // The appliers of backend messages change the store's plain state and use its services.
    friend class BackendMessageApplier;

    StoreSetup m_setup;
    SelectionFiles m_selectionFiles;

    Catalog m_data = Catalog::empty();
    std::optional<CatalogIndex> m_preparedIndex;
    CatalogIndex m_index;
    std::optional<StorageInfo> m_storageInfo;
    QString m_undoTitle;
    std::optional<StoragePolicy> m_backupPolicy;
    std::optional<DuplicateReport> m_duplicateReport;
    std::optional<QString> m_savedManualFaceID;
    std::optional<FileMetadata> m_metadata;
    bool m_recycling = false;
    bool m_busy = false;
    bool m_syncing = false;
    std::optional<double> m_progressFraction;
    bool m_savingCopy = false;
    bool m_restoringCopy = false;
    bool m_restoreCanCancel = true;
    QSet<QString> m_pendingDecisionIDs;
    QString m_status = QStringLiteral("Выбери папку с фотографиями — на компьютере или внешнем диске");
    std::optional<QString> m_error;
    QString m_annotationsMessage;
    bool m_annotationsPending = false;
    std::unique_ptr<PendingTimer> m_annotationTimer;
    QStringList m_menuPhotoIDs;
    bool m_copyingPhotos = false;
    std::shared_ptr<BackendProcess> m_process;
    QString m_runningCommand;
    QList<QStringList> m_deferredActions;
    bool m_runningFileSync = false;
    std::optional<QString> m_yieldRequestPath;
    // Yield requests written before this store existed belong to earlier runs.
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
    QString m_yieldFolderCleaned;
    bool m_suggestionsNeedRefresh = false;
    std::unique_ptr<PendingTimer> m_refreshTimer;
    std::unique_ptr<PendingTimer> m_memoryReleaseTimer;
    bool m_suggestionsRefreshOnIdle = false;
    bool m_refreshingSuggestions = false;
    bool m_startupCheckPending = false;
    bool m_started = false;
    bool m_automaticSyncPaused = false;
    QSet<AutomaticSyncReason> m_pendingFileSync;
    std::optional<PhotoTrashPlan> m_pendingTrashPlan;
    // The paths of the storage entries sent for clean-up, by the listing token they were chosen from.
    QHash<QString, QSet<QString>> m_storageCleanups;
    std::function<void(const PhotoTrashPlan &)> m_photoTrashHandler;
    FolderAvailability m_availability;
    BackgroundWork m_thumbnailCheck;
    std::unique_ptr<SyncCoordinator> m_syncCoordinator;
};
