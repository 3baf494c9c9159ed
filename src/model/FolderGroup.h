#pragma once

#include <QList>
#include <QString>

// Folders shown as one collapsible group in the sidebar.
struct FolderGroup
{
    QString id = {};
    QString name = {};
    // Ids of the Roots in the group.
    QList<QString> roots = {};
};
