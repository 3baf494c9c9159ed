#pragma once

#include "model/StoragePolicy.h"

#include <QList>
#include <QString>
#include <optional>

// One item offered for clean-up: an automatic backup or a kept original ("original") of an edited
// photo. Times are seconds since 1970 UTC.
struct StorageEntry
{
    QString id = {};
    QString name = {};
    QString path = {};
    QString kind = {};
    QString label = {};
    qint64 bytes = 0;
    double created = 0;
    // JSON key "protected" (a C++ keyword): the entry may not be chosen for clean-up.
    bool isProtected = false;
};

// A backup of the catalog the user saved by hand and the backend registered.
struct ManualBackup
{
    QString id = {};
    QString name = {};
    QString path = {};
    // The backend's one-line state of the copy, shown as it stands.
    QString status = {};
    qint64 bytes = 0;
    double created = 0;
    double verified = 0;
    bool available = false;
    // JSON key "protected": the newest copy, which may not be removed from the list; absent means
    // not protected.
    std::optional<bool> isProtected = {};
};

// The backend's report on what the catalog occupies on disk.
struct StorageInfo
{
    StoragePolicy policy = {};
    // In the backend's order.
    QList<StorageEntry> entries = {};
    // Identifies this listing; sent back with the ids chosen for clean-up.
    QString token = {};
    qint64 databaseBytes = 0;
    qint64 thumbnailBytes = 0;
    // The rebuildable service data of the duplicate search.
    qint64 cacheBytes = 0;
    qint64 freeBytes = 0;
    qint64 backupBytes = 0;
    qint64 originalBytes = 0;
    // One-line result text; may be empty.
    QString message = {};
    // Absent means none.
    std::optional<QList<ManualBackup>> manualBackups = {};
    // The size of one automatic copy, from the last backup.
    std::optional<qint64> estimatedSnapshotBytes = {};
    std::optional<qint64> estimatedCopyCapacity = {};
};
