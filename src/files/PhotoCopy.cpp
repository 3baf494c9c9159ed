#include "files/PhotoCopy.h"

#include "files/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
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

class OpenFile
{
public:
    explicit OpenFile(int descriptor = -1) : m_descriptor(descriptor) {}
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    ~OpenFile() { close(); }
    int get() const { return m_descriptor; }
    void reset(int descriptor)
    {
        close();
        m_descriptor = descriptor;
    }
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

// The hidden temporary file: removed on every exit unless it was renamed into place.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(QString path) : m_path(std::move(path)) {}
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;
    ~TemporaryCopy()
    {
        file.close();
        if (!m_placed)
            ::unlink(encoded(m_path).constData());
    }
    const QString &path() const { return m_path; }
    void placed() { m_placed = true; }
    OpenFile file;

private:
    QString m_path;
    bool m_placed = false;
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

} // namespace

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
    const auto sourceFacts = lstatOf(source);
    if (!sourceFacts)
        return system(errno);
    if (!S_ISREG(sourceFacts->st_mode))
        return failed(FileOperationError::cannotComplete(QStringLiteral("Копируется только обычный файл.")));
    const QString name = source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
    const QString destination = QDir(folder).filePath(name);
    if (progress.isCancelled())
        return failed(cancelled());

    Conflict policy = conflict;
    // The answer to a taken name; none means: go on with the policy now in force.
    auto taken = [&](const QString &existing) -> std::optional<Outcome> {
        if (policy == Conflict::ask) {
            if (!resolveConflict) {
                progress.cancel();
                return failed(cancelled());
            }
            policy = resolveConflict(existing);
        }
        if (policy == Conflict::stop || progress.isCancelled()) {
            progress.cancel();
            return failed(cancelled());
        }
        switch (policy) {
        case Conflict::replace:
            if (sameFile(existing, source))
                return failed(FileOperationError::cannotComplete(replacingTheSource()));
            return std::nullopt;
        case Conflict::skip:
            return Outcome{Result::skipped, std::nullopt};
        case Conflict::ask:
            return failed(cancelled());
        case Conflict::rename:
        case Conflict::stop:
            return std::nullopt;
        }
        return std::nullopt;
    };
    if (lstatOf(destination)) {
        if (auto answer = taken(destination))
            return *answer;
    }

    TemporaryCopy temporary(QDir(folder).filePath(
        QStringLiteral(".kestrela-copy-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
    temporary.file.reset(::open(encoded(temporary.path()).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (temporary.file.get() < 0)
        return system(errno);
    const OpenFile input(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (input.get() < 0)
        return system(errno);
    struct stat initialFacts;
    if (::fstat(input.get(), &initialFacts) != 0)
        return system(EIO);
    const FileIdentity initial = FileIdentity::of(initialFacts);
    if (progress.isCancelled())
        return failed(cancelled());

    std::vector<char> piece(pieceSize);
    off_t copied = 0;
    const double size = initial.size < 1 ? 1.0 : double(initial.size);
    for (;;) {
        const ssize_t count = ::read(input.get(), piece.data(), piece.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return system(errno);
        }
        if (count == 0)
            break;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step =
                ::write(temporary.file.get(), piece.data() + written, std::size_t(count - written));
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                return system(errno);
            }
            written += step;
        }
        copied += count;
        if (update)
            update(double(copied) / size);
        if (progress.isCancelled())
            return failed(cancelled());
    }
    if (::fsync(temporary.file.get()) != 0)
        return system(errno);

    const auto after = FileIdentity::ofDescriptor(input.get());
    const auto named = FileIdentity::ofPathNoFollow(encoded(source).constData());
    if (!after || !named || named->device != initial.device || named->inode != initial.inode ||
        after->size != initial.size || copied != initial.size || !(*after == initial))
        return failed(FileOperationError::fileChanged(changedWhileCopying()));

    if (const int error = copyMetadata(input.get(), temporary.file.get(), initialFacts))
        return system(error);
    const auto again = FileIdentity::ofPathNoFollow(encoded(source).constData());
    if (!again || !(*again == initial))
        return failed(FileOperationError::fileChanged(changedWhileCopyingMetadata()));
    if (progress.isCancelled())
        return failed(cancelled());
    temporary.file.close();

    QString candidate = destination;
    int k = 1;
    for (;;) {
        if (progress.isCancelled())
            return failed(cancelled());
        const bool isTaken = lstatOf(candidate).has_value();
        if (isTaken) {
            if (auto answer = taken(candidate))
                return *answer;
        }
        int error = 0;
        if (policy == Conflict::replace) {
            if (::rename(encoded(temporary.path()).constData(), encoded(candidate).constData()) != 0)
                error = errno;
        } else if (policy == Conflict::rename && isTaken) {
            candidate = QDir(folder).filePath(keepBothName(name, k++));
            continue;
        } else {
            error = renameWithoutReplacing(temporary.path(), candidate);
        }
        if (error == 0) {
            temporary.placed();
            return {Result::copied, std::nullopt};
        }
        if (error == EEXIST && policy == Conflict::skip)
            return {Result::skipped, std::nullopt};
        if (error == EEXIST && (policy == Conflict::rename || policy == Conflict::ask))
            continue;
        return system(error);
    }
}
