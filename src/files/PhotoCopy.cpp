#include "files/PhotoCopy.h"

#include "files/CopyLeftovers.h"
#include "files/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t pieceSize = std::size_t(1) << 20;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

std::optional<struct stat> lstatOf(const QString &path)
{
    struct stat facts;
    if (::lstat(encoded(path).constData(), &facts) != 0)
        return std::nullopt;
    return facts;
}

bool sameFile(const QString &a, const QString &b)
{
    const auto first = lstatOf(a);
    const auto second = lstatOf(b);
    return first && second && first->st_dev == second->st_dev && first->st_ino == second->st_ino;
}

// Errors a file system without Unix ownership, permissions or extended attributes (FAT, exFAT, some
// network shares) answers; the copy is complete without them.
bool unsupportedThere(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

int copyExtendedAttributes(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return unsupportedThere(errno) ? 0 : errno;
    std::vector<char> names(static_cast<std::size_t>(size) + 1);
    const ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed < 0)
        return unsupportedThere(errno) ? 0 : errno;
    for (ssize_t at = 0; at < listed; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(length));
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read < 0)
            continue;
        if (::fsetxattr(to, name, value.data(), std::size_t(read), 0) != 0 && !unsupportedThere(errno) &&
            errno != EACCES)
            return errno;
    }
    return 0;
}

// Mode, ownership, extended attributes and times of `facts` onto the open copy; times last, since
// nothing after them touches the file.
int copyMetadata(int source, int copy, const struct stat &facts)
{
    if (::fchown(copy, facts.st_uid, facts.st_gid) != 0 && !unsupportedThere(errno))
        return errno;
    if (::fchmod(copy, facts.st_mode & 07777) != 0 && !unsupportedThere(errno))
        return errno;
    if (const int failed = copyExtendedAttributes(source, copy))
        return failed;
    const timespec times[2] = {facts.st_atim, facts.st_mtim};
    if (::futimens(copy, times) != 0 && !unsupportedThere(errno))
        return errno;
    return 0;
}

// Moves `from` to `to` unless `to` exists: atomically where the file system allows it, else by a
// hard link, which also refuses an existing name, and the removal of the old name.
int renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = encoded(from);
    const QByteArray target = encoded(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

// Moves a file's data piece by piece from one descriptor to another: inside the kernel where the
// file systems allow it (no trip through our memory, as `cp` does), else through a buffer of ours.
class PieceMover
{
public:
    // The bytes moved, 0 at the end of the input, or the error number negated.
    ssize_t next(int input, int output)
    {
        if (m_inKernel) {
            const ssize_t moved = ::copy_file_range(input, nullptr, output, nullptr, pieceSize, 0);
            if (moved > 0)
                return moved;
            if (moved < 0 && !inKernelRefused(errno))
                return -errno;
            // Refused between these file systems, or a file system that reports nothing moved before
            // the end: the buffer goes on from the same offsets and finds the real end itself.
            m_inKernel = false;
        }
        if (m_buffer.empty())
            m_buffer.resize(pieceSize);
        const ssize_t count = ::read(input, m_buffer.data(), m_buffer.size());
        if (count <= 0)
            return count < 0 ? -errno : 0;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(output, m_buffer.data() + written, std::size_t(count - written));
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                return -errno;
            }
            written += step;
        }
        return count;
    }

private:
    static bool inKernelRefused(int error)
    {
        return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
    }

    bool m_inKernel = true;
    std::vector<char> m_buffer;
};

class OpenFile
{
public:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    ~OpenFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Where the copy is written until it is named: an unnamed file of the destination folder
// (`O_TMPFILE`), which a crash cannot leave behind, or, where the file system has none, a hidden
// ".kestrela-copy-" file held locked for the sweep of leftovers.
struct CopyFile
{
    int descriptor = -1;
    // Empty for an unnamed file.
    QString temporary;
};

// Errors of a file system or kernel without unnamed files.
bool unnamedRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

std::optional<CopyFile> createCopyFile(const QString &folder, PhotoCopy::CopyFiles files)
{
    if (files == PhotoCopy::CopyFiles::unnamedWherePossible) {
        const int unnamed = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            CopyLeftovers::hold(unnamed);
            return CopyFile{unnamed, {}};
        }
        if (!unnamedRefused(errno))
            return std::nullopt;
    }
    const QString path = QDir(folder).filePath(CopyLeftovers::temporaryName());
    const int named =
        ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (named < 0)
        return std::nullopt;
    CopyLeftovers::hold(named);
    return CopyFile{named, path};
}

