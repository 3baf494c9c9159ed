#include "platform/TrashMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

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
