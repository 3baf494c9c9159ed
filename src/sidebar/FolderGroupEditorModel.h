#pragma once

#include "model/Root.h"
#include "window/FolderGroupDraft.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Store;
struct Catalog;

// What the folder-group editor shows and sends, without its widgets: the name, the ticked folders,
// each folder's group line, the save rule and the one "save-root-group" command.
class FolderGroupEditorModel
{
public:
    explicit FolderGroupEditorModel(FolderGroupDraft draft);

    bool editsGroup() const { return !m_draft.groupID.value_or(QString()).isEmpty(); }
    QString title() const;
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool ticked(const QString &rootID) const { return m_selected.contains(rootID); }
    void setTicked(const QString &rootID, bool ticked);

    // The ticked folders the catalog holds, in catalog order: what is counted and sent.
    QStringList visibleSelection(const Catalog &catalog) const;
    // "Группа: " and the name of the first group listing the folder, or none.
    static std::optional<QString> groupLine(const Catalog &catalog, const QString &rootID);
    bool saveEnabled(const Store &store) const;
    // Sends "save-root-group" and answers true; false when saving is not allowed.
    bool save(Store &store) const;

private:
    FolderGroupDraft m_draft;
    QString m_name;
    // May hold folders that left the catalog; they are never shown, counted or sent.
    QSet<QString> m_selected;
};
