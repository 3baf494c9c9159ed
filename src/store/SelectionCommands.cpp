/*
 * Writes ids or other JSON to a selection file and has the store run a command that names it.
 * argument() does the writing and hands a failure to the store as its error; the methods that
 * build commands place its result among their arguments and run nothing when there is none.
 */
#include "store/SelectionCommands.h"

#include "model/JsonWriter.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

SelectionCommands::SelectionCommands(Store &store, const QString &folder) : m_store(store), m_files(folder) {}

std::optional<QString> SelectionCommands::argument(const QByteArray &json)
{
    const SelectionFiles::Written file = m_files.write(json);
    if (!file.error.isEmpty()) {
        m_store.setError(file.error);
        return std::nullopt;
    }
    return QLatin1Char('@') + file.path;
}

bool SelectionCommands::run(const QString &name, const QByteArray &selectionJson, const QStringList &before)
{
    const std::optional<QString> selection = argument(selectionJson);
    if (!selection)
        return false;
    m_store.run(QStringList{name} + before + QStringList{*selection});
    return true;
}

bool SelectionCommands::runIDs(const QString &name, const QStringList &ids, const QStringList &before)
{
    return run(name, jsonTextOfStrings(ids).toUtf8(), before);
}

void SelectionCommands::photoCommand(const QString &name, const QStringList &ids, const QStringList &after)
{
    if (const std::optional<QString> selection = argument(jsonTextOfStrings(ids).toUtf8()))
        m_store.run(QStringList{name, *selection} + after);
}

bool SelectionCommands::cleanUpStorage(const StorageInfo &report, const QStringList &ids)
{
    QStringList sent;
    QSet<QString> paths;
    // Walking the report rather than `ids` gives the report's order and drops ids it does not
    // list.
    for (const StorageEntry &entry : report.entries) {
        if (entry.isProtected || !ids.contains(entry.id))
            continue;
        sent.append(entry.id);
        paths.insert(entry.path);
    }
    if (sent.isEmpty())
        return false;
    // Remembered before the command is sent, so the paths are there when its answer comes. Uniting
    // keeps those of an earlier clean-up from the same listing.
    m_storageCleanups[report.token].unite(paths);
    return runIDs(Command::storageTrash, sent, {report.token});
}
