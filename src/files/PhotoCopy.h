#pragma once

#include "files/CopyCancellation.h"
#include "files/FileOperationError.h"

#include <QString>
#include <functional>
#include <optional>

// Copies one photo file into a folder so that the folder never holds a partial or inconsistent copy
// under the final name: the data goes into a hidden temporary file there (mode 0600), the source is
// checked not to have changed while it was read, mode, times, ownership and extended attributes are
// copied, the source is checked again, the data is synchronised, and only then does the copy take its
// name in one rename that never replaces a file unless the policy says so. Blocking; for a worker
// thread.
//
// The steps are open to a run of many files: `stage` leaves the copy in its temporary file, one
// `syncFileSystem` makes every staged copy of the folder's file system durable at once (a
// synchronisation per file would cost more than the copying itself), and `place` names each.
class PhotoCopy
{
public:
    // What to do when the name is taken.
    enum class Conflict
    {
        ask,
        skip,
        // Keep both: the first free "name (k).ext".
        rename,
        replace,
        stop,
    };
    enum class Result
    {
        copied,
        skipped,
    };
    struct Outcome
    {
        std::optional<Result> result = {};
        std::optional<FileOperationError> error = {};
    };

    using ResolveConflict = std::function<Conflict(const QString &existing)>;

    // A copy complete in its hidden temporary file but not yet known to be on the disk nor named.
    // The temporary file is removed with the last owner unless the copy was placed.
    class Staged
    {
    public:
        Staged(QString source, QString folder, QString temporary, Conflict policy, qint64 size);
        Staged(Staged &&other) noexcept;
        Staged &operator=(Staged &&other) noexcept;
        Staged(const Staged &) = delete;
        Staged &operator=(const Staged &) = delete;
        ~Staged();

        qint64 size() const { return m_size; }

    private:
        friend class PhotoCopy;
        void discard();

        QString m_source;
        QString m_folder;
        QString m_temporary;
        Conflict m_policy;
        qint64 m_size;
    };
    // Either a staged copy or the outcome that ended the copy before it (skipped, failed, cancelled).
    struct Staging
    {
        std::optional<Staged> staged = {};
        Outcome outcome = {};
    };

    // The whole copy of one file, durable before it is named.
    static Outcome copy(const QString &source, const QString &folder, Conflict conflict,
                        CopyCancellation &progress, const ResolveConflict &resolveConflict,
                        const std::function<void(double fraction)> &update);

    static Staging stage(const QString &source, const QString &folder, Conflict conflict,
                         CopyCancellation &progress, const ResolveConflict &resolveConflict,
                         const std::function<void(double fraction)> &update);
    // Writes out everything waiting for the file system that holds `folder`; 0 or the error number.
    static int syncFileSystem(const QString &folder);
    // Gives a staged copy, whose data is on the disk, its name, even after a cancellation (the copy
    // was complete before it); asks again if the name was taken meanwhile.
    static Outcome place(Staged &staged, CopyCancellation &progress, const ResolveConflict &resolveConflict);
    // Makes the names given in `folder` durable; 0 or the error number.
    static int syncFolder(const QString &folder);

    // The keep-both name for k: "IMG_0001 (1).JPG", "README (2)".
    static QString keepBothName(const QString &fileName, int k);
    // The error a cancelled copy ends with.
    static FileOperationError cancelled();
    static QString replacingTheSource();
    static QString changedWhileCopying();
    static QString changedWhileCopyingMetadata();
};
