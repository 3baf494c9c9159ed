#pragma once

#include <QDateTime>
#include <QString>

// The empty file that asks a running file synchronisation to finish its current file and end early.
// It lies in the catalog folder the backend reports and carries the backend's process id in its name,
// so a stale file means nothing to a later process unless the id is reused: which is why the files
// of earlier runs are removed.
class SyncYieldRequest
{
public:
    static QString path(const QString &catalogFolder, qint64 processId);
    // Removes the request files in the folder last written before `before`. Blocks on the file system.
    static void removeEarlier(const QString &catalogFolder, const QDateTime &before);
};
