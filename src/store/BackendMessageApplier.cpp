/*
 * Applies one decoded backend message to the store: it writes the message's data through the
 * store's setters and, for most messages, leaves a text on the status line. The variant's type
 * picks the overload, and status texts pass through showStatus, which tells the status hold
 * whether the command is a follow-up. Messages that change photos or faces also replace or clear
 * the backend's name for the catalog on show, so that name and data stay in step. File metadata on
 * show is dropped or read again when its photo changes or disappears. The work runs on the main
 * thread, except the move to the Trash, which a pool thread does before it reports back through
 * the event loop.
 */
#include "store/BackendMessageApplier.h"

#include "model/CanonicalText.h"
#include "model/DuplicateGroupsInCatalog.h"
#include "store/AutomaticFileSync.h"
#include "store/BackendCommand.h"
#include "store/BackendProtocol.h"
#include "store/CatalogChanges.h"
#include "store/LogCategories.h"
#include "store/SelectionCommands.h"
#include "store/StorageTrashGuard.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

void BackendMessageApplier::apply(const BackendMessage &message)
{
    // The applier is its own visitor, so a new alternative in BackendMessage without an overload
    // here does not compile.
    std::visit(*this, message);
}

const BackendCommand::Row &BackendMessageApplier::row() const
{
    // The command is a temporary, yet the reference outlives it: a command only points to its row
    // and does not own it.
    return BackendCommand(m_command.arguments).row();
}

void BackendMessageApplier::showStatus(const QString &text, StatusHold::Kind kind)
{
    m_store.statusHold().show(text, kind, BackendCommand(m_command.arguments).isFollowUp());
}

void BackendMessageApplier::invalidateImage(const QString &path)
{
    m_services.setup.invalidateImage(path);
}

void BackendMessageApplier::operator()(const AnnotationsPendingMessage &)
{
    m_store.setAnnotationsPending(true);
}

void BackendMessageApplier::operator()(const AnnotationsResultMessage &result)
{
    m_store.setAnnotationsMessage(result.text);
    // With errors present the backend's summary is not shown; the line points to the settings,
    // whose text was set just above in either case.
    showStatus(result.errors.isEmpty()
                   ? result.summary
                   : QStringLiteral("Переносимая копия сохранена не полностью. Подробности — в настройках."));
}

void BackendMessageApplier::operator()(const ProgressMessage &progress)
{
    showStatus(progress.text, StatusHold::Kind::progress);
    // A fraction needs both counts and a total above zero, which also keeps the division from
    // dividing by zero: 30 of 120 gives 0.25.
    if (progress.done && progress.total && *progress.total > 0) {
        const double fraction = *progress.done / *progress.total;
        // NaN is tested by name because std::min(NaN, 1.0) would return NaN. Negative values
        // become 0 and an overshoot such as 130 of 120 becomes 1.
        m_store.setProgressFraction(std::isnan(fraction) || fraction < 0 ? 0.0 : std::min(fraction, 1.0));
    } else if (!row().raises.testFlag(BackendCommand::Row::StoreFlag::countedProgress)) {
        // Without usable counts the fraction is cleared; a command with countedProgress skips this
        // and keeps the last value it showed.
        m_store.setProgressFraction(std::nullopt);
    }
}

void BackendMessageApplier::operator()(const RestoreCanCancelMessage &restore)
{
    m_store.setRestoreCanCancel(restore.value);
}

void BackendMessageApplier::operator()(const RootAvailabilityMessage &availability)
{
    m_store.applyRootAvailability(availability.online);
}

void BackendMessageApplier::operator()(const SyncYieldedMessage &)
{
    m_services.automaticSync.remember(AutomaticSyncReason::resumed);
    // The check's last word: it ended early for the user's command, which starts next.
    showStatus(QStringLiteral("Проверка файлов приостановлена для твоего действия."));
}

void BackendMessageApplier::operator()(const NeedsSuggestionsMessage &)
{
    m_store.setSuggestionsNeedRefresh(true);
}

void BackendMessageApplier::operator()(const FolderImportNoticeMessage &notice)
{
    m_store.setError(notice.text);
}

