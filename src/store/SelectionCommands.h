#pragma once

#include "model/StorageInfo.h"
#include "store/SelectionFiles.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

// The commands whose id list or structured value travels in a selection file ("@" + path), which
// holds what a command line's argument cannot (at most 128 KiB). A file that cannot be written shows
// its error and nothing runs. Also remembers which storage entries went to clean-up, so the backend's
// answer can move only those to the Trash.
class SelectionCommands
{
public:
    SelectionCommands(Store &store, const QString &folder);

    // "@" + the path of a new selection file holding `json`.
    std::optional<QString> argument(const QByteArray &json);
    // [name] + before + ["@" + path]; false when the file could not be written.
    bool run(const QString &name, const QByteArray &selectionJson, const QStringList &before);
    bool runIDs(const QString &name, const QStringList &ids, const QStringList &before);
    // [name, "@" + path] + after.
    void photoCommand(const QString &name, const QStringList &ids, const QStringList &after);
    // "storage-trash" for the entries of `report` with these ids that are not protected, in report
    // order, their paths remembered under the report's token; false when nothing was sent.
    bool cleanUpStorage(const StorageInfo &report, const QStringList &ids);
    // The paths sent for clean-up from the listing with this token, forgotten from now on.
    QSet<QString> takeStorageCleanup(const QString &token) { return m_storageCleanups.take(token); }

private:
    Store &m_store;
    SelectionFiles m_files;
    // The paths of the storage entries sent for clean-up, by the listing token they were chosen from.
    QHash<QString, QSet<QString>> m_storageCleanups;
};
