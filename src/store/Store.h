#pragma once

#include "model/Catalog.h"
#include "model/CatalogIndex.h"
#include "model/PhotoTrashPlan.h"
#include "model/StorageInfo.h"
#include "store/AutomaticFileSync.h"
#include "store/AutomaticSyncReason.h"
#include "store/BackendMessage.h"
#include "store/BackendProcess.h"
#include "store/CatalogAvailability.h"
#include "store/FileSyncYield.h"
#include "store/PanelCommands.h"
#include "store/PhotoTrashHandoff.h"
#include "store/SelectionCommands.h"
#include "store/StatusHold.h"
#include "store/StoreCommandQueue.h"
#include "store/StoreSchedules.h"
#include "store/StoreSetup.h"
#include "store/StoreState.h"
#include "store/SyncCoordinator.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The one store of the application, main thread only: what it publishes (`StoreState`, with a change
// signal per property) and the face the panes call for everything the backend does. Each kind of work
// is a part of its own, which this class only wires together and hands calls to: the command queue
// and its processes, the automatic synchronisations, the schedules, the selection-file and panel
// commands, the folders' availability, the trash plans, and the appliers of the backend's messages.
class Store : public StoreState
{
    Q_OBJECT

public:
    explicit Store(StoreSetup setup = {}, QObject *parent = nullptr);
    ~Store() override;

    bool annotationsPending() const { return m_schedules.annotationsPending(); }
    void setAnnotationsPending(bool pending) { m_schedules.setAnnotationsPending(pending); }
    bool suggestionsNeedRefresh() const { return m_schedules.suggestionsNeedRefresh(); }
    void setSuggestionsNeedRefresh(bool needed) { m_schedules.setSuggestionsNeedRefresh(needed); }
    bool suggestionsRefreshOnIdle() const { return m_schedules.suggestionsRefreshOnIdle(); }
    void setSuggestionsRefreshOnIdle(bool onIdle) { m_schedules.setSuggestionsRefreshOnIdle(onIdle); }
    bool annotationFlushScheduled() const { return m_schedules.annotationFlushScheduled(); }
    bool suggestionsRefreshScheduled() const { return m_schedules.suggestionsRefreshScheduled(); }
    const QList<QStringList> &deferredActions() const { return m_commands.waiting(); }
    bool runningFileSync() const { return m_commands.runningFileSync(); }
    const std::optional<QString> &yieldRequestPath() const { return m_yield.path(); }
    bool startupCheckPending() const { return m_automaticSync.startupCheckPending(); }
    bool started() const { return m_started; }
    bool automaticSyncPaused() const { return m_automaticSync.paused(); }
    const QSet<AutomaticSyncReason> &pendingFileSync() const { return m_automaticSync.pending(); }
    SyncPreferences &syncPreferences() const { return *m_setup.syncPreferences; }

    // The running backend process, or null when the store is idle.
    BackendProcess *process() const { return m_commands.process(); }
    // The name of the command the running process carries out; empty while none runs.
    const QString &runningCommand() const { return m_commands.runningCommand(); }
    // Stops the running backend process (the stop control). Only this kind of stop is reported as
    // a stop; a process ended by any other signal counts as a crash.
    void terminateProcess() { m_commands.terminateProcess(); }

    // Starts the command at once, or holds, drops, merges or queues it by the queue rules.
    void run(const QStringList &command, bool fromQueue = false) { m_commands.run(command, fromQueue); }
    // Starts the next waiting work when the store is idle.
    void runDeferred() { m_commands.runDeferred(); }
    void pauseAutomaticSync(bool paused) { m_automaticSync.pause(paused); }
    void requestFileSync(AutomaticSyncReason reason) { m_automaticSync.request(reason); }

    // Commands whose list or structured value travels in a selection file: [name] + before + ["@" + path].
    // False when the file could not be written: the error is shown and nothing runs.
    bool runSelection(const QString &name, const QByteArray &selectionJson, const QStringList &before = {})
    {
        return m_selections.run(name, selectionJson, before);
    }
    // "@" + the path of a new selection file holding `json`, for a value too long for an argument (a
    // command line's argument holds at most 128 KiB); none when the file could not be written: the
    // error is shown then.
    std::optional<QString> selectionArgument(const QByteArray &json) { return m_selections.argument(json); }
    bool runIDs(const QString &name, const QStringList &ids, const QStringList &before = {})
    {
        return m_selections.runIDs(name, ids, before);
    }
    // "storage-trash" for the entries of `report` with these ids that are not protected, in report
    // order; their paths are remembered under the report's token, and of the paths the backend then
    // names only those may go to the Trash. False when nothing was sent.
    bool cleanUpStorage(const StorageInfo &report, const QStringList &ids)
    {
        return m_selections.cleanUpStorage(report, ids);
    }
    // The photo command form: [name, "@" + path] + after.
    void photoCommand(const QString &name, const QStringList &ids, const QStringList &after = {})
    {
        m_selections.photoCommand(name, ids, after);
    }

