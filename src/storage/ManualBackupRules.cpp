/*
 * Turns backup records and a few flags into the texts and switches a view can show unchanged. The
 * functions are static and share no state; a view asks again whenever its data changes.
 */
#include "storage/ManualBackupRules.h"

#include "storage/StorageFormat.h"

QList<ManualBackup> ManualBackupRules::records(const std::optional<StorageInfo> &report)
{
    // The report and the list inside it can each be absent. Both cases give an empty list, so
    // `tabTitle` shows 0 instead of reading an unset optional.
    if (!report || !report->manualBackups)
        return {};
    return *report->manualBackups;
}

QString ManualBackupRules::tabTitle(const std::optional<StorageInfo> &report)
{
    return QStringLiteral("Ручные копии (%1)").arg(records(report).size());
}

ManualBackupRules::Row ManualBackupRules::row(const ManualBackup &record, const QTimeZone &zone)
{
    Row row;
    row.name = record.name;
    // Left unset for other records, which tells the view to add no line at all.
    if (isProtected(record))
        row.protectedLine = QStringLiteral("Последняя копия · запись защищена");
    row.created = QStringLiteral("Создана: ") + StorageFormat::dateTime(record.created, zone);
    row.path = record.path;
    row.state =
        record.status + QStringLiteral(" · Проверена: ") + StorageFormat::dateTime(record.verified, zone);
    row.stateWarns = !record.available;
    row.size = byteCountText(record.bytes);
    row.tickable = !isProtected(record);
    row.revealable = record.available;
    return row;
}

bool ManualBackupRules::forgetEnabled(const QSet<QString> &selected, bool busy)
{
    return !selected.isEmpty() && !busy;
}

bool ManualBackupRules::registerEnabled(bool busy, bool syncing)
{
    return !busy && !syncing;
}

QStringList ManualBackupRules::forgetIDs(const QSet<QString> &selected)
{
    // A QSet has no fixed order, so equal selections could list differently; {b, a} comes out as
    // a, b.
    QStringList ids(selected.cbegin(), selected.cend());
    ids.sort();
    return ids;
}

QString ManualBackupRules::forgetTitle()
{
    return QStringLiteral("Убрать выбранные записи из списка?");
}

QString ManualBackupRules::forgetMessage()
{
    return QStringLiteral("Файлы резервных копий останутся на своих дисках.");
}

QString ManualBackupRules::panelTitle()
{
    return QStringLiteral("Выбери папку резервной копии базы");
}
