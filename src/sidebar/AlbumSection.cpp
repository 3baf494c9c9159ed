/*
 * Builds the menus of the photo and people albums, lays the current selection over their sidebar
 * rows and carries out clicks on them. Rows come from the store's catalog through
 * SidebarCatalogRows, and the view's tab and selection decide which one is highlighted. A click
 * writes the new selection back to the view, where the next call for rows reads it. Menu entries
 * change no album themselves: they set a draft or a deletion candidate on the view.
 */
#include "sidebar/AlbumSection.h"

#include "sidebar/SidebarCatalogRows.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PhotosSection.h"

namespace {

// Out of line: inlined into the setter's copy, GCC 12 at -O3 takes the new draft's empty album for
// uninitialised.
[[gnu::noinline]] std::optional<PeopleAlbumDraft> newPeopleAlbumDraft()
{
    return PeopleAlbumDraft();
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
    // The commands run after this method has returned, so they capture the view's pointer by value
    // and need the view to outlive the menu.
    ContentView *view = &m_view;
    return {
        // Photos ticked when the menu is chosen go into the new album rather than being dropped.
        ContextMenuEntry::command(
            QStringLiteral("Из фотографий…"),
            [view] { view->setAlbumDraft(AlbumDraft::ofChecked(view->checkedPhotos())); }),
        ContextMenuEntry::command(QStringLiteral("Из людей…"),
                                  [view] { view->setPeopleAlbumDraft(newPeopleAlbumDraft()); }),
    };
}

QList<SidebarRow> AlbumSection::albumRows() const
{
    return albumRows(SidebarCatalogRows::albumRows(m_store.data(), m_store.index()));
}

QList<SidebarRow> AlbumSection::peopleAlbumRows() const
{
    return peopleAlbumRows(SidebarCatalogRows::peopleAlbumRows(m_store.data(), m_store.index()));
}

QList<SidebarRow> AlbumSection::albumRows(QList<SidebarRow> catalogRows) const
{
    // An album stays selected in the view while another tab is shown; passing no id then keeps its
    // row from being highlighted.
    const bool photos = m_view.tab() == ContentView::photosTab;
    return SidebarCatalogRows::highlighted(std::move(catalogRows),
                                           photos ? m_view.selectedAlbum() : std::nullopt);
}

QList<SidebarRow> AlbumSection::peopleAlbumRows(QList<SidebarRow> catalogRows) const
{
    // A selected person takes the highlight off the people album, even on the people tab.
    const bool people = m_view.tab() == ContentView::peopleTab && !m_view.selectedPerson();
    return SidebarCatalogRows::highlighted(std::move(catalogRows),
                                           people ? m_view.selectedPeopleAlbum() : std::nullopt);
}

void AlbumSection::selectAlbum(const QString &albumID) const
{
    // Lives to the end of the method, so the preview's closing and all the setters fall within one
    // Change.
    ContentView::Change change(m_view);
    m_photos.closeInlinePreview();
    m_view.setPlaceFilter(std::nullopt);
    m_view.setTab(ContentView::photosTab);
    m_view.setSelectedAlbum(albumID);
    // Album and folder exclude each other: FolderSection::selectFolder sets the root and clears
    // the album in turn, so at most one of the two sections has a highlighted row after a click.
    m_view.setSelectedRoot(std::nullopt);
    m_view.setCheckedPhotos({});
}

void AlbumSection::selectPeopleAlbum(const QString &albumID) const
{
    ContentView::Change change(m_view);
    m_view.setTab(ContentView::peopleTab);
    m_view.setPeopleMode(ContentView::allMode);
    m_view.setSelectedPeopleAlbum(albumID);
    // peopleAlbumRows highlights the album only with no person selected, so a person left over
    // here would hide the row just clicked.
    m_view.setSelectedPerson(std::nullopt);
    m_view.setSearch(QString());
}

QList<ContextMenuEntry> AlbumSection::albumActions(const Album &album) const
{
    // Each command holds its own copy of the album, so it acts on the album as it was when the
    // menu was built, even if the catalog changes meanwhile.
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
