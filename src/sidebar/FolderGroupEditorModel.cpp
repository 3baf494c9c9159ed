/*
 * Holds the edited name and ticks apart from the draft they started from, and turns them into one
 * store command. Counting, the save rule and the command all use visibleSelection, so they agree
 * on which folders matter.
 */
#include "sidebar/FolderGroupEditorModel.h"

#include "model/IdSet.h"
#include "model/JsonWriter.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

// The name and ticks are read from m_draft, since the parameter has been moved from; m_draft must
// stay declared before them.
FolderGroupEditorModel::FolderGroupEditorModel(FolderGroupDraft draft)
    : m_draft(std::move(draft)), m_name(m_draft.name),
      m_selected(m_draft.roots.cbegin(), m_draft.roots.cend())
{
}

QString FolderGroupEditorModel::title() const
{
    return editsGroup() ? QStringLiteral("Изменить группу папок") : QStringLiteral("Группа папок");
}

void FolderGroupEditorModel::setTicked(const QString &rootID, bool ticked)
{
    if (ticked)
        m_selected.insert(rootID);
    else
        m_selected.remove(rootID);
}

QStringList FolderGroupEditorModel::visibleSelection(const Catalog &catalog) const
{
    const IdSet selected = IdSet::of(m_selected);
    QStringList ids;
    // Walking the catalog gives its order: ticks c, a, x over folders a, b, c give a, c.
    for (const Root &root : catalog.roots)
        if (selected.contains(root.id))
            ids.append(root.id);
    return ids;
}

std::optional<QString> FolderGroupEditorModel::groupLine(const Catalog &catalog, const QString &rootID)
{
    for (const FolderGroup &group : catalog.folderGroups.value_or(QList<FolderGroup>()))
        if (IdSet::of(group.roots).contains(rootID))
            return QStringLiteral("Группа: ") + group.name;
    return std::nullopt;
}

bool FolderGroupEditorModel::saveEnabled(const Store &store) const
{
    if (store.busy() || m_name.trimmed().isEmpty())
        return false;
    // A new group needs two folders, while an existing one may shrink to one.
    return visibleSelection(store.data()).size() >= (editsGroup() ? 1 : 2);
}

bool FolderGroupEditorModel::save(Store &store) const
{
    if (!saveEnabled(store))
        return false;
    // An empty group id goes out for a new group.
    store.run({Command::saveRootGroup, m_draft.groupID.value_or(QString()), m_name,
               jsonTextOfStrings(visibleSelection(store.data()))});
    return true;
}
