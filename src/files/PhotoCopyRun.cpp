#include "files/PhotoCopyRun.h"

#include "files/MonotonicClock.h"

QString PhotoCopyRun::Summary::status() const
{
    QString text = QStringLiteral("Скопировано: %1; пропущено: %2; ошибок: %3.")
                       .arg(copied)
                       .arg(skipped)
                       .arg(errors.size());
    if (cancelled)
        text += QStringLiteral(" Копирование остановлено.");
    return text;
}

PhotoCopyRun::Summary PhotoCopyRun::run(const QList<Photo> &photos, const QString &folder,
                                        CopyCancellation &progress, const Hooks &hooks)
{
    const auto uptime = hooks.uptime ? hooks.uptime : monotonicSeconds;
    Summary summary;
    const auto account = [&](const Photo &photo, const PhotoCopy::Outcome &outcome) {
        if (outcome.result == PhotoCopy::Result::copied)
            ++summary.copied;
        else if (outcome.result == PhotoCopy::Result::skipped)
            ++summary.skipped;
        else if (outcome.error && !progress.isCancelled())
            summary.errors.append(photo.rel + QStringLiteral(": ") + outcome.error->description);
    };

    struct Pending
    {
        const Photo *photo;
        PhotoCopy::Staged staged;
    };
    std::vector<Pending> batch;
    qint64 stagedBytes = 0;
    const auto placeBatch = [&] {
        if (batch.empty())
            return;
        const int synced = PhotoCopy::syncFileSystem(folder);
        QList<const Photo *> placed;
        for (Pending &pending : batch) {
            const PhotoCopy::Outcome outcome =
                synced ? PhotoCopy::Outcome{std::nullopt, FileOperationError::system(synced)}
                       : PhotoCopy::place(pending.staged, progress, hooks.resolveConflict);
            if (outcome.result == PhotoCopy::Result::copied)
                placed.append(pending.photo);
            else
                account(*pending.photo, outcome);
        }
        // The names must be on the disk as well before the copies count.
        const int named = placed.isEmpty() ? 0 : PhotoCopy::syncFolder(folder);
        for (const Photo *photo : placed)
            account(*photo, named ? PhotoCopy::Outcome{std::nullopt, FileOperationError::system(named)}
                                  : PhotoCopy::Outcome{PhotoCopy::Result::copied, std::nullopt});
        batch.clear();
        stagedBytes = 0;
    };

    double lastReport = 0;
    const qsizetype count = photos.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (progress.isCancelled())
            break;
        const Photo &photo = photos.at(i);
        const auto update = [&](double fraction) {
            const double now = uptime();
            if (now - lastReport <= progressInterval)
                return;
            lastReport = now;
            if (hooks.progress)
                hooks.progress(QStringLiteral("Копирую: %1 из %2").arg(i + 1).arg(count),
                               (double(i) + fraction) / double(count));
        };
        PhotoCopy::Staging staging = PhotoCopy::stage(photo.path, folder, PhotoCopy::Conflict::ask, progress,
                                                      hooks.resolveConflict, update);
        if (!staging.staged) {
            account(photo, staging.outcome);
            continue;
        }
        stagedBytes += staging.staged->size();
        batch.push_back(Pending{&photo, std::move(*staging.staged)});
        if (stagedBytes >= batchBytes || qsizetype(batch.size()) >= batchFiles)
            placeBatch();
    }
    placeBatch();
    summary.cancelled = progress.isCancelled();
    return summary;
}
