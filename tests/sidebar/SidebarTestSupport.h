/*
 * Helpers that turn what the sidebar produces into plain string lists or single entries that a
 * test can compare. Failures come back as values, not as stops: a test goes on with a marker text
 * or an empty entry.
 */
#pragma once

#include "kit/ContextMenuEntry.h"
#include "support/MainWindowFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Reading what the sidebar hands over: the ids in a command's selection file, and menu entries by title.
namespace sidebar_test {

inline QStringList selectionIDs(const QString &argument)
{
    // A missing file shows up in the list itself, so the comparison that fails prints the
    // argument.
    if (!argument.startsWith(QLatin1Char('@')))
        return {QStringLiteral("<no selection file: ") + argument + QLatin1Char('>')};
    QFile file(argument.mid(1));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    QStringList ids;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array())
        ids.append(value.toString());
    return ids;
}

inline QStringList titles(const QList<ContextMenuEntry> &entries)
{
    QStringList result;
    for (const ContextMenuEntry &entry : entries)
        result.append(entry.isDivider() ? QStringLiteral("—") : entry.title);
    return result;
}

inline const ContextMenuEntry &entry(const QList<ContextMenuEntry> &entries, const QString &title)
{
    for (const ContextMenuEntry &candidate : entries)
        if (candidate.title == title)
            return candidate;
    // Static, because the caller gets a reference that must outlive this call.
    static const ContextMenuEntry none;
    ADD_FAILURE() << "no entry " << title.toStdString();
    return none;
}

} // namespace sidebar_test
