#pragma once

#include <QString>
#include <QStringList>

// Decides which paths the backend names for clean-up may go to the Trash: only absolute, existing
// paths that are neither "/", the home folder (or above it), an added photo folder nor a folder
// holding one. A
// confused or hostile backend must never be able to send the user's photos or home to the Trash.
// Touches the file system: call it off the main thread.
class StorageTrashGuard
{
public:
    StorageTrashGuard(QString home, QStringList rootPaths);

    bool allows(const QString &path) const;

    struct Split
    {
        QStringList allowed;
        QStringList refused;
    };
    Split split(const QStringList &paths) const;

private:
    QString m_home;
    QStringList m_rootPaths;
};
