#include "files/PhotoCopyRun.h"

#include "files/CopyLeftovers.h"
#include "files/MonotonicClock.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool noRoom(const FileOperationError &error)
{
    return error.kind == FileOperationError::Kind::system && (error.code == ENOSPC || error.code == EDQUOT);
}

// What became of each photo, by its place in the list, so the lines keep the photos' order whichever
// thread settled them. Each photo is settled by one thread only.
class Ledger
{
public:
    Ledger(qsizetype count, const CopyCancellation &progress)
        : m_outcomes(std::size_t(count)), m_progress(progress)
    {
    }

    void settle(qsizetype index, PhotoCopy::Outcome outcome)
    {
        if (outcome.error && noRoom(*outcome.error))
            m_full = true;
        // A stopped copy reports nothing for the file in hand.
        if (outcome.error && m_progress.isCancelled())
            outcome.error.reset();
        m_outcomes[std::size_t(index)] = std::move(outcome);
    }
    bool full() const { return m_full; }

    PhotoCopyRun::Summary summary(const QList<Photo> &photos) const
    {
        PhotoCopyRun::Summary summary;
        for (std::size_t i = 0; i < m_outcomes.size(); ++i) {
            const PhotoCopy::Outcome &outcome = m_outcomes[i];
            if (outcome.result == PhotoCopy::Result::copied) {
                ++summary.copied;
            } else if (outcome.result == PhotoCopy::Result::skipped) {
                ++summary.skipped;
            } else if (outcome.error && !noRoom(*outcome.error)) {
                summary.errors.append(photos.at(qsizetype(i)).rel + QStringLiteral(": ") +
                                      outcome.error->description);
                ++summary.failed;
            } else if (m_full) {
                ++summary.failed;
            }
        }
        if (m_full)
            summary.errors.append(PhotoCopyRun::noRoomLeft(summary.copied, photos.size()));
        summary.cancelled = m_progress.isCancelled();
        return summary;
    }

private:
    std::vector<PhotoCopy::Outcome> m_outcomes;
    const CopyCancellation &m_progress;
    std::atomic<bool> m_full = false;
};

struct Pending
{
    qsizetype index;
    PhotoCopy::Staged staged;
};
using Batch = std::vector<Pending>;

// Writes out and names the batches handed over, on a thread of its own; at most one batch waits
// while another is written out.
class WriteBack
{
public:
    WriteBack(const CopyDestination &folder, CopyCancellation &progress,
              const PhotoCopy::ResolveConflict &resolveConflict, Ledger &ledger,
              const PhotoCopyRun::Hooks &hooks)
        : m_folder(folder), m_progress(progress), m_resolveConflict(resolveConflict), m_ledger(ledger),
          m_hooks(hooks), m_thread([this] { loop(); })
    {
    }
    WriteBack(const WriteBack &) = delete;
    WriteBack &operator=(const WriteBack &) = delete;
    // Settles what was handed over.
    ~WriteBack()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void handOver(Batch batch)
    {
        if (batch.empty())
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting; });
        m_waiting = std::move(batch);
        lock.unlock();
        m_changed.notify_all();
    }

    // Hands the batch over and waits until every copy handed over is named (or has failed); whether
    // any was handed over, so that naming them may have freed room.
    bool drain(Batch batch)
    {
        const bool any = !batch.empty();
        handOver(std::move(batch));
        std::unique_lock lock(m_mutex);
        const bool busy = m_waiting || m_settling;
        m_changed.wait(lock, [this] { return !m_waiting && !m_settling; });
        return any || busy;
    }

private:
    void loop()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_waiting || m_finished; });
            if (!m_waiting)
                return;
            Batch batch = std::move(*m_waiting);
            m_waiting.reset();
            m_settling = true;
            lock.unlock();
            m_changed.notify_all();
            settle(batch);
            batch.clear();
            lock.lock();
            m_settling = false;
            lock.unlock();
            m_changed.notify_all();
        }
    }

    void settle(Batch &batch)
    {
        if (m_hooks.staged)
            m_hooks.staged();
        if (const int error = PhotoCopy::syncFileSystem(m_folder)) {
            for (Pending &pending : batch)
                m_ledger.settle(pending.index, {std::nullopt, FileOperationError::system(error)});
            return;
        }
        std::vector<qsizetype> placed;
        for (Pending &pending : batch) {
            PhotoCopy::Outcome outcome = PhotoCopy::place(pending.staged, m_progress, m_resolveConflict);
            if (outcome.result == PhotoCopy::Result::copied) {
                placed.push_back(pending.index);
                continue;
            }
            const bool noRoomForName = outcome.error && noRoom(*outcome.error);
            m_ledger.settle(pending.index, std::move(outcome));
            // Without room for one name there is none for the next.
            if (noRoomForName)
                break;
        }
        // The names must be on the disk as well before the copies count.
        const int named = placed.empty() ? 0 : PhotoCopy::syncFolder(m_folder);
        for (const qsizetype index : placed)
            m_ledger.settle(index, named ? PhotoCopy::Outcome{std::nullopt, FileOperationError::system(named)}
                                         : PhotoCopy::Outcome{PhotoCopy::Result::copied, std::nullopt});
    }

    const CopyDestination &m_folder;
    CopyCancellation &m_progress;
    const PhotoCopy::ResolveConflict &m_resolveConflict;
    Ledger &m_ledger;
    const PhotoCopyRun::Hooks &m_hooks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Batch> m_waiting;
    bool m_settling = false;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace

