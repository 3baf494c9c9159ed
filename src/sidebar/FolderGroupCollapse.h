#pragma once

#include <QString>
#include <QStringList>

// The stored collapse state of the folder groups: the ids of the collapsed groups, sorted by code
// point and joined with commas. Ids of groups that are gone stay until their own toggle.
class FolderGroupCollapse
{
public:
    static QStringList ids(const QString &setting);
    static bool collapsed(const QString &setting, const QString &groupID);
    // The setting after the group's toggle: its id added, or taken out when present.
    static QString toggled(const QString &setting, const QString &groupID);
};
