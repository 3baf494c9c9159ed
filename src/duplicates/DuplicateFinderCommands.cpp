/*
 * Turns the finder's requests into store commands: plain arguments for a load or a whole-catalog
 * scan, a JSON selection for a scoped scan, ids for the trash check.
 */
#include "duplicates/DuplicateFinderCommands.h"

#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

void DuplicateFinderCommands::load() const
{
    m_store.run({Command::duplicatesLoad});
}

void DuplicateFinderCommands::scan(const QString &level,
                                   const std::optional<DuplicateSearchScope> &scope) const
{
    // A scope with an empty folder list still goes out as a selection, not as a whole-catalog
    // scan.
    if (scope) {
        JsonWriter json;
        encodeJson(json, *scope);
        m_store.runSelection(Command::duplicatesScan, json.data(), {level});
    } else {
        m_store.run({Command::duplicatesScan, level});
    }
}

void DuplicateFinderCommands::validate(const QList<DuplicateMember> &files) const
{
    QStringList ids;
    ids.reserve(files.size());
    for (const DuplicateMember &member : files)
        ids.append(member.id);
    m_store.runIDs(Command::duplicatesValidate, ids);
}
