/*
 * Tracks one yield request file, written by `request` and deleted by `finish`, and sweeps old ones
 * on the global thread pool.
 */
#include "store/FileSyncYield.h"

#include "store/SyncYieldRequest.h"

#include <QFile>
#include <QSaveFile>
#include <QThreadPool>

bool FileSyncYield::request(const QString &catalogFolder, qint64 pid)
{
    const QString path = SyncYieldRequest::path(catalogFolder, pid);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit())
        return false;
    // Set only after the commit, so a failed write leaves an earlier path for `finish` to remove.
    m_path = path;
    return true;
}

void FileSyncYield::finish()
{
    if (m_path)
        QFile::remove(*m_path);
    m_path.reset();
}

void FileSyncYield::removeEarlier(const QString &catalogFolder)
{
    if (catalogFolder.isEmpty() || catalogFolder == m_cleanedFolder)
        return;
    m_cleanedFolder = catalogFolder;
    // Captures copies, so the task doesn't depend on this object's lifetime.
    QThreadPool::globalInstance()->start(
        [catalogFolder, before = m_createdAt] { SyncYieldRequest::removeEarlier(catalogFolder, before); });
}
