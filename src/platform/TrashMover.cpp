#include "platform/TrashMover.h"

#include "platform/MountTable.h"
#include "platform/OpenDescriptor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Where the folder open as `descriptor` lies now, as the kernel names it.
QString pathOf(int descriptor)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
}

// A Trash folder of ours: a real folder (never a link), made when missing with only our access.
bool ownFolder(const QString &path, bool sticky = false)
{
    if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat facts;
    if (::lstat(encoded(path).constData(), &facts) != 0 || !S_ISDIR(facts.st_mode))
        return false;
    return !sticky || (facts.st_mode & S_ISVTX);
}

// The Trash folder that takes an item of the file system `device` whose folder lies at `folderPath`:
// the home Trash on the home's file system, else the volume's own at its top; empty when there is none.
QString trashFor(dev_t device, const QString &folderPath)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    struct stat facts;
    if (!dataFolder.isEmpty() && QDir().mkpath(dataFolder) &&
        ::stat(encoded(dataFolder).constData(), &facts) == 0 && facts.st_dev == device)
        return dataFolder + QStringLiteral("/Trash");
    const MountTable mounts = MountTable::read();
    const MountEntry *mount = mounts.containing(folderPath);
    if (mount == nullptr)
        return {};
    const QString top = mount->mountPoint == QStringLiteral("/") ? QString() : mount->mountPoint;
    const QString uid = QString::number(::getuid());
    // An administrator's shared ".Trash" (sticky, not a link) holds a folder per user.
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat sharedFacts;
    if (::lstat(encoded(shared).constData(), &sharedFacts) == 0 && S_ISDIR(sharedFacts.st_mode) &&
        (sharedFacts.st_mode & S_ISVTX) && ownFolder(shared + u'/' + uid))
        return shared + u'/' + uid;
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    return ownFolder(own) ? own : QString();
}

// The freedesktop Trash keeps the original path percent-encoded, as in a URL, and in a volume's own
// Trash relative to the volume's top, so a memory card restores its files wherever it is mounted next.
QByteArray notedPath(const QString &trash, const QString &original)
{
    QString noted = QFileInfo(original).absoluteFilePath();
    QDir top(trash);
    const int levels = top.dirName().startsWith(QStringLiteral(".Trash-"))                         ? 1
                       : QFileInfo(top.absolutePath()).dir().dirName() == QStringLiteral(".Trash") ? 2
                                                                                                   : 0;
    bool found = levels > 0;
    for (int level = 0; found && level < levels; ++level)
        found = top.cdUp();
    if (found) {
        const QString below = top.relativeFilePath(noted);
        if (!below.startsWith(QStringLiteral("../")) && !QDir::isAbsolutePath(below))
            noted = below;
    }
    // The bytes of the name as they are, whatever their encoding.
    return QFile::encodeName(noted).toPercentEncoding("/");
}

// "name", "name.2.jpg", "name.3.jpg"…: the n-th name tried for an item named `name` in the Trash.
QByteArray candidateName(const QByteArray &name, int attempt)
{
    if (attempt == 1)
        return name;
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype cut = dot > 0 ? dot : name.size();
    return name.left(cut) + '.' + QByteArray::number(attempt) + name.mid(cut);
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

} // namespace

QString TrashMover::moveOne(const QString &path)
{
    return move(path).inTrash;
}

TrashMover::Outcome TrashMover::move(const QString &path)
{
    const QFileInfo item(path);
    const OpenDescriptor folder(
        ::open(encoded(item.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return {false, {}, errno};
    return moveAt(folder.get(), encoded(item.fileName()), item.absoluteFilePath());
}

TrashMover::Outcome TrashMover::moveAt(int folder, const QByteArray &name, const QString &original)
{
    struct stat facts;
    if (::fstatat(folder, name.constData(), &facts, AT_SYMLINK_NOFOLLOW) != 0)
        return {false, {}, errno};
    const QString folderPath = pathOf(folder);
    const QString trash = trashFor(facts.st_dev, folderPath);
    if (trash.isEmpty() || !ownFolder(trash) || !ownFolder(trash + QStringLiteral("/files")) ||
        !ownFolder(trash + QStringLiteral("/info")))
        return {false, {}, EACCES};
    const OpenDescriptor files(::open(encoded(trash + QStringLiteral("/files")).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const OpenDescriptor info(::open(encoded(trash + QStringLiteral("/info")).constData(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (files.get() < 0 || info.get() < 0)
        return {false, {}, EACCES};
    const QByteArray record =
        "[Trash Info]\nPath=" + notedPath(trash, original) + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QByteArray candidate = candidateName(name, attempt);
        const QByteArray infoName = candidate + ".trashinfo";
        // The info file, made only where none is, takes the name; a file of that name with no info
        // file (left by another program) passes it on too.
        const int noted = ::openat(info.get(), infoName.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (noted < 0) {
            if (errno == EEXIST)
                continue;
            return {false, {}, errno};
        }
        const bool written = writeAll(noted, record);
        const int writeError = errno;
        ::close(noted);
        struct stat taken;
        if (!written || ::fstatat(files.get(), candidate.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(info.get(), infoName.constData(), 0);
            if (!written)
                return {false, {}, writeError != 0 ? writeError : EIO};
            continue;
        }
        if (::renameat2(folder, name.constData(), files.get(), candidate.constData(), RENAME_NOREPLACE) !=
                0 &&
            (errno != EINVAL ||
             ::renameat(folder, name.constData(), files.get(), candidate.constData()) != 0)) {
            const int error = errno;
            ::unlinkat(info.get(), infoName.constData(), 0);
            if (error == EEXIST)
                continue;
            return {false, {}, error};
        }
        return {true, trash + QStringLiteral("/files/") + QFile::decodeName(candidate), 0};
    }
    return {false, {}, EEXIST};
}

TrashMover::Result TrashMover::moveToTrash(const QStringList &paths)
{
    Result result;
    for (const QString &path : paths) {
        const QString inTrash = moveOne(path);
        if (inTrash.isEmpty())
            result.failures.append(QStringLiteral("Не удалось переместить в Корзину: ") + path);
        else
            result.trashedPaths.append(inTrash);
    }
    return result;
}