// Gives an unnamed file the name `target`, failing with EEXIST when the name is taken.
int linkUnnamed(int descriptor, const QString &target)
{
    const QByteArray name = encoded(target);
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    // Without /proc, the descriptor itself (which needs a privilege on older kernels).
    if (error == ENOENT && ::linkat(descriptor, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// The copy while it is written: removed on every exit unless handed over to a staged copy.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(CopyFile file) : m_file(std::move(file)) {}
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;
    ~TemporaryCopy()
    {
        if (!m_file.temporary.isEmpty())
            ::unlink(encoded(m_file.temporary).constData());
        if (m_file.descriptor >= 0)
            ::close(m_file.descriptor);
    }
    int descriptor() const { return m_file.descriptor; }
    CopyFile handOver() { return std::exchange(m_file, CopyFile{}); }

private:
    CopyFile m_file;
};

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

// The answer to a taken name under `policy`, which the user's answer replaces when it is asked;
// none means: go on with the policy now in force.
std::optional<Outcome> answerTaken(Conflict &policy, const QString &existing, const QString &source,
                                   CopyCancellation &progress,
                                   const PhotoCopy::ResolveConflict &resolveConflict)
{
    if (policy == Conflict::ask) {
        if (!resolveConflict) {
            progress.cancel();
            return failed(PhotoCopy::cancelled());
        }
        policy = resolveConflict(existing);
    }
    if (policy == Conflict::stop || progress.isCancelled()) {
        progress.cancel();
        return failed(PhotoCopy::cancelled());
    }
    switch (policy) {
    case Conflict::replace:
        if (sameFile(existing, source))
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

int syncThrough(const QString &path, int (*sync)(int))
{
    const OpenFile folder(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return errno;
    return sync(folder.get()) == 0 ? 0 : errno;
}

} // namespace

PhotoCopy::Staged::Staged(QString source, QString folder, int descriptor, QString temporary, Conflict policy,
                          qint64 size)
    : m_source(std::move(source)), m_folder(std::move(folder)), m_descriptor(descriptor),
      m_temporary(std::move(temporary)), m_policy(policy), m_size(size)
{
}

PhotoCopy::Staged::Staged(Staged &&other) noexcept
    : m_source(std::move(other.m_source)), m_folder(std::move(other.m_folder)),
      m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_temporary(std::exchange(other.m_temporary, QString())), m_policy(other.m_policy), m_size(other.m_size)
{
}

PhotoCopy::Staged &PhotoCopy::Staged::operator=(Staged &&other) noexcept
{
    if (this != &other) {
        discard();
        m_source = std::move(other.m_source);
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

void PhotoCopy::Staged::discard()
{
    // The name goes while the lock still shows the file in use.
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
    release();
}

void PhotoCopy::Staged::release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

int PhotoCopy::Staged::name(const QString &candidate, bool replacing)
{
    const QByteArray target = encoded(candidate);
    if (m_temporary.isEmpty()) {
        if (!replacing)
            return linkUnnamed(m_descriptor, candidate);
        // A rename is the one step that replaces a file, and it needs a name to move.
        const QString hidden = QDir(m_folder).filePath(CopyLeftovers::temporaryName());
        if (const int error = linkUnnamed(m_descriptor, hidden))
            return error;
        m_temporary = hidden;
    }
    if (!replacing)
        return renameWithoutReplacing(m_temporary, candidate);
    return ::rename(encoded(m_temporary).constData(), target.constData()) == 0 ? 0 : errno;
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
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    return stem + QStringLiteral(" (%1)").arg(k) + extension;
}

PhotoCopy::Outcome PhotoCopy::copy(const QString &source, const QString &folder, Conflict conflict,
                                   CopyCancellation &progress, const ResolveConflict &resolveConflict,
                                   const std::function<void(double)> &update)
{
    Staging staging = stage(source, folder, conflict, progress, resolveConflict, update);
    if (!staging.staged)
        return staging.outcome;
    if (const int error = syncFileSystem(folder))
        return system(error);
    if (progress.isCancelled())
        return failed(cancelled());
    const Outcome outcome = place(*staging.staged, progress, resolveConflict);
    if (outcome.result == Result::copied) {
        if (const int error = syncFolder(folder))
            return system(error);
    }
    return outcome;
}

int PhotoCopy::syncFileSystem(const QString &folder)
{
    return syncThrough(folder, ::syncfs);
}

int PhotoCopy::syncFolder(const QString &folder)
{
    return syncThrough(folder, ::fsync);
}

PhotoCopy::Staging PhotoCopy::stage(const QString &source, const QString &folder, Conflict conflict,
                                    CopyCancellation &progress, const ResolveConflict &resolveConflict,
                                    const std::function<void(double)> &update, CopyFiles files)
{
    const auto ended = [](Outcome outcome) { return Staging{std::nullopt, std::move(outcome)}; };
    const auto sourceFacts = lstatOf(source);
    if (!sourceFacts)
        return ended(system(errno));
    if (!S_ISREG(sourceFacts->st_mode))
        return ended(
            failed(FileOperationError::cannotComplete(QStringLiteral("Копируется только обычный файл."))));
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    const QString destination = QDir(folder).filePath(name);
    if (progress.isCancelled())
        return ended(failed(cancelled()));

    Conflict policy = conflict;
    if (lstatOf(destination)) {
        if (auto answer = answerTaken(policy, destination, source, progress, resolveConflict))
            return ended(*answer);
    }

    std::optional<CopyFile> created = createCopyFile(folder, files);
    if (!created)
        return ended(system(errno));
    TemporaryCopy temporary(std::move(*created));
    const OpenFile input(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (input.get() < 0)
        return ended(system(errno));
    struct stat initialFacts;
    if (::fstat(input.get(), &initialFacts) != 0)
        return ended(system(EIO));
    const FileIdentity initial = FileIdentity::of(initialFacts);
    if (progress.isCancelled())
        return ended(failed(cancelled()));

    PieceMover mover;
    off_t copied = 0;
    const double size = initial.size < 1 ? 1.0 : double(initial.size);
    for (;;) {
        const ssize_t count = mover.next(input.get(), temporary.descriptor());
        if (count < 0) {
            if (count == -EINTR)
                continue;
            return ended(system(int(-count)));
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
    const auto named = FileIdentity::ofPathNoFollow(encoded(source).constData());
    if (!after || !named || named->device != initial.device || named->inode != initial.inode ||
        after->size != initial.size || copied != initial.size || !(*after == initial))
        return ended(failed(FileOperationError::fileChanged(changedWhileCopying())));

    if (const int error = copyMetadata(input.get(), temporary.descriptor(), initialFacts))
        return ended(system(error));
    const auto again = FileIdentity::ofPathNoFollow(encoded(source).constData());
    if (!again || !(*again == initial))
        return ended(failed(FileOperationError::fileChanged(changedWhileCopyingMetadata())));
    if (progress.isCancelled())
        return ended(failed(cancelled()));
    CopyFile file = temporary.handOver();
    return Staging{Staged(source, folder, file.descriptor, file.temporary, policy, qint64(copied)), {}};
}

PhotoCopy::Outcome PhotoCopy::place(Staged &staged, CopyCancellation &progress,
                                    const ResolveConflict &resolveConflict)
{
    const QString name = staged.m_source.mid(staged.m_source.lastIndexOf(QLatin1Char('/')) + 1);
    QString candidate = QDir(staged.m_folder).filePath(name);
    Conflict &policy = staged.m_policy;
    int k = 1;
    for (;;) {
        const bool isTaken = lstatOf(candidate).has_value();
        if (isTaken) {
            if (auto answer = answerTaken(policy, candidate, staged.m_source, progress, resolveConflict))
                return *answer;
        }
        if (policy == Conflict::rename && isTaken) {
            candidate = QDir(staged.m_folder).filePath(keepBothName(name, k++));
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
        if (error == EEXIST && (policy == Conflict::rename || policy == Conflict::ask))
            continue;
        return system(error);
    }
}
