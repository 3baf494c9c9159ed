#include "files/CopyFile.h"

#include "files/CopyLeftovers.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Errors of a file system or kernel without unnamed files.
bool unnamedRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// Errors of a file system without hard links.
bool linksRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

std::optional<CopyFile> CopyFile::create(const QString &folder, bool unnamedWherePossible)
{
    if (unnamedWherePossible) {
        const int unnamed =
            ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            CopyLeftovers::hold(unnamed);
            return CopyFile{unnamed, {}};
        }
        if (!unnamedRefused(errno))
            return std::nullopt;
    }
    const QString path = QDir(folder).filePath(CopyLeftovers::temporaryName());
    const int named = ::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (named < 0)
        return std::nullopt;
    CopyLeftovers::hold(named);
    return CopyFile{named, path};
}

int CopyFile::linkUnnamed(int descriptor, const QString &target)
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    // Without /proc, the descriptor itself (which needs a privilege on older kernels).
    if (error == ENOENT && ::linkat(descriptor, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// Atomically where the file system allows it, else by a hard link, which also refuses an existing
// name, and the removal of the old name. Drives that have neither (exFAT and FAT through FUSE answer
// the flag with EINVAL and a link with EPERM) get a look at the name right before an ordinary rename,
// as the backend does: only a file that another program puts under the same name in that instant
// is replaced, and copies go to a name the user just chose.
int CopyFile::renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (!linksRefused(errno))
        return errno;
    struct stat taken;
    if (::lstat(target.constData(), &taken) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

TemporaryCopy::~TemporaryCopy()
{
    if (!m_file.temporary.isEmpty())
        ::unlink(QFile::encodeName(m_file.temporary).constData());
    if (m_file.descriptor >= 0)
        ::close(m_file.descriptor);
}
