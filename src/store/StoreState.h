#pragma once

#include "model/Catalog.h"
#include "model/CatalogIndex.h"
#include "model/DuplicateReport.h"
#include "model/FileMetadata.h"
#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What the store publishes: the catalog as the backend last sent it with its lookup tables, and every
// flag, text and answer the interface shows of the backend's work. Main thread only. Every property
// has a getter and its own change signal (`busy()` / `busyChanged()`), emitted after the new value is
// stored and only when it differs; `dataChanged()` is emitted on every assignment of the catalog, and
// the backend's answer records (`metadata`, `storageInfo`, …) announce every new answer.
class StoreState : public QObject
{
    Q_OBJECT

public:
    explicit StoreState(QObject *parent = nullptr);
    ~StoreState() override;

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
    void insertPendingDecision(const QString &key);
    void removePendingDecision(const QString &key);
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

    // The backend's name for the catalog on show, while it is one the backend sent whole (a merged
    // change leaves none); a synchronisation gives it back. Plain, with no signal.
    const QString &catalogState() const { return m_catalogState; }
    void setCatalogState(const QString &state) { m_catalogState = state; }

    // The photos a context menu acts on; plain, with no signal.
    const QStringList &menuPhotoIDs() const { return m_menuPhotoIDs; }
    void setMenuPhotoIDs(const QStringList &ids) { m_menuPhotoIDs = ids; }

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

protected:
    // A catalog with a photo list of its own replaced the previous one (not a merge into the one on
    // show, which shares its list): the replaced catalog's memory is free from now on.
    virtual void photoListReplaced() {}

private:
    template <typename T> void replaceAndAnnounce(T &field, T value, void (StoreState::*changed)());

    Catalog m_data = Catalog::empty();
    QString m_catalogState;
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
    bool m_copyingPhotos = false;
    bool m_refreshingSuggestions = false;
    QStringList m_menuPhotoIDs;
};
