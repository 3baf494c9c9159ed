#pragma once

#include "kit/ContextMenuEntry.h"
#include "sidebar/AlbumSection.h"
#include "sidebar/FolderSection.h"
#include "sidebar/SidebarCatalogRows.h"
#include "sidebar/SidebarRow.h"

#include <QList>

class MainWindowController;

// The sidebar's members of the main window: the five navigation rows, the sections of folders,
// albums and people, and what their clicks and menus do. The sidebar keeps no state of its own: it
// reads the store and the window state and changes only window fields or sends commands.
class SidebarNavigation
{
public:
    enum class Destination
    {
        allPhotos,
        people,
        unnamedPeople,
        suggestions,
        ignored,
    };

    explicit SidebarNavigation(MainWindowController &window);

    // The five rows "Все фотографии" … "Не распознавать"; a row's id is its destination's number.
    QList<SidebarRow> navigationRows() const;
    QList<SidebarRow> navigationRows(const SidebarCatalogRows::NavigationCounts &counts) const;
    void navigate(Destination destination) const;

    // The named people of the index's active people, in its order.
    QList<SidebarRow> personRows() const;
    // The same laid over the catalog's rows (`SidebarCatalogRows::people`).
    QList<SidebarRow> personRows(QList<SidebarRow> catalogRows) const;
    void openPerson(const QString &personID) const;

    FolderSection &folders() { return m_folders; }
    AlbumSection &albums() { return m_albums; }
    const FolderSection &folders() const { return m_folders; }
    const AlbumSection &albums() const { return m_albums; }

    // The menus of the rows, by the row's id; empty when the catalog no longer holds the item.
    QList<ContextMenuEntry> folderActions(const QString &rootID) const;
    QList<ContextMenuEntry> groupActions(const QString &groupID) const;
    QList<ContextMenuEntry> albumActions(const QString &albumID) const;
    QList<ContextMenuEntry> peopleAlbumActions(const QString &albumID) const;
    QList<ContextMenuEntry> personMenu(const QString &personID) const;

private:
    MainWindowController &m_window;
    FolderSection m_folders;
    AlbumSection m_albums;
};