void BackendMessageApplier::operator()(const ErrorMessage &error)
{
    if (m_command.background) {
        showStatus(BackendCommand(m_command.arguments).backgroundFailurePrefix() + error.text);
    } else {
        m_store.setError(error.text);
        showStatus(QStringLiteral("Операция не завершена"));
    }
}

void BackendMessageApplier::operator()(const MetadataMessage &metadata)
{
    qCDebug(metadataLog).noquote() << "reading of photo" << metadata.metadata.photoID << "answered by"
                                   << m_command.arguments.value(0);
    m_store.setMetadata(metadata.metadata);
    // followChangedFile reads this flag: a catalog that the same command brings afterwards then
    // starts no second reading of the file.
    m_store.setRunningCommandReadMetadata(true);
    showStatus(QStringLiteral("Метаданные прочитаны из исходного файла"), StatusHold::Kind::reading);
}

void BackendMessageApplier::operator()(const MetadataPreviewUnavailableMessage &unavailable)
{
    const std::optional<FileMetadata> &shown = m_store.metadata();
    qCDebug(metadataLog).noquote() << "no reading of photo" << unavailable.photoID;
    // Only a reading of this very photo is cleared; if another photo's metadata is on show by now,
    // it stays. Ids are compared in canonical form, so two Unicode spellings of one id match.
    if (shown && CanonicalText::equal(shown->photoID, unavailable.photoID))
        m_store.setMetadata(std::nullopt);
    showStatus(QStringLiteral("Сведения об оригинале недоступны."), StatusHold::Kind::reading);
}

void BackendMessageApplier::operator()(const PhotoTrashReadyMessage &ready)
{
    m_store.recyclePhotos(ready.plan);
}

// Every failure, however many: the alert shows the first and counts the rest ("…и ещё N"), its
// details list them all, so a count taken from a shortened list would be wrong.
void BackendMessageApplier::operator()(const BatchResultMessage &result)
{
    QStringList lines;
    lines.reserve(result.errors.size());
    // Each entry becomes one line, "name: error". An entry whose photo is absent or not in the
    // index keeps the general name, and one without an error text gets a general word, so no
    // failure drops out of the list.
    for (const BackendErrorEntry &entry : result.errors) {
        QString name = QStringLiteral("Фотография");
        const auto photoID = entry.constFind(AnswerKey::photo);
        if (photoID != entry.cend()) {
            if (const Photo *photo = m_store.index().photos.find(*photoID))
                name = photo->rel;
        }
        lines.append(name + QStringLiteral(": ") + entry.value(AnswerKey::error, QStringLiteral("Ошибка")));
    }
    m_store.setError(lines.join(QLatin1Char('\n')));
}

void BackendMessageApplier::operator()(const DecisionMessage &decision)
{
    const DecisionUpdate &update = decision.update;
    // The decision is worked into the data now on show, so no whole catalog has to be sent for it.
    m_store.setData(CatalogChanges::withDecision(m_store.data(), update));
    // The data no longer match the contents the backend had named. With an empty state
    // BackendLaunch leaves the state argument out, so the next synchronisation cannot answer
    // "unchanged" for a catalog that differs from the one on show.
    m_store.setCatalogState({});
    showStatus(update.message);
    // A decision without a saved face leaves the earlier id in place.
    if (update.savedFaceID)
        m_store.setSavedManualFaceID(update.savedFaceID);
    m_store.setSuggestionsNeedRefresh(true);
}

void BackendMessageApplier::operator()(const DuplicateReportMessage &report)
{
    m_store.setDuplicateReport(report.report);
    showStatus(DuplicateGroupsInCatalog::statusText(report.report, m_store.index().photos));
}

void BackendMessageApplier::operator()(const StorageInfoMessage &info)
{
    m_store.setStorageInfo(info.info);
    showStatus(info.info.message.isEmpty() ? QStringLiteral("Размер базы и резервных копий обновлён")
                                           : info.info.message);
}

void BackendMessageApplier::operator()(const UndoTitleMessage &undo)
{
    m_store.setUndoTitle(undo.title);
}

