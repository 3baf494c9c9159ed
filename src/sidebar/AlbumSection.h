#pragma once

#include "kit/ContextMenuEntry.h"
#include "model/Album.h"
#include "model/PeopleAlbum.h"
#include "sidebar/SidebarRow.h"

#include <QList>

class CatalogIndex;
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

    void selectAlbum(const QString &albumID) const;
    void selectPeopleAlbum(const QString &albumID) const;
    QList<ContextMenuEntry> albumActions(const Album &album) const;
    QList<ContextMenuEntry> peopleAlbumActions(const PeopleAlbum &album) const;

    // The album's photos that the catalog holds; a people album's people who own a face.
    static qint64 photoCount(const Album &album, const CatalogIndex &index);
    static qint64 memberCount(const PeopleAlbum &album, const CatalogIndex &index);

private:
    ContentView &m_view;
    Store &m_store;
    PhotosSection &m_photos;
};
