#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The yield request of a running synchronisation: a file in the catalog folder, named after its
// process (`SyncYieldRequest`), that asks it to stop after the current file so that a waiting command
// can run. Also clears away the requests that earlier runs left in that folder.
class FileSyncYield
{
public:
    // The request written for the running synchronisation; none when there is none.
    const std::optional<QString> &path() const { return m_path; }
    // Writes the request for the process with `pid` into `catalogFolder`; false when it could not be
    // written.
    bool request(const QString &catalogFolder, qint64 pid);
    // The synchronisation ended: its request goes.
    void finish();
    // Removes, off the main thread, the requests of earlier runs from `catalogFolder`, once per folder.
    void removeEarlier(const QString &catalogFolder);

private:
    std::optional<QString> m_path;
    // Requests written before this store existed belong to earlier runs.
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
    QString m_cleanedFolder;
};
