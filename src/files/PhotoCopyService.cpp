/*
 * Copies photos out on a worker thread while the main thread alone touches the store and the
 * dialogs. The worker sends progress, questions and its summary back as queued calls, and waits
 * only for the answer to a question. A joinable worker is what counts as running, from the start
 * of a copy until its summary is handled on the main thread, where the store's flags are lowered
 * again.
 */
#include "files/PhotoCopyService.h"

#include "files/LogCategories.h"
#include "platform/MountWatcher.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QMetaObject>

PhotoCopyService::PhotoCopyService(Store &store, Dialogs dialogs, PhotoCopyRun::Hooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_dialogs(std::move(dialogs)), m_hooks(std::move(hooks)),
      m_leftovers(store.syncPreferences().defaults())
{
    connect(MountWatcher::system(), &MountWatcher::volumeMounted, this, &PhotoCopyService::sweepLeftovers);
    sweepLeftovers();
}

void PhotoCopyService::sweepLeftovers()
{
    const QStringList folders = m_leftovers.folders();
    // A sweep asked for during a copy is skipped, not queued: the end of the copy sweeps again,
    // which also covers a drive mounted meanwhile.
    if (folders.isEmpty() || running())
        return;
    m_sweeps.run(
        *QThreadPool::globalInstance(), [folders] { return LeftoverCopyFolders::sweepNow(folders); },
        [this](const QStringList &clean) {
            // Only the folders the sweep answers are forgotten; the others stay remembered for the
            // next sweep.
            m_leftovers.forget(clean);
            Q_EMIT leftoversSwept();
        });
}

PhotoCopyService::~PhotoCopyService()
{
    {
        // Set under the mutex, so a worker about to wait in askOnMainThread() cannot miss it. The
        // main thread is about to block in the join and can no longer answer a queued question, so
        // without this flag both would wait forever.
        const std::lock_guard lock(m_questionMutex);
        m_closing = true;
    }
    m_answered.notify_all();
    if (m_progress)
        m_progress->cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void PhotoCopyService::copyPhotos(const QList<Photo> &photos)
{
    if (m_store.busy() || m_store.recycling() || photos.isEmpty() || running())
        return;
    const std::optional<QString> folder =
        m_dialogs.chooseFolder
            ? m_dialogs.chooseFolder(QStringLiteral("Куда скопировать оригиналы фотографий?"),
                                     QStringLiteral("Вставить"))
            : std::nullopt;
    if (!folder || folder->isEmpty())
        return;
    qCDebug(filesLog) << "copying" << photos.size() << "originals out";
    // Remembered before the first file is written, so a copy that a crash cuts short still has its
    // folder swept later.
    m_leftovers.remember(*folder);
    // A fresh object for each copy, shared with the worker: an earlier cancellation does not carry
    // over.
    m_progress = std::make_shared<CopyCancellation>();
    m_store.setCopyingPhotos(true);
    m_store.setRecycling(true);
    m_store.setBusy(true);
    m_store.setProgressFraction(0.0);
    m_store.setStatus(QStringLiteral("Копирую оригиналы…"));

    PhotoCopyRun::Hooks hooks = m_hooks;
    // The service outlives its worker (the destructor joins it); calls still queued when it goes are
    // dropped with it.
    hooks.progress = [this](const QString &status, double fraction) {
        QMetaObject::invokeMethod(
            this,
            [this, status, fraction] {
                m_store.setProgressFraction(fraction);
                m_store.setStatus(status);
            },
            Qt::QueuedConnection);
    };
    if (!hooks.resolveConflict)
        hooks.resolveConflict = [this](const QString &existing) { return askOnMainThread(existing); };
    // Each photo's file is read from its added folder as the catalog on show records it.
    PhotoCopyRun::AddedFolders addedFolders = m_store.index().roots;
    // The worker gets its own copies of the list, the folder and the added folders, so a catalog
    // that changes meanwhile does not alter the copy in hand.
    m_worker = std::thread([this, hooks, photos, folder = *folder, progress = m_progress, addedFolders] {
        const PhotoCopyRun::Summary summary =
            PhotoCopyRun::run(photos, folder, *progress, hooks, addedFolders);
        // Queued after the run has returned, so progress calls queued before it are delivered
        // first and cannot overwrite the summary.
        QMetaObject::invokeMethod(
            this, [this, summary] { end(summary); }, Qt::QueuedConnection);
    });
}

void PhotoCopyService::cancel()
{
    if (m_progress)
        m_progress->cancel();
}

// On the worker: asks on the main thread and waits for the answer; a cancelled copy or a service
// going away answers "stop".
PhotoCopy::Conflict PhotoCopyService::askOnMainThread(const QString &existing)
{
    if (m_progress->isCancelled())
        return PhotoCopy::Conflict::stop;
    std::unique_lock lock(m_questionMutex);
    // Without the reset the wait below would return at once with the answer to the previous name.
    m_answer.reset();
    const QString name = existing.mid(existing.lastIndexOf(QLatin1Char('/')) + 1);
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            // Looked at again here, because the copy may be cancelled while the question is still
            // queued.
            const PhotoCopy::Conflict answer = m_progress->isCancelled() || !m_dialogs.askConflict
                                                   ? PhotoCopy::Conflict::stop
                                                   : m_dialogs.askConflict(name);
            {
                const std::lock_guard answered(m_questionMutex);
                m_answer = answer;
            }
            m_answered.notify_all();
        },
        Qt::QueuedConnection);
    // Waiting releases the mutex, which lets the main thread store its answer.
    m_answered.wait(lock, [this] { return m_answer.has_value() || m_closing; });
    return m_answer.value_or(PhotoCopy::Conflict::stop);
}

void PhotoCopyService::end(const PhotoCopyRun::Summary &summary)
{
    // The worker has nothing left to do after queuing this call, so the join is short. Until it is
    // done running() stays true and the sweep below would do nothing.
    m_worker.join();
    qCDebug(filesLog).noquote() << "copy out ended:" << summary.copied << "copied," << summary.skipped
                                << "skipped," << summary.failed << "failed"
                                << (summary.cancelled ? "(stopped)" : "")
                                << summary.errors.join(QStringLiteral("; "));
    m_progress.reset();
    // The flags come down before clearUndo and the deferred commands, since they keep backend
    // commands from starting.
    m_store.setCopyingPhotos(false);
    m_store.setRecycling(false);
    m_store.setBusy(false);
    m_store.setProgressFraction(std::nullopt);
    // The undo history ends first: its start would put "Обработка…" over the summary, and it sends
    // no status of its own.
    if (summary.copied > 0)
        m_store.run({Command::clearUndo});
    // A result like a command's: what the store runs next waits while it is read.
    m_store.statusHold().show(summary.status(), StatusHold::Kind::result, false);
    if (!summary.errors.isEmpty())
        m_store.setError(summary.errors.join(QLatin1Char('\n')));
    m_store.runDeferred();
    sweepLeftovers();
    Q_EMIT finished();
}