QString PhotoCopyRun::Summary::status() const
{
    QString text =
        QStringLiteral("Скопировано: %1; пропущено: %2; ошибок: %3.").arg(copied).arg(skipped).arg(failed);
    if (cancelled)
        text += QStringLiteral(" Копирование остановлено.");
    return text;
}

QString PhotoCopyRun::noRoomLeft(int copied, qsizetype total)
{
    return QStringLiteral(
               "На диске назначения не осталось места, копирование остановлено. Скопировано: %1 из %2.")
        .arg(copied)
        .arg(total);
}

PhotoCopyRun::Summary PhotoCopyRun::run(const QList<Photo> &photos, const QString &folderPath,
                                        CopyCancellation &progress, const Hooks &hooks,
                                        const AddedFolders &addedFolders)
{
    CopyLeftovers::sweep(folderPath);
    // Opened once: the folder the user chose is where every copy goes, whatever its path leads to later.
    const CopyDestination folder = CopyDestination::open(folderPath);
    const auto uptime = hooks.uptime ? hooks.uptime : monotonicSeconds;
    // Both threads may find a name taken; the user answers one question at a time.
    std::mutex questions;
    const PhotoCopy::ResolveConflict resolveConflict =
        hooks.resolveConflict ? PhotoCopy::ResolveConflict([&](const QString &existing) {
            const std::lock_guard lock(questions);
            return hooks.resolveConflict(existing);
        })
                              : PhotoCopy::ResolveConflict();
    Ledger ledger(photos.size(), progress);
    {
        WriteBack writeBack(folder, progress, resolveConflict, ledger, hooks);
        Batch batch;
        qint64 stagedBytes = 0;
        double lastReport = 0;
        const qsizetype count = photos.size();
        for (qsizetype i = 0; i < count && !progress.isCancelled() && !ledger.full(); ++i) {
            const auto update = [&](double fraction) {
                const double now = uptime();
                if (now - lastReport <= progressInterval)
                    return;
                lastReport = now;
                if (hooks.progress)
                    hooks.progress(QStringLiteral("Копирую: %1 из %2").arg(i + 1).arg(count),
                                   (double(i) + fraction) / double(count));
            };
            const Photo &photo = photos.at(i);
            const Root *added = addedFolders.find(photo.root);
            const PhotoCopy::Source source = added ? PhotoCopy::Source::ofPhoto(photo.path, *added)
                                                   : PhotoCopy::Source::atPath(photo.path);
            PhotoCopy::Staging staging = PhotoCopy::stage(source, folder, PhotoCopy::Conflict::ask, progress,
                                                          resolveConflict, update, hooks.copyFiles);
            // Copies that replace files take room until they are named over them: a destination
            // nearly full gets fewer at a time, as a copy and a rename of each file would, before it
            // counts as full.
            if (!staging.staged && staging.outcome.error && noRoom(*staging.outcome.error) &&
                writeBack.drain(std::exchange(batch, {}))) {
                stagedBytes = 0;
                staging = PhotoCopy::stage(source, folder, staging.policy, progress, resolveConflict, update,
                                           hooks.copyFiles);
            }
            if (!staging.staged) {
                ledger.settle(i, std::move(staging.outcome));
                continue;
            }
            stagedBytes += staging.staged->size();
            batch.push_back(Pending{i, std::move(*staging.staged)});
            if (stagedBytes >= batchBytes || qsizetype(batch.size()) >= batchFiles) {
                writeBack.handOver(std::exchange(batch, {}));
                stagedBytes = 0;
            }
        }
        writeBack.handOver(std::move(batch));
    }
    return ledger.summary(photos);
}
