#pragma once

#include "sidebar/SidebarCatalogRows.h"
#include "store/CatalogWork.h"

#include <QWidget>

class MainWindowController;
class QMenu;
class QPushButton;
class SidebarList;
class SidebarNavigation;
class SidebarSection;

// The main window's left column: the navigation rows, then the sections "Папки и диски", "Альбомы"
// and "Люди", each collapsible with its stored flag. A new catalog's rows and counts are worked out on a
// pool thread while the rows of the one before stay on show; the window's highlights and collapsed
// groups are laid over them again when they arrive, the store's busy flag or a window field they show
// changes, and lists are repainted only when their rows differ.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    SidebarView(MainWindowController &window, SidebarNavigation &navigation, QWidget *parent = nullptr);

    SidebarList *navigationList() const { return m_navigation; }
    SidebarList *folderList() const { return m_folders; }
    SidebarList *albumList() const { return m_albums; }
    SidebarList *peopleList() const { return m_people; }
    SidebarSection *folderSection() const { return m_folderSection; }
    SidebarSection *albumSection() const { return m_albumSection; }
    SidebarSection *peopleSection() const { return m_peopleSection; }
    QPushButton *createGroupButton() const { return m_createGroup; }
    QPushButton *createAlbumButton() const { return m_createAlbum; }

    // Lays the window over the latest catalog rows and repaints the lists whose rows changed.
    void refresh();
    // Shows the rows of the store's current catalog (what the pool's work delivers).
    void setCatalogRows(SidebarCatalogRows rows);
    // Whether a new catalog's rows are still being worked out.
    bool catalogRowsPending() const { return m_work.running(); }
    // The menu a row would show; built from the entries at the time it is asked for.
    void fillMenu(QMenu &menu, SidebarList *list, int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The expanded sections share the column's height by rows (`SidebarSectionShares`).
    void shareHeight();
    void activate(SidebarList *list, int index);
    void showMenu(SidebarList *list, int index, const QPoint &globalPosition);

    MainWindowController &m_window;
    SidebarNavigation &m_sidebar;
    SidebarList *m_navigation;
    SidebarSection *m_folderSection;
    QPushButton *m_createGroup;
    SidebarList *m_folders;
    SidebarSection *m_albumSection;
    QPushButton *m_createAlbum;
    QMenu *m_createAlbumMenu;
    SidebarList *m_albums;
    qsizetype m_photoAlbumCount = 0;
    SidebarSection *m_peopleSection;
    SidebarList *m_people;
    bool m_dirty = false;
    SidebarCatalogRows m_catalogRows;
    CatalogWork m_work;
};
