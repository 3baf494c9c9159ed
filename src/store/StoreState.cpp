#include "store/StoreState.h"

#include <QThreadPool>
#include <memory>
#include <utility>

namespace {

template <typename T> bool assignIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

StoreState::StoreState(QObject *parent) : QObject(parent) {}

StoreState::~StoreState() = default;

void StoreState::setData(Catalog catalog)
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
        photoListReplaced();
    // Freeing a whole catalog and its tables takes longer than anything else here; it happens on a
    // pool thread, the implicitly shared lists being safe to release there.
    // The pool thread takes the contents out, so whichever copy of the handle goes last, the freeing
    // itself happens there.
    // Started after the announcement: the views drop their lists of the replaced catalog while they
    // react to it, so the last reference, and the freeing, is the pool thread's.
    auto replaced =
        std::make_shared<std::pair<Catalog, CatalogIndex>>(std::move(previous), std::move(previousIndex));
    Q_EMIT dataChanged();
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)] {
        const std::pair<Catalog, CatalogIndex> contents = std::move(*replaced);
    });
}

#define KESTRELA_STORE_SETTER(Setter, Type, field, signal)                                                   \
    void StoreState::Setter(Type value)                                                                      \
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
template <typename T> void StoreState::replaceAndAnnounce(T &field, T value, void (StoreState::*changed)())
{
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void StoreState::setStorageInfo(std::optional<StorageInfo> info)
{
    replaceAndAnnounce(m_storageInfo, std::move(info), &StoreState::storageInfoChanged);
}

void StoreState::setBackupPolicy(std::optional<StoragePolicy> policy)
{
    replaceAndAnnounce(m_backupPolicy, std::move(policy), &StoreState::backupPolicyChanged);
}

void StoreState::setDuplicateReport(std::optional<DuplicateReport> report)
{
    replaceAndAnnounce(m_duplicateReport, std::move(report), &StoreState::duplicateReportChanged);
}

void StoreState::setMetadata(std::optional<FileMetadata> metadata)
{
    replaceAndAnnounce(m_metadata, std::move(metadata), &StoreState::metadataChanged);
}

void StoreState::insertPendingDecision(const QString &key)
{
    if (m_pendingDecisionIDs.contains(key))
        return;
    m_pendingDecisionIDs.insert(key);
    Q_EMIT pendingDecisionIDsChanged();
}

void StoreState::removePendingDecision(const QString &key)
{
    if (m_pendingDecisionIDs.remove(key))
        Q_EMIT pendingDecisionIDsChanged();
}