void BackendMessageApplier::operator()(const BackupPolicyMessage &policy)
{
    m_store.setBackupPolicy(policy.policy);
    showStatus(policy.policy.enabled ? QStringLiteral("Автоматическая резервная копия базы включена.")
                                     : QStringLiteral("Автоматическая резервная копия базы выключена."));
}

void BackendMessageApplier::operator()(const StorageTrashReadyMessage &ready)
{
    QStringList rootPaths;
    for (const Root &root : m_store.data().roots)
        rootPaths.append(root.path);
    // The working catalog is never a copy to clean up, whatever a listing says.
    if (const QString catalog = m_store.data().catalog; !catalog.isEmpty()) {
        const QDir folder(catalog);
        // SQLite keeps changes in the -wal file until they are checkpointed, and what it needs for
        // a rollback in -journal, so both are guarded like the database itself.
        rootPaths += {catalog, folder.filePath(QStringLiteral("catalog.sqlite")),
                      folder.filePath(QStringLiteral("catalog.sqlite-wal")),
                      folder.filePath(QStringLiteral("catalog.sqlite-journal"))};
    }
    // The token is the first argument of the clean-up this answers.
    const QString token = row().cleanupToken ? m_command.arguments.value(1) : QString();
    // Built on the main thread, because the roots, the catalog path and the user's selections are
    // read from the store's side; the worker gets a finished copy. A command whose row has no
    // cleanupToken passes an empty token.
    const StorageTrashGuard guard(QDir::homePath(), rootPaths,
                                  m_services.selections.takeStorageCleanup(token));
    QPointer<Store> store(&m_store);
    // Everything is captured by value, since this applier may be gone before the worker runs. The
    // worker passes the store pointer on without using it.
    QThreadPool::globalInstance()->start([store, guard, paths = ready.paths,
                                          move = m_services.setup.moveToTrash] {
        // One answer can hold both kinds of path: the refused ones are reported, while the allowed
        // ones are still moved.
        const StorageTrashGuard::Split split = guard.split(paths);
        QStringList problems;
        if (!split.refused.isEmpty()) {
            problems.append(QStringLiteral("Не перемещены в Корзину, потому что это не выбранные копии:\n") +
                            split.refused.join(QLatin1Char('\n')));
        }
        if (!split.allowed.isEmpty()) {
            // An empty text means the move succeeded; any other text is the failure to show.
            const QString failure = move(split.allowed);
            if (!failure.isEmpty())
                problems.append(failure);
        }
        // The store is tested and used on the application's thread, and only there; it may have
        // been destroyed while the files were moving.
        QMetaObject::invokeMethod(
            qApp,
            [store, problems] {
                if (!store)
                    return;
                if (!problems.isEmpty())
                    store->setError(problems.join(QLatin1Char('\n')));
                // Asked for after failures too, since some of the entries may have been moved and
                // the sizes on show would be out of date.
                store->run({Command::storageInfo});
            },
            Qt::QueuedConnection);
    });
}

void BackendMessageApplier::operator()(const PhotoUpdateMessage &message)
{
    const PhotoUpdate &update = message.update;
    // The pictures are invalidated before the new data go in, so that drawing from those data does
    // not meet an old picture in the cache.
    for (const Photo &photo : update.photos) {
        invalidateImage(photo.path);
        if (!photo.thumb.isEmpty())
            invalidateImage(photo.thumb);
    }
    m_store.setData(CatalogChanges::withPhotoUpdate(m_store.data(), update));
    // As after a decision, the patched data no longer are the contents the backend named.
    m_store.setCatalogState({});
    showStatus(update.message);
    if (!m_store.metadata())
        return;
    const QString photoID = m_store.metadata()->photoID;
    const auto isShownPhoto = [&](const QString &id) { return CanonicalText::equal(id, photoID); };
    // Removal is tested first: a photo listed as both removed and updated loses its reading and is
    // not read again.
    if (std::any_of(update.removedPhotos.cbegin(), update.removedPhotos.cend(), isShownPhoto)) {
        qCDebug(metadataLog).noquote() << "reading of photo" << photoID << "dropped: the photo was removed";
        m_store.setMetadata(std::nullopt);
        return;
    }
    const bool updated = std::any_of(update.photos.cbegin(), update.photos.cend(),
                                     [&](const Photo &photo) { return isShownPhoto(photo.id); });
    if (updated) {
        qCDebug(metadataLog).noquote() << "photo" << photoID << "updated: its file is read again";
        // Unlike in followChangedFile, the old reading is not cleared here before the new one is
        // requested.
        m_store.run({Command::metadata, photoID});
    }
}

