#pragma once

#include "files/PhotoCopy.h"
#include "model/Photo.h"

#include <QList>
#include <QStringList>
#include <functional>

// The copy of chosen photos' files into one folder, without threads or the store: one single-file copy
// per photo in the given order, a question for every taken name, progress at most every 0.12 s over
// the whole copy, one line per failed photo ("rel: reason"). Copies are staged in batches, each batch
// written out to the disk with one synchronisation of the file system and only then named, so a
// photo is counted as copied only once it is on the disk. A cancellation stops before the next photo:
// the photo in hand reports nothing and leaves nothing behind, while the copies finished before it
// are still written out and named, as if each had been placed at once.
class PhotoCopyRun
{
public:
    struct Hooks
    {
        std::function<void(const QString &status, double fraction)> progress = {};
        // Seconds of a monotonic clock; empty: the system's.
        std::function<double()> uptime = {};
        PhotoCopy::ResolveConflict resolveConflict = {};
    };

    struct Summary
    {
        int copied = 0;
        int skipped = 0;
        QStringList errors = {};
        bool cancelled = false;

        // "Скопировано: 3; пропущено: 0; ошибок: 0." and, when stopped, " Копирование остановлено.".
        QString status() const;
    };

    static constexpr double progressInterval = 0.12;
    // A batch ends at whichever comes first: bounded so that a long copy keeps little unwritten data
    // and few hidden temporary files at any time.
    static constexpr qint64 batchBytes = qint64(512) << 20;
    static constexpr int batchFiles = 500;

    static Summary run(const QList<Photo> &photos, const QString &folder, CopyCancellation &progress,
                       const Hooks &hooks);
};