    // Commands that first ask the user through a panel.
    void add() { m_panels.add(); }
    void backup() { m_panels.backup(); }
    void locate(const Photo &photo) { m_panels.locate(photo); }
    void folder(const QString &title, const QString &prompt, const QString &message,
                const std::function<void(const QString &folder)> &action)
    {
        m_panels.folder(title, prompt, message, action);
    }
    // The name of a manual catalog backup made at `time`.
    static QString backupName(const QDateTime &time) { return PanelCommands::backupName(time); }

    // Starts the synchronisation coordinator and loads the catalog; once.
    void startup();
    void requestFileSyncYield() { m_commands.requestFileSyncYield(); }
    void finishFileSyncYield() { m_commands.finishFileSyncYield(); }
    // The status line as commands run and end: a result stays readable while what follows waits.
    StatusHold &statusHold() { return m_statusHold; }
    // Whether the running command has answered with a reading of file metadata, so that a catalog it
    // sends after it needs no new reading of a file it changed.
    bool runningCommandReadMetadata() const { return m_runningCommandReadMetadata; }
    void setRunningCommandReadMetadata(bool read) { m_runningCommandReadMetadata = read; }
    void scheduleAnnotations() { m_schedules.scheduleAnnotations(); }
    void scheduleSuggestions() { m_schedules.scheduleSuggestions(); }
    void finishPersonReview() { m_schedules.finishPersonReview(); }

    // Applies one message key handed over by the reader (also usable directly).
    void applyMessage(const BackendMessage &message, const CommandContext &command);
    // Publishes a catalog from the backend with the index its reader built, the folders'
    // availability laid over it.
    void acceptCatalog(Catalog catalog, CatalogIndex index);
    // What a catalog does besides replacing the one on show, for an answer that keeps it.
    void acceptUnchangedCatalog();

    // Moves the photo files of a trash plan; until the file operations provide it, the plan waits
    // in pendingTrashPlan(), and the handler set later receives it.
    void recyclePhotos(const PhotoTrashPlan &plan) { m_photoTrash.recycle(plan); }
    void setPhotoTrashHandler(std::function<void(const PhotoTrashPlan &)> handler)
    {
        m_photoTrash.setHandler(std::move(handler));
    }
    const std::optional<PhotoTrashPlan> &pendingTrashPlan() const { return m_photoTrash.pending(); }

    // Lays an availability report over the catalog's folders.
    void applyRootAvailability(const QHash<QString, bool> &online) { m_availability.apply(online); }
    // Checks the folders' availability again in the background (every folder when no volume).
    void refreshRootAvailability(const std::optional<QString> &volume = std::nullopt)
    {
        m_availability.refresh(volume);
    }
    const QSet<QString> &offlineVolumes() const { return m_availability.folders().offlineVolumes(); }
    const QHash<QString, QUuid> &availabilityChecks() const
    {
        return m_availability.folders().availabilityChecks();
    }
    const QHash<QString, RootAvailabilityResult> &verifiedAvailability() const
    {
        return m_availability.folders().verifiedAvailability();
    }
    // The volume was unmounted: its folders go offline at once and stay so until it is mounted again.
    void volumeUnmounted(const QString &volume) { m_availability.volumeUnmounted(volume); }
    // A volume was mounted: re-checks its folders and answers whether the catalog has a folder on it
    // (with no folders yet: whether a backend process runs, such as the first "list").
    bool knownVolume(const QString &volume) { return m_availability.knownVolume(volume); }
    // A photo file could not be found or loaded: takes its folder offline when the folder is gone, else
    // asks for an automatic synchronisation.
    void checkUnavailablePhoto(const Photo &photo) { m_availability.checkUnavailablePhoto(photo); }
    static bool belongs(const QString &folderPath, const QString &volumePath)
    {
        return FolderAvailability::belongs(folderPath, volumePath);
    }
    // Created on first use, wired to this store; started by startup().
    SyncCoordinator &syncCoordinator() { return m_automaticSync.coordinator(); }
    bool hasSyncCoordinator() const { return m_automaticSync.hasCoordinator(); }

protected:
    void photoListReplaced() override { m_schedules.scheduleMemoryRelease(); }

private:
    StoreSetup m_setup;
    bool m_started = false;
    bool m_runningCommandReadMetadata = false;
    StoreSchedules m_schedules;
    StatusHold m_statusHold;
    FileSyncYield m_yield;
    CatalogAvailability m_availability;
    // After the availability: the coordinator it holds goes first, as nothing may reach a part gone.
    AutomaticFileSync m_automaticSync;
    StoreCommandQueue m_commands;
    SelectionCommands m_selections;
    PanelCommands m_panels;
    PhotoTrashHandoff m_photoTrash;
};
