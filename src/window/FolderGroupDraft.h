#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// What opens the folder-group editor: the group to edit (none: a new group), its name and folders.
struct FolderGroupDraft
{
    QUuid id = QUuid::createUuid();
    std::optional<QString> groupID = {};
    QString name = {};
    QStringList roots = {};
};
