#pragma once

#include "files/PhotoCopy.h"
#include "model/IdMap.h"
#include "model/Photo.h"
#include "model/Root.h"

#include <QList>
#include <QStringList>
#include <functional>

// The copy of chosen photos' files into one folder, without the store: one single-file copy per
// photo in the given order, a question for every taken name, progress at most every 0.12 s over the
// whole copy, one line per failed photo ("rel: reason") in the photos' order. Copies are staged in
// batches; a thread of the run's own writes each batch out to the disk with one synchronisation of
// the file system and only then names its copies, while the next batch is being copied, so a photo
// counts as copied only once it is on the disk and the disk never waits for the copying. A
// cancellation stops before the next photo: the photo in hand reports nothing and leaves nothing
// behind, while the copies finished before it are still written out and named. A destination that
// has no room left ends the copy at once with one line for all the photos it did not take.
// Leftovers of earlier copies that a crash left in the folder are swept first.
class PhotoCopyRun
{
public:
    struct Hooks
    {
        // Called on the copying thread.
        std::function<void(const QString &status, double fraction)> progress = {};
        // Seconds of a monotonic clock; empty: the system's.
        std::function<double()> uptime = {};
        // Called on either of the run's threads, one question at a time.
        PhotoCopy::ResolveConflict resolveConflict = {};
        PhotoCopy::CopyFiles copyFiles = PhotoCopy::CopyFiles::unnamedWherePossible;
        // Called on the writing thread when a batch of copies is staged, before they are written out
        // and named: tests swap the destination folder there.
        std::function<void()> staged = {};
    };

    struct Summary
    {
        int copied = 0;
        int skipped = 0;
        // The photos not copied for a failure: each of the error lines but the one for a destination
        // without room, which stands for every photo that destination did not take.
        int failed = 0;
        QStringList errors = {};
        bool cancelled = false;

        // "Скопировано: 3; пропущено: 0; ошибок: 0." (the failed photos) and, when stopped,
        // " Копирование остановлено.".
        QString status() const;
    };

    static constexpr double progressInterval = 0.12;
    // A batch ends at whichever comes first. Each of its copies is held open until it is named, and
    // two batches may be in hand at once (one written out, one copied), so the files bound the
    // descriptors in use as the bytes bound the unwritten data.
    static constexpr qint64 batchBytes = qint64(256) << 20;
    static constexpr int batchFiles = 128;

    // The added folders by id: each photo's file is read from its folder opened from its added folder as
    // that was added; a photo whose folder is not named is read from its own folder.
    using AddedFolders = IdMap<Root>;

    static Summary run(const QList<Photo> &photos, const QString &folder, CopyCancellation &progress,
                       const Hooks &hooks, const AddedFolders &addedFolders = {});

    // The one line for a destination without room: how many of the photos were copied.
    static QString noRoomLeft(int copied, qsizetype total);
};