void BackendMessageApplier::operator()(const CatalogMessage &message)
{
    for (const QString &path : message.changedImagePaths)
        invalidateImage(path);
    // Must come before acceptCatalog: it looks the photo up in the index on show, and
    // followChangedFile needs that earlier record to compare with the new one.
    const std::optional<Photo> readFile = shownReadingsPhoto();
    m_store.acceptCatalog(message.catalog, message.index);
    m_store.setCatalogState(message.state);
    qCDebug(storeLog).noquote() << "catalog of" << m_command.arguments.value(0)
                                << "swapped in:" << message.catalog.photos.size() << "photos,"
                                << message.changedImagePaths.size() << "pictures to draw again";
    // Comes after acceptCatalog because the counts in the default text are taken from the store's
    // data.
    showCatalogStatus(message.catalog.message);
    followChangedFile(readFile);
}

std::optional<Photo> BackendMessageApplier::shownReadingsPhoto() const
{
    if (!m_store.metadata())
        return std::nullopt;
    const Photo *photo = m_store.index().photos.find(m_store.metadata()->photoID);
    // Returned as a copy, since the pointer leads into the index that the caller is about to
    // replace.
    return photo ? std::optional(*photo) : std::nullopt;
}

void BackendMessageApplier::followChangedFile(const std::optional<Photo> &before)
{
    // Nothing to follow when no reading was on show, its photo was not in the previous catalog, or
    // the reading now on show belongs to another photo.
    if (!before || !m_store.metadata() || !CanonicalText::equal(m_store.metadata()->photoID, before->id))
        return;
    const Photo *now = m_store.index().photos.find(before->id);
    if (!now) {
        qCDebug(metadataLog).noquote()
            << "reading of photo" << before->id << "dropped: the photo left the catalog";
        m_store.setMetadata(std::nullopt);
        return;
    }
    // Either difference is enough: a file with the same stamp under a new path counts as changed,
    // and so does a new stamp under the old path.
    const bool fileChanged = now->stamp != before->stamp || now->path != before->path;
    // A background check is not asked to yield for it: the user's next look at the photo reads it.
    if (!fileChanged || m_store.runningCommandReadMetadata() || m_command.background)
        return;
    // What was read is of the file as it was: nothing is shown of it while the file is read again.
    qCDebug(metadataLog).noquote() << "file of photo" << before->id << "changed: it is read again";
    m_store.setMetadata(std::nullopt);
    m_store.run({Command::metadata, before->id});
}

void BackendMessageApplier::operator()(const CatalogUnchangedMessage &message)
{
    m_store.acceptUnchangedCatalog();
    qCDebug(storeLog).noquote() << "catalog of" << m_command.arguments.value(0)
                                << "unchanged: the one on show stays";
    showCatalogStatus(message.message);
}

void BackendMessageApplier::showCatalogStatus(const QString &text)
{
    const BackendCommand command(m_command.arguments);
    // An empty text from such a command would otherwise be replaced by the counts, wiping out what
    // the command itself had reported.
    if (command.row().quietCatalogAnswer && text.isEmpty())
        return;
    // A check of the store's own that found nothing leaves the line as the user last saw it.
    if (m_command.background && text.isEmpty() &&
        (!command.raises(BackendCommand::Row::StoreFlag::fileSync) || command.isFollowUp()))
        return;
    // Reached without a text by foreground commands and by a background synchronisation that is
    // not a follow-up. With 1200 photos and 3400 faces the line starts "Фотографий: 1200 · Лиц:
    // 3400".
    showStatus(!text.isEmpty() ? text
                               : QStringLiteral("Фотографий: %1 · Лиц: %2 · База на этом компьютере")
                                     .arg(m_store.data().photos.size())
                                     .arg(m_store.data().faces.size()));
}
