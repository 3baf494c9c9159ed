#pragma once

#include "files/CopyCancellation.h"
#include "files/CopyDestination.h"
#include "files/FileIdentity.h"
#include "files/FileOperationError.h"
#include "model/Root.h"
#include "platform/OpenDescriptor.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Copies one photo file into a folder so that the folder never holds a partial or inconsistent copy
// under the final name: the data goes into an unnamed file of the folder (mode 0600; a hidden
// ".kestrela-copy-" file where the file system has no unnamed files), the source is checked not to
// have changed while it was read, mode, times, ownership and extended attributes are copied, the
// source is checked again, the data is synchronised, and only then does the copy take its name in one
// step that never replaces a file unless the policy says so. A crash leaves nothing but, at worst, a
// hidden file that the next copy into the folder sweeps (`CopyLeftovers`). Blocking; for a worker
// thread.
//
// The steps are open to a run of many files: `stage` leaves the copy open and unnamed, one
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

    // The file to copy: its name inside its folder, held open, and its path as the user reads it.
    struct Source
    {
        QString path = {};
        std::shared_ptr<OpenDescriptor> folder = {};
        QByteArray name = {};
        // Why the folder could not be opened; the copy then fails with it.
        std::optional<FileOperationError> error = {};

        // The folder of `path` as it is now.
        static Source atPath(const QString &path);
        // A photo's file from its added folder as that was added (PhotoFolder).
        static Source ofPhoto(const QString &path, const Root &addedFolder);
    };

    // A copy complete but not yet known to be on the disk nor named, held open. It goes with its last
    // owner unless it was placed.
    class Staged
    {
    public:
        // `descriptor` is the open copy, `temporary` its hidden name (empty for an unnamed file).
        // `source` is the copied file's name and `sourceFile` which file it is.
        Staged(QString source, FileIdentity sourceFile, CopyDestination folder, int descriptor,
               QString temporary, Conflict policy, qint64 size);
        Staged(Staged &&other) noexcept;
        Staged &operator=(Staged &&other) noexcept;
        Staged(const Staged &) = delete;
        Staged &operator=(const Staged &) = delete;
        ~Staged();

        qint64 size() const { return m_size; }

    private:
        friend class PhotoCopy;
        void discard();
        void release();
        // Names the copy `candidate`, replacing a file there only when asked; 0 or the error number.
        int name(const QString &candidate, bool replacing);

        QString m_source;
        FileIdentity m_sourceFile;
        CopyDestination m_folder;
        int m_descriptor;
        QString m_temporary;
        Conflict m_policy;
        qint64 m_size;
    };
    // Either a staged copy or the outcome that ended the copy before it (skipped, failed, cancelled),
    // with the answer to a taken name given on the way, so that a copy tried again asks nothing again.
    struct Staging
    {
        std::optional<Staged> staged = {};
        Outcome outcome = {};
        Conflict policy = Conflict::ask;
    };

    // The whole copy of one file, durable before it is named.
    static Outcome copy(const QString &source, const QString &folder, Conflict conflict,
                        CopyCancellation &progress, const ResolveConflict &resolveConflict,
                        const std::function<void(double fraction)> &update);

    // Where the copy waits to be named: an unnamed file where the file system has them, or always a
    // hidden named one (what file systems without them get, open to tests on any file system).
    enum class CopyFiles
    {
        unnamedWherePossible,
        hiddenNamed,
    };
    static Staging stage(const Source &source, const CopyDestination &folder, Conflict conflict,
                         CopyCancellation &progress, const ResolveConflict &resolveConflict,
                         const std::function<void(double fraction)> &update,
                         CopyFiles files = CopyFiles::unnamedWherePossible);
    // Writes out everything waiting for the file system that holds `folder`; 0 or the error number.
    static int syncFileSystem(const CopyDestination &folder);
    // Gives a staged copy, whose data is on the disk, its name, even after a cancellation (the copy
    // was complete before it); asks again if the name was taken meanwhile.
    static Outcome place(Staged &staged, CopyCancellation &progress, const ResolveConflict &resolveConflict);
    // Makes the names given in `folder` durable; 0 or the error number.
    static int syncFolder(const CopyDestination &folder);

    // The keep-both name for k: "IMG_0001 (1).JPG", "README (2)".
    static QString keepBothName(const QString &fileName, int k);
    // The error a cancelled copy ends with.
    static FileOperationError cancelled();
    static QString replacingTheSource();
    static QString changedWhileCopying();
    static QString changedWhileCopyingMetadata();
};
