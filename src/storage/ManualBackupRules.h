#pragma once

#include "model/StorageInfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// The manual backups tab: its title, what one record's row says and allows, and which ids a
// removal from the list sends.
class ManualBackupRules
{
public:
    // An absent list counts as empty.
    static QList<ManualBackup> records(const std::optional<StorageInfo> &report);
    // "Ручные копии (2)".
    static QString tabTitle(const std::optional<StorageInfo> &report);

    static bool isProtected(const ManualBackup &record) { return record.isProtected.value_or(false); }

    struct Row
    {
        QString name;
        // Only for the protected (newest) record.
        std::optional<QString> protectedLine;
        QString created;
        QString path;
        QString state;
        // The state line is a warning while the copy cannot be found.
        bool stateWarns = false;
        QString size;
        bool tickable = true;
        bool revealable = true;
    };
    static Row row(const ManualBackup &record, const QTimeZone &zone = QTimeZone::systemTimeZone());

    static bool forgetEnabled(const QSet<QString> &selected, bool busy);
    static bool registerEnabled(bool busy, bool syncing);
    // The ticked ids, sorted so the command does not depend on the order of ticking.
    static QStringList forgetIDs(const QSet<QString> &selected);

    static QString forgetTitle();
    static QString forgetMessage();
    static QString panelTitle();
};
