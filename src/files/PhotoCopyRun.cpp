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
        const PhotoCopy::Outcome outcome = PhotoCopy::copy(photo.path, folder, PhotoCopy::Conflict::ask,
                                                           progress, hooks.resolveConflict, update);
        if (outcome.result == PhotoCopy::Result::copied)
            ++summary.copied;
        else if (outcome.result == PhotoCopy::Result::skipped)
            ++summary.skipped;
        else if (outcome.error && !progress.isCancelled())
            summary.errors.append(photo.rel + QStringLiteral(": ") + outcome.error->description);
    }
    summary.cancelled = progress.isCancelled();
    return summary;
}
