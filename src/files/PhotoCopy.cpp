/*
 * Carries one photo's bytes from an open source folder to an open destination folder and gives the
 * copy its name last. Control runs from stage, which checks, reads and re-checks the source,
 * through syncFileSystem to place, then syncFolder; copy runs that chain for a single file, while
 * PhotoCopyRun calls the steps itself for batches. A Staged object carries the open descriptor,
 * any hidden name and the conflict policy between the steps, and removes the copy if it is
 * destroyed unplaced. Callers must synchronise before place, since place does not check that the
 * data reached the disk.
 */
#include "files/PhotoCopy.h"

#include "files/CopyFile.h"
#include "files/CopyLeftovers.h"
#include "files/FileAttributes.h"
#include "files/FileIdentity.h"
#include "files/PhotoFolder.h"
#include "files/PieceMover.h"
#include "platform/OpenDescriptor.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The entry `name` of the source's folder, not following a link.
std::optional<struct stat> sourceEntry(const PhotoCopy::Source &source)
{
    struct stat facts;
    if (::fstatat(source.folder->get(), source.name.constData(), &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return facts;
}

// The entry `name` of the destination folder, not following a link.
std::optional<struct stat> entryOf(const CopyDestination &folder, const QString &name)
{
    struct stat facts;
    if (::fstatat(folder.descriptor(), encoded(name).constData(), &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return facts;
}

// Compares device and inode rather than paths, so the source is also recognised through another
// path to the folder or through a hard link. A missing entry counts as a different file.
bool sameFile(const CopyDestination &folder, const QString &name, const FileIdentity &source)
{
    const auto entry = entryOf(folder, name);
    return entry && entry->st_dev == source.device && entry->st_ino == source.inode;
}

using Outcome = PhotoCopy::Outcome;
using Conflict = PhotoCopy::Conflict;

Outcome failed(FileOperationError error)
{
    return {std::nullopt, std::move(error)};
}

Outcome system(int error)
{
    return failed(FileOperationError::system(error));
}

// The answer to the taken name `name` under `policy`, which the user's answer replaces when it is
// asked; none means: go on with the policy now in force.
std::optional<Outcome> answerTaken(Conflict &policy, const CopyDestination &folder, const QString &name,
                                   const FileIdentity &source, CopyCancellation &progress,
                                   const PhotoCopy::ResolveConflict &resolveConflict)
{
    // The policy is the caller's own variable: once the user has answered, later taken names for
    // this file are settled by that answer without a new question. With nobody to ask, the whole
    // run is cancelled, not just this file.
    if (policy == Conflict::ask) {
        if (!resolveConflict) {
            progress.cancel();
            return failed(PhotoCopy::cancelled());
        }
        policy = resolveConflict(folder.filePath(name));
    }
    // Checked after the question, because the run may have been cancelled while the user was being
    // asked.
    if (policy == Conflict::stop || progress.isCancelled()) {
        progress.cancel();
        return failed(PhotoCopy::cancelled());
    }
    switch (policy) {
    case Conflict::replace:
        // Replacing would put the copy over its own original, so the copy is refused with an error
        // instead.
        if (sameFile(folder, name, source))
            return failed(FileOperationError::cannotComplete(PhotoCopy::replacingTheSource()));
        return std::nullopt;
    case Conflict::skip:
        return Outcome{PhotoCopy::Result::skipped, std::nullopt};
    case Conflict::ask:
        return failed(PhotoCopy::cancelled());
    case Conflict::rename:
    case Conflict::stop:
        return std::nullopt;
    }
    return std::nullopt;
}

// What a failed write into our own new copy means: fusefat answers a full FAT card with EPERM, and a
// driver that does not tell its size (statvfs gives no blocks) has no other way to say it is full.
int writeError(int error, int copy)
{
    struct statvfs drive;
    // The distinction matters to PhotoCopyRun: ENOSPC makes it name the waiting copies to free
    // room and try again, whereas EPERM would count as a fault of this one photo. EPERM from a
    // drive that does report its blocks stays EPERM.
    if (error == EPERM && ::fstatvfs(copy, &drive) == 0 && drive.f_blocks == 0)
        return ENOSPC;
    return error;
}

int syncThrough(const CopyDestination &folder, int (*sync)(int))
{
    if (folder.descriptor() < 0)
        return folder.error();
    return sync(folder.descriptor()) == 0 ? 0 : errno;
}

} // namespace

// Takes ownership of the descriptor and of the hidden name: from here on the destructor closes the
// one and unlinks the other.
PhotoCopy::Staged::Staged(QString source, FileIdentity sourceFile, CopyDestination folder, int descriptor,
                          QString temporary, Conflict policy, qint64 size)
    : m_source(std::move(source)), m_sourceFile(sourceFile), m_folder(std::move(folder)),
      m_descriptor(descriptor), m_temporary(std::move(temporary)), m_policy(policy), m_size(size)
{
}

// The moved-from object keeps -1 and an empty name, so its destructor neither closes the
// descriptor nor unlinks the file now owned here.
PhotoCopy::Staged::Staged(Staged &&other) noexcept
    : m_source(std::move(other.m_source)), m_sourceFile(other.m_sourceFile),
      m_folder(std::move(other.m_folder)), m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_temporary(std::exchange(other.m_temporary, QString())), m_policy(other.m_policy), m_size(other.m_size)
{
}

PhotoCopy::Staged &PhotoCopy::Staged::operator=(Staged &&other) noexcept
{
    if (this != &other) {
        // Must come before the members are overwritten: the hidden name is unlinked through the
        // old m_folder and the old descriptor is closed.
        discard();
        m_source = std::move(other.m_source);
        m_sourceFile = other.m_sourceFile;
        m_folder = std::move(other.m_folder);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_temporary = std::exchange(other.m_temporary, QString());
        m_policy = other.m_policy;
        m_size = other.m_size;
    }
    return *this;
}

PhotoCopy::Staged::~Staged()
{
    discard();
}

// An unnamed copy has no entry to unlink; closing its descriptor is enough to free it. Calling
// this again, or after place has succeeded, does nothing, because the name is empty and the
// descriptor is -1 by then.
void PhotoCopy::Staged::discard()
{
    // The name goes while the lock still shows the file in use.
    if (!m_temporary.isEmpty())
        ::unlinkat(m_folder.descriptor(), encoded(m_temporary).constData(), 0);
    m_temporary.clear();
    release();
}

void PhotoCopy::Staged::release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

// An unnamed copy that must not replace anything is linked straight to the candidate. A copy with
// a hidden name is renamed, with or without replacing. An unnamed copy that is to replace a file
// first gets a hidden name and then takes the rename path.
int PhotoCopy::Staged::name(const QString &candidate, bool replacing)
{
    const int folder = m_folder.descriptor();
    if (m_temporary.isEmpty()) {
        if (!replacing)
            return CopyFile::linkUnnamed(m_descriptor, folder, candidate);
        // A rename is the one step that replaces a file, and it needs a name to move.
        const QString hidden = CopyLeftovers::temporaryName();
        if (const int error = CopyFile::linkUnnamed(m_descriptor, folder, hidden))
            return error;
        // Recorded once the link exists, so that if the rename below fails, discard still removes
        // the hidden file and another attempt starts from the rename.
        m_temporary = hidden;
    }
    if (!replacing)
        return CopyFile::renameWithoutReplacing(folder, m_temporary, candidate);
    return ::renameat(folder, encoded(m_temporary).constData(), folder, encoded(candidate).constData()) == 0
               ? 0
               : errno;
}

FileOperationError PhotoCopy::cancelled()
{
    return FileOperationError::system(ECANCELED);
}

QString PhotoCopy::replacingTheSource()
{
    return QStringLiteral("Папка назначения содержит сам оригинал. Он сохранён без изменений.");
}

QString PhotoCopy::changedWhileCopying()
{
    return QStringLiteral("Оригинал изменился во время копирования. Копия не сохранена.");
}

QString PhotoCopy::changedWhileCopyingMetadata()
{
    return QStringLiteral("Оригинал изменился во время копирования метаданных. Копия не сохранена.");
}

QString PhotoCopy::keepBothName(const QString &fileName, int k)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a hidden name, not an extension: ".photo" with k = 1 gives
    // ".photo (1)", while "a.tar.gz" with k = 2 gives "a.tar (2).gz".
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return stem + QStringLiteral(" (%1)").arg(k) + extension;
}

PhotoCopy::Outcome PhotoCopy::copy(const QString &source, const QString &folderPath, Conflict conflict,
                                   CopyCancellation &progress, const ResolveConflict &resolveConflict,
                                   const std::function<void(double)> &update)
{
    // A folder that could not be opened is not handled here; stage returns its error.
    const CopyDestination folder = CopyDestination::open(folderPath);
    Staging staging = stage(Source::atPath(source), folder, conflict, progress, resolveConflict, update);
    if (!staging.staged)
        return staging.outcome;
    // The data has to reach the disk before the name does; otherwise a crash could leave the final
    // name on an incomplete file.
    if (const int error = syncFileSystem(folder))
        return system(error);
    // Last chance to stop: place names a finished copy even after a cancellation. Returning here
    // destroys the staged copy, which removes it.
    if (progress.isCancelled())
        return failed(cancelled());
    const Outcome outcome = place(*staging.staged, progress, resolveConflict);
    if (outcome.result == Result::copied) {
        // Naming changed the folder, not the file, so the folder needs its own synchronisation. A
        // skipped copy added no name.
        if (const int error = syncFolder(folder))
            return system(error);
    }
    return outcome;
}

int PhotoCopy::syncFileSystem(const CopyDestination &folder)
{
    return syncThrough(folder, ::syncfs);
}

int PhotoCopy::syncFolder(const CopyDestination &folder)
{
    return syncThrough(folder, ::fsync);
}

PhotoCopy::Source PhotoCopy::Source::atPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/p/x/a.jpg" splits into "/p/x" and "a.jpg", and "/a.jpg" into "/" and "a.jpg". The path
    // must be absolute: a bare "a.jpg" would be looked up in "/".
    const QString folderPath = slash > 0 ? path.left(slash) : QStringLiteral("/");
    auto folder = std::make_shared<OpenDescriptor>(
        ::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->get() < 0)
        return {path, {}, {}, FileOperationError::system(errno)};
    return {path, std::move(folder), encoded(path.mid(slash + 1)), std::nullopt};
}

// A failure is stored in the source instead of being reported here, so stage turns it into the
// photo's outcome like other errors.
PhotoCopy::Source PhotoCopy::Source::ofPhoto(const QString &path, const Root &addedFolder)
{
    PhotoFolder opened = PhotoFolder::open(addedFolder, path, QStringLiteral("; оригинал не скопирован."));
    if (opened.error)
        return {path, {}, {}, opened.error};
    return {path, std::make_shared<OpenDescriptor>(std::move(opened.folder)), opened.name, std::nullopt};
}

PhotoCopy::Staging PhotoCopy::stage(const Source &source, const CopyDestination &folder, Conflict conflict,
                                    CopyCancellation &progress, const ResolveConflict &resolveConflict,
                                    const std::function<void(double)> &update, CopyFiles files)
{
    Conflict policy = conflict;
    // Reads the policy at the moment of the call, so an answer given during this attempt travels
    // back with the failure and a retry need not ask again.
    const auto ended = [&policy](Outcome outcome) {
        return Staging{std::nullopt, std::move(outcome), policy};
    };
    if (source.error)
        return ended(failed(*source.error));
    const auto sourceFacts = sourceEntry(source);
    // errno still belongs to the fstatat in sourceEntry; a call added between the two could
    // overwrite it.
    if (!sourceFacts)
        return ended(system(errno));
    if (!S_ISREG(sourceFacts->st_mode))
        return ended(
            failed(FileOperationError::cannotComplete(QStringLiteral("Копируется только обычный файл."))));
    const QString name = QFile::decodeName(source.name);
    const FileIdentity sourceFile = FileIdentity::of(*sourceFacts);
    if (progress.isCancelled())
        return ended(failed(cancelled()));
    // Must precede the look-up of the name: on a bad descriptor that look-up fails, which would
    // read as a free name.
    if (folder.descriptor() < 0)
        return ended(system(folder.error()));

    // Asked before any data is read, so a skipped photo costs no copying. Under rename the copy
    // goes on here and place picks the number. The name can still be taken later, so place checks
    // again.
    if (entryOf(folder, name)) {
        if (auto answer = answerTaken(policy, folder, name, sourceFile, progress, resolveConflict))
            return ended(*answer);
    }

    // The copy is created in the destination folder itself, because neither a link nor a rename
    // can cross file systems.
    std::optional<CopyFile> created =
        CopyFile::create(folder.descriptor(), files == CopyFiles::unnamedWherePossible);
    if (!created)
        return ended(system(errno));
    TemporaryCopy temporary(std::move(*created));
    // The entry may have changed since it was checked: O_NOFOLLOW refuses a link put in its place,
    // and O_NONBLOCK keeps the open from waiting on a FIFO.
    const OpenDescriptor input(::openat(source.folder->get(), source.name.constData(),
                                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (input.get() < 0)
        return ended(system(errno));
    struct stat initialFacts;
    if (::fstat(input.get(), &initialFacts) != 0)
        return ended(system(EIO));
    // The facts of the opened file, not of the earlier entry, are what the later checks compare
    // against.
    const FileIdentity initial = FileIdentity::of(initialFacts);
    if (progress.isCancelled())
        return ended(failed(cancelled()));

    PieceMover mover;
    off_t copied = 0;
    // An empty file counts as size 1 to keep the division defined. With 12 MiB to copy, 3 MiB done
    // reports 0.25.
    const double size = initial.size < 1 ? 1.0 : double(initial.size);
    for (;;) {
        const ssize_t count = mover.next(input.get(), temporary.descriptor());
        if (count < 0) {
            // An interrupted call is repeated; other negative counts are negated error numbers and
            // end the copy.
            if (count == -EINTR)
                continue;
            return ended(system(writeError(int(-count), temporary.descriptor())));
        }
        if (count == 0)
            break;
        copied += count;
        if (update)
            update(double(copied) / size);
        if (progress.isCancelled())
            return ended(failed(cancelled()));
    }

    const auto after = FileIdentity::ofDescriptor(input.get());
    const auto namedFacts = sourceEntry(source);
    const auto named = namedFacts ? std::optional(FileIdentity::of(*namedFacts)) : std::nullopt;
    // Two different changes are caught: the open file was written to, or its name now leads to
    // another file, as after a save that renames a new file into place. The byte count must match
    // too: 4096 bytes copied from a file of 5000 ends in an error.
    if (!after || !named || named->device != initial.device || named->inode != initial.inode ||
        after->size != initial.size || copied != initial.size || !(*after == initial))
        return ended(failed(FileOperationError::fileChanged(changedWhileCopying())));

    // Done after the last write, since writing more data would move the modification time just
    // copied.
    if (const int error = FileAttributes::copy(input.get(), temporary.descriptor(), initialFacts))
        return ended(system(error));
    const auto again = sourceEntry(source);
    if (!again || !(FileIdentity::of(*again) == initial))
        return ended(failed(FileOperationError::fileChanged(changedWhileCopyingMetadata())));
    if (progress.isCancelled())
        return ended(failed(cancelled()));
    // Ownership passes from the temporary to the Staged object, whose destructor removes the copy
    // from now on.
    CopyFile file = temporary.handOver();
    Staged staged(name, sourceFile, folder, file.descriptor, file.temporary, policy, qint64(copied));
    return Staging{std::move(staged), {}, policy};
}

PhotoCopy::Outcome PhotoCopy::place(Staged &staged, CopyCancellation &progress,
                                    const ResolveConflict &resolveConflict)
{
    const QString &name = staged.m_source;
    QString candidate = name;
    Conflict &policy = staged.m_policy;
    int k = 1;
    // Each pass looks at one candidate name. With "a.jpg" and "a (1).jpg" taken under rename, the
    // passes try "a.jpg", "a (1).jpg" and then "a (2).jpg", which is free and gets named.
    for (;;) {
        const bool isTaken = entryOf(staged.m_folder, candidate).has_value();
        if (isTaken) {
            // A cancellation matters here only when the name is taken, as answerTaken then ends
            // with the cancelled error; a free name is still given.
            if (auto answer = answerTaken(policy, staged.m_folder, candidate, staged.m_sourceFile, progress,
                                          resolveConflict))
                return *answer;
        }
        if (policy == Conflict::rename && isTaken) {
            candidate = keepBothName(name, k++);
            continue;
        }
        const int error = staged.name(candidate, policy == Conflict::replace);
        if (error == 0) {
            // Its data was written out before it was named (a failed write-back is the file system's
            // synchronisation's error), so the close has nothing left to report.
            staged.m_temporary.clear();
            staged.release();
            return {Result::copied, std::nullopt};
        }
        if (error == EEXIST && policy == Conflict::skip)
            return {Result::skipped, std::nullopt};
        // Someone took the name between the look-up and the naming. The next pass finds it taken
        // and numbers it or asks; if it has vanished again, the same name is retried.
        if (error == EEXIST && (policy == Conflict::rename || policy == Conflict::ask))
            continue;
        return system(error);
    }
}
