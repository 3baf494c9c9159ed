#include "platform/TrashMover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString TrashMover::moveOne(const QString &path)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder))
        return {};
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return {};
    if (!QDir::isAbsolutePath(inTrash) || !QFileInfo(inTrash).exists())
        return {};
    return inTrash;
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
