#include "platform/TrashMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The freedesktop Trash keeps the original path in the item's .trashinfo percent-encoded, as in a URL,
// and in a volume's own Trash ("$top/.Trash-$uid" or "$top/.Trash/$uid") relative to the volume's top,
// so a memory card restores its files wherever it is mounted next. Qt 6.4 writes the absolute path as
// it is, so a name with "%", a line feed or a non-ASCII letter read back wrong in a file manager's
// "Restore", and a card's Trash led to this machine's mount point. Rewrites the Path line as the
// freedesktop.org Trash format has it.
QByteArray notedPath(const QString &inTrash, const QString &original)
{
    QString noted = QFileInfo(original).absoluteFilePath();
    // The Trash folder that holds "files" and "info", and how far above it the volume's top is.
    QDir top = QFileInfo(QFileInfo(inTrash).absolutePath()).dir();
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

void rewriteTrashInfoPath(const QString &inTrash, const QString &original)
{
    const QFileInfo item(inTrash);
    const QString infoPath = QDir(item.dir().filePath(QStringLiteral("../info")))
                                 .filePath(item.fileName() + QStringLiteral(".trashinfo"));
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = info.readAll();
    info.close();
    const QByteArray key = "\nPath=";
    const qsizetype start = content.indexOf(key);
    if (start < 0)
        return;
    const qsizetype valueStart = start + key.size();
    const QByteArray rawOriginal = QFile::encodeName(QFileInfo(original).absoluteFilePath());
    // Qt writes the absolute path, or in a volume's own Trash maybe the path below the volume; either
    // is the end of the original path. An encoded value never matches unless encoding changes nothing.
    qsizetype valueEnd = -1;
    for (qsizetype end = content.size(); end > valueStart; --end) {
        const QByteArray value = content.mid(valueStart, end - valueStart);
        if (!value.isEmpty() && rawOriginal.endsWith(value) &&
            (end == content.size() || content[end] == '\n')) {
            valueEnd = end;
            break;
        }
    }
    if (valueEnd < 0)
        return;
    const QByteArray noted = notedPath(inTrash, original);
    if (noted == content.mid(valueStart, valueEnd - valueStart))
        return;
    QSaveFile rewritten(infoPath);
    if (!rewritten.open(QIODevice::WriteOnly))
        return;
    rewritten.write(content.left(valueStart) + noted + content.mid(valueEnd));
    rewritten.commit();
}

} // namespace

QString TrashMover::moveOne(const QString &path)
{
    return move(path).inTrash;
}

TrashMover::Outcome TrashMover::move(const QString &path)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return {false, {}, EACCES};
    struct stat facts;
    if (::lstat(QFile::encodeName(path).constData(), &facts) != 0)
        return {false, {}, errno};
    // Qt reports no reason; the errno of its last failing call is the best one there is.
    errno = 0;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return {false, {}, errno != 0 ? errno : EIO};
    if (!QDir::isAbsolutePath(inTrash) || !QFileInfo::exists(inTrash))
        return {true, {}, 0};
    rewriteTrashInfoPath(inTrash, path);
    return {true, inTrash, 0};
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
