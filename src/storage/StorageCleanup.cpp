/*
 * Works out which entries are listed, which ticked ones a clean-up takes, and the counts and texts
 * that follow. No state is kept: the selection is a set of ids passed in and returned changed, so
 * the caller has to store the result. Lists come from one pass over the report and keep its order.
 * Protected entries are skipped when ticks are added or carried over, and again when the chosen
 * entries are gathered.
 */
#include "storage/StorageCleanup.h"

#include "storage/StorageFormat.h"

bool StorageCleanup::isOriginal(const StorageEntry &entry)
{
    return entry.kind == u"original";
}

QList<StorageEntry> StorageCleanup::rows(const std::optional<StorageInfo> &report, bool showOriginals)
{
    QList<StorageEntry> listed;
    if (!report)
        return listed;
    for (const StorageEntry &entry : report->entries)
        if (showOriginals || !isOriginal(entry))
            listed.append(entry);
    return listed;
}

QList<StorageEntry> StorageCleanup::chosen(const std::optional<StorageInfo> &report,
                                           const QSet<QString> &selected)
{
    QList<StorageEntry> result;
    if (!report)
        return result;
    // Walks the report, not the set, so an id the report lacks adds nothing. Whether originals are
    // listed plays no part here.
    for (const StorageEntry &entry : report->entries)
        if (!entry.isProtected && selected.contains(entry.id))
            result.append(entry);
    return result;
}

qint64 StorageCleanup::totalBytes(const QList<StorageEntry> &entries)
{
    qint64 total = 0;
    // Adds through `StorageFormat::sum`, so a huge total stops at the qint64 limit.
    for (const StorageEntry &entry : entries)
        total = StorageFormat::sum(total, entry.bytes);
    return total;
}

// Works on its own copy of the set. Earlier ticks stay, even for entries outside `rows`: {a} with
// rows b and a protected c gives {a, b}.
QSet<QString> StorageCleanup::withAvailable(QSet<QString> selected, const QList<StorageEntry> &rows)
{
    for (const StorageEntry &entry : rows)
        if (!entry.isProtected)
            selected.insert(entry.id);
    return selected;
}

QSet<QString> StorageCleanup::forListing(const QSet<QString> &selected, const StorageInfo &report)
{
    // Built from empty, so ids gone from the report fall away: {a, b} against a report of
    // unprotected b and c leaves {b}.
    QSet<QString> kept;
    for (const StorageEntry &entry : report.entries)
        if (!entry.isProtected && selected.contains(entry.id))
            kept.insert(entry.id);
    return kept;
}

QSet<QString> StorageCleanup::withoutOriginals(QSet<QString> selected,
                                               const std::optional<StorageInfo> &report)
{
    // Kinds are known only from the report, so without one the selection is returned as it came.
    if (!report)
        return selected;
    for (const StorageEntry &entry : report->entries)
        if (isOriginal(entry))
            selected.remove(entry.id);
    return selected;
}

QString StorageCleanup::headerCounts(const QList<StorageEntry> &rows)
{
    qsizetype guarded = 0;
    for (const StorageEntry &entry : rows)
        guarded += entry.isProtected ? 1 : 0;
    // Five rows with two protected give 5 - 2 = 3 available and 2 protected.
    return QStringLiteral("Доступно: %1 · Защищено: %2").arg(rows.size() - guarded).arg(guarded);
}

QString StorageCleanup::footer(const QList<StorageEntry> &chosen)
{
    return QStringLiteral("Выбрано: %1 · %2").arg(chosen.size()).arg(byteCountText(totalBytes(chosen)));
}

bool StorageCleanup::cleanupEnabled(const QList<StorageEntry> &chosen, bool busy, bool syncing)
{
    return !chosen.isEmpty() && !busy && !syncing;
}

QString StorageCleanup::confirmationTitle()
{
    return QStringLiteral("Переместить выбранные копии в Корзину?");
}

QString StorageCleanup::confirmationMessage(const QList<StorageEntry> &chosen)
{
    return QStringLiteral("Выбрано копий: %1, объём %2.\n\nРабочая база, миниатюры и фотографии на дисках "
                          "сохранятся. Если выбраны исходники до правок, после очистки Корзины они больше не "
                          "смогут служить резервом прежних файлов.")
        .arg(chosen.size())
        .arg(byteCountText(totalBytes(chosen)));
}
