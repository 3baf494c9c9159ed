#pragma once

#include "model/StorageInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The storage entries the window lists and the clean-up selection over them. The selection may hold
// ids that are no clean-up candidates; only `chosen` entries ever reach the backend.
class StorageCleanup
{
public:
    // A kept original of an edited photo; every other kind counts as a backup.
    static bool isOriginal(const StorageEntry &entry);
    // The listed entries in report order: kept originals only while they are shown.
    static QList<StorageEntry> rows(const std::optional<StorageInfo> &report, bool showOriginals);
    // The entries clean-up acts on: ticked and not protected, of every kind, in report order.
    static QList<StorageEntry> chosen(const std::optional<StorageInfo> &report,
                                      const QSet<QString> &selected);
    static qint64 totalBytes(const QList<StorageEntry> &entries);

    // "Выделить доступные": adds the listed entries that are not protected.
    static QSet<QString> withAvailable(QSet<QString> selected, const QList<StorageEntry> &rows);
    // A new listing keeps only ticks of its entries that are not protected.
    static QSet<QString> forListing(const QSet<QString> &selected, const StorageInfo &report);
    // Hiding kept originals unticks them.
    static QSet<QString> withoutOriginals(QSet<QString> selected, const std::optional<StorageInfo> &report);

    // "Доступно: 2 · Защищено: 1", over the listed rows.
    static QString headerCounts(const QList<StorageEntry> &rows);
    // "Выбрано: 2 · 1,2 МБ".
    static QString footer(const QList<StorageEntry> &chosen);
    static bool cleanupEnabled(const QList<StorageEntry> &chosen, bool busy, bool syncing);

    static QString confirmationTitle();
    static QString confirmationMessage(const QList<StorageEntry> &chosen);
};
