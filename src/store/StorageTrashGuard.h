#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Decides which paths the backend names for clean-up may go to the Trash: only the paths of the
// entries the user chose from the report (as written there), and of those only absolute, existing
// paths that are neither "/", the home folder (or above it), an added photo folder nor a folder
// holding one. A confused or hostile backend must never be able to send the catalog, the user's
// photos or home to the Trash. Touches the file system: call it off the main thread.
class StorageTrashGuard
{
public:
    StorageTrashGuard(QString home, QStringList rootPaths, QSet<QString> chosenPaths);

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
    QSet<QString> m_chosenPaths;
};
