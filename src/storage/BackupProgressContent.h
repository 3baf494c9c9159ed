#pragma once

#include <QString>

class Store;

// What the catalog backup strip shows while a backup is made or restored.
struct BackupProgressContent
{
    QString title;
    // Kept within 0…1; a fraction that is not a number counts as 0.
    double fraction = 0;
    // The whole percent, truncated: "29%".
    QString percent;
    QString status;

    static BackupProgressContent make(double fraction, const QString &status, bool restoring);
    // From the store: its fraction (0 while there is none), status line and restore flag.
    static BackupProgressContent of(const Store &store);
    // The strip is there from the start of "save-backup" or "restore" until its process ends.
    static bool shown(const Store &store);
};
