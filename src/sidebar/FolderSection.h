#pragma once

#include "kit/ContextMenuEntry.h"
#include "model/Catalog.h"
#include "sidebar/SidebarRow.h"

#include <QList>
#include <QString>
#include <optional>

class ContentView;
class PhotosSection;
class Store;
struct WindowServices;

// The section "Папки и диски": the added folders with their availability, gathered under their
// folder groups, and what the folders' and groups' menus and clicks do.
class FolderSection
{
public:
    FolderSection(ContentView &view, Store &store, PhotosSection &photos, const WindowServices &services);

    // "Создать группу папок…" needs two folders and an idle store.
    bool createGroupEnabled() const;
    // Why it is off while there are too few folders; empty otherwise.
    QString createGroupHelp() const;
    void createGroup() const;
    // Group headers with their members (unless collapsed), then the ungrouped folders; groups
    // without a folder of the catalog are left out.
    QList<SidebarRow> rows() const;
    // The same laid over the catalog's rows (`SidebarCatalogRows::folders`).
    QList<SidebarRow> rows(const QList<SidebarRow> &catalogRows) const;

    void selectFolder(const QString &rootID) const;
    void toggleFolderGroup(const QString &groupID) const;
    bool folderGroupCollapsed(const QString &groupID) const;

    // The menu of a folder (its row's menu button and context menu) and of a group header.
    QList<ContextMenuEntry> folderActions(const Root &root) const;
    QList<ContextMenuEntry> groupActions(const FolderGroup &group) const;

    // The number of the folder's photos among the photos, missing and acknowledged missing photos.
    static qint64 purgeCount(const Catalog &catalog, const QString &rootID);
    // The catalog's folders in catalog order whose ids the group lists.
    static QList<Root> members(const Catalog &catalog, const FolderGroup &group);

private:
    void relink(const Root &root) const;

    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
    const WindowServices &m_services;
};
