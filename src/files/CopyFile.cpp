#include "files/CopyFile.h"

#include "files/CopyLeftovers.h"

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

std::optional<CopyFile> CopyFile::create(int folder, bool unnamedWherePossible)
{
    if (unnamedWherePossible) {
        const int unnamed = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            CopyLeftovers::hold(unnamed);
            return CopyFile{unnamed, folder, {}};
        }
        if (!unnamedRefused(errno))
            return std::nullopt;
    }
    const QString name = CopyLeftovers::temporaryName();
    const int named = ::openat(folder, QFile::encodeName(name).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (named < 0)
        return std::nullopt;
    CopyLeftovers::hold(named);
    return CopyFile{named, folder, name};
}

int CopyFile::linkUnnamed(int descriptor, int folder, const QString &target)
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (::linkat(AT_FDCWD, handle.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    // Without /proc, the descriptor itself (which needs a privilege on older kernels).
    if (error == ENOENT && ::linkat(descriptor, "", folder, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// Atomically where the file system allows it, else by a hard link, which also refuses an existing
// name, and the removal of the old name. Drives that have neither (exFAT and FAT through FUSE answer
// the flag with EINVAL and a link with EPERM) get a look at the name right before an ordinary rename,
// as the backend does: only a file that another program puts under the same name in that instant
// is replaced, and copies go to a name the user just chose.
int CopyFile::renameWithoutReplacing(int folder, const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(folder, source.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::linkat(folder, source.constData(), folder, target.constData(), 0) == 0) {
        ::unlinkat(folder, source.constData(), 0);
        return 0;
    }
    if (!linksRefused(errno))
        return errno;
    struct stat taken;
    if (::fstatat(folder, target.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(folder, source.constData(), folder, target.constData()) == 0 ? 0 : errno;
}

TemporaryCopy::~TemporaryCopy()
{
    if (!m_file.temporary.isEmpty())
        ::unlinkat(m_file.folder, QFile::encodeName(m_file.temporary).constData(), 0);
    if (m_file.descriptor >= 0)
        ::close(m_file.descriptor);
}
