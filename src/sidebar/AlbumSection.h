#pragma once

#include "kit/ContextMenuEntry.h"
#include "model/Album.h"
#include "model/PeopleAlbum.h"
#include "sidebar/SidebarRow.h"

#include <QList>

class ContentView;
class PhotosSection;
class Store;

// The section "Альбомы": the photo albums and then the people albums of the catalog, their counts,
// clicks and menus, and the menu "Создать альбом…".
class AlbumSection
{
public:
    AlbumSection(ContentView &view, Store &store, PhotosSection &photos);

    // The menu "Создать альбом…" waits while the store is busy.
    bool createEnabled() const;
    QList<ContextMenuEntry> createEntries() const;

    QList<SidebarRow> albumRows() const;
    QList<SidebarRow> peopleAlbumRows() const;
    // The same laid over the catalog's rows (`SidebarCatalogRows::albums`, `peopleAlbums`).
    QList<SidebarRow> albumRows(QList<SidebarRow> catalogRows) const;
    QList<SidebarRow> peopleAlbumRows(QList<SidebarRow> catalogRows) const;

    void selectAlbum(const QString &albumID) const;
    void selectPeopleAlbum(const QString &albumID) const;
    QList<ContextMenuEntry> albumActions(const Album &album) const;
    QList<ContextMenuEntry> peopleAlbumActions(const PeopleAlbum &album) const;

private:
    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
};
