#include "sidebar/AlbumSection.h"

#include "model/CanonicalText.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PhotosSection.h"

#include <algorithm>

namespace {

bool selected(const std::optional<QString> &selection, const QString &id)
{
    return selection && CanonicalText::equal(*selection, id);
}

// Out of line: inlined into the setter's copy, GCC 12 at -O3 takes the new draft's empty album for
// uninitialised.
[[gnu::noinline]] std::optional<PeopleAlbumDraft> newPeopleAlbumDraft()
{
    return PeopleAlbumDraft();
}

// The rows of photo albums and of people albums: one per album, the selected one highlighted.
template <typename Collection, typename Count>
QList<SidebarRow> collectionRows(const QList<Collection> &albums, SidebarSymbol symbol,
                                 const std::optional<QString> &selection, Count count)
{
    QList<SidebarRow> rows;
    rows.reserve(albums.size());
    for (const Collection &album : albums) {
        SidebarRow row;
        row.id = album.id;
        row.title = album.name;
        row.symbol = symbol;
        row.active = selected(selection, album.id);
        row.count = count(album);
        rows.append(row);
    }
    return rows;
}

} // namespace

AlbumSection::AlbumSection(ContentView &view, Store &store, PhotosSection &photos)
    : m_view(view), m_store(store), m_photos(photos)
{
}

bool AlbumSection::createEnabled() const
{
    return !m_store.busy();
}

QList<ContextMenuEntry> AlbumSection::createEntries() const
{
    ContentView *view = &m_view;
    return {
        ContextMenuEntry::command(QStringLiteral("Из фотографий…"),
                                  [view] { view->setAlbumDraft(AlbumDraft()); }),
        ContextMenuEntry::command(QStringLiteral("Из людей…"),
                                  [view] { view->setPeopleAlbumDraft(newPeopleAlbumDraft()); }),
    };
}

qint64 AlbumSection::photoCount(const Album &album, const CatalogIndex &index)
{
    return std::count_if(album.photos.cbegin(), album.photos.cend(),
                         [&](const QString &id) { return index.photos.contains(id); });
}

qint64 AlbumSection::memberCount(const PeopleAlbum &album, const CatalogIndex &index)
{
    const auto &owners = index.faceTables().ownerFaces();
    return std::count_if(album.people.cbegin(), album.people.cend(),
                         [&](const QString &id) { return owners.contains(id); });
}

QList<SidebarRow> AlbumSection::albumRows() const
{
    const CatalogIndex &index = m_store.index();
    const bool photos = m_view.tab() == ContentView::photosTab;
    return collectionRows(m_store.data().albums.value_or(QList<Album>()), SidebarSymbol::folder,
                          photos ? m_view.selectedAlbum() : std::nullopt,
                          [&](const Album &album) { return photoCount(album, index); });
}

QList<SidebarRow> AlbumSection::peopleAlbumRows() const
{
    const CatalogIndex &index = m_store.index();
    const bool people = m_view.tab() == ContentView::peopleTab && !m_view.selectedPerson();
    return collectionRows(m_store.data().peopleAlbums.value_or(QList<PeopleAlbum>()),
                          SidebarSymbol::folderPerson, people ? m_view.selectedPeopleAlbum() : std::nullopt,
                          [&](const PeopleAlbum &album) { return memberCount(album, index); });
}

void AlbumSection::selectAlbum(const QString &albumID) const
{
    ContentView::Change change(m_view);
    m_photos.closeInlinePreview();
    m_view.setPlaceFilter(std::nullopt);
    m_view.setTab(ContentView::photosTab);
    m_view.setSelectedAlbum(albumID);
    m_view.setSelectedRoot(std::nullopt);
    m_view.setCheckedPhotos({});
}

void AlbumSection::selectPeopleAlbum(const QString &albumID) const
{
    ContentView::Change change(m_view);
    m_view.setTab(ContentView::peopleTab);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSelectedPeopleAlbum(albumID);
    m_view.setSelectedPerson(std::nullopt);
    m_view.setSearch(QString());
}

QList<ContextMenuEntry> AlbumSection::albumActions(const Album &album) const
{
    ContentView *view = &m_view;
    return {
        ContextMenuEntry::command(QStringLiteral("Переименовать…"),
                                  [view, album] { view->setAlbumDraft(AlbumDraft::make(album, {})); }),
        ContextMenuEntry::command(QStringLiteral("Удалить альбом…"),
                                  [view, album] { view->setDeleteAlbum(album); }),
    };
}

QList<ContextMenuEntry> AlbumSection::peopleAlbumActions(const PeopleAlbum &album) const
{
    ContentView *view = &m_view;
    return {
        ContextMenuEntry::command(QStringLiteral("Изменить состав и название…"),
                                  [view, album] {
                                      PeopleAlbumDraft draft;
                                      draft.album = album;
                                      view->setPeopleAlbumDraft(draft);
                                  }),
        ContextMenuEntry::command(QStringLiteral("Удалить альбом…"),
                                  [view, album] { view->setDeletePeopleAlbum(album); }),
    };
}
