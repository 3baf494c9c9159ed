#include "platform/TrashMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace {

// The freedesktop Trash keeps the original path in the item's .trashinfo percent-encoded, as in a URL;
// Qt 6.4 writes it as it is, so a name with "%", a line feed or a non-ASCII letter reads back wrong in
// a file manager's "Restore". Rewrites the Path line encoded when Qt left it plain.
void encodeTrashInfoPath(const QString &inTrash, const QString &original)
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
    // Qt writes the absolute path, or in a volume's own Trash the path below the volume; either is
    // the end of the original path. An encoded value never matches unless encoding changes nothing.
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
    const QByteArray value = content.mid(valueStart, valueEnd - valueStart);
    // The bytes of the name as they are, whatever their encoding.
    const QByteArray encoded = value.toPercentEncoding("/");
    if (encoded == value)
        return;
    QSaveFile rewritten(infoPath);
    if (!rewritten.open(QIODevice::WriteOnly))
        return;
    rewritten.write(content.left(valueStart) + encoded + content.mid(valueEnd));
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
    encodeTrashInfoPath(inTrash, path);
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
