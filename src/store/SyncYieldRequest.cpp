/*
 * Builds the per-process name of the request file and deletes older files that match the same
 * prefix and suffix.
 */
#include "store/SyncYieldRequest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString prefix = QStringLiteral(".sync-yield-");
const QString suffix = QStringLiteral(".request");

} // namespace

QString SyncYieldRequest::path(const QString &catalogFolder, qint64 processId)
{
    return QDir(catalogFolder).filePath(prefix + QString::number(processId) + suffix);
}

void SyncYieldRequest::removeEarlier(const QString &catalogFolder, const QDateTime &before)
{
    if (catalogFolder.isEmpty())
        return;
    // The names begin with a dot, so without QDir::Hidden the iterator would skip them all.
    QDirIterator files(catalogFolder, {prefix + QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // A file written exactly at `before` stays.
        if (file.lastModified() < before)
            QFile::remove(file.filePath());
    }
}
