/*
 * Works out which photos the section shows and keeps selection, inline viewer, menu ids and
 * inspector in step with them. The shown list comes from a cache shared through the view, with the
 * place filter applied on top, and the lists derived from it are remembered in mutable members
 * until their source changes. Selection methods write to the view inside a ContentView::Change and
 * raise the grid's focus token where the grid should take the keyboard. The menu's photo ids are
 * pushed to the store, where the dispatcher reads them.
 */
#include "window/PhotosSection.h"

#include "model/CanonicalText.h"
#include "model/DisplayedFileName.h"
#include "model/PhotoListCache.h"
#include "store/BackendProtocol.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"
#include "window/ContentView.h"

#include <QFileInfo>

namespace {

std::optional<Album> findAlbum(const Catalog &catalog, const std::optional<QString> &id)
{
    // No id, no albums and an unknown id all give nullopt, so a selected album that has left the
    // catalog filters like no album at all.
    if (!id || !catalog.albums)
        return std::nullopt;
    for (const Album &album : *catalog.albums)
        if (CanonicalText::equal(album.id, *id))
            return album;
    return std::nullopt;
}

} // namespace

PhotosSection::PhotosSection(ContentView &view, Store &store) : m_view(view), m_store(store) {}

QList<Photo> PhotosSection::shownPhotos() const
{
    // The place is not among the cache's arguments, so this list ignores it and the place filter
    // has to run afterwards.
    QList<Photo> photos = m_view.shares().photoListCache.photos(
        m_store.index(), m_view.search(), m_view.selectedRoot(),
        photoOrderOf(m_view.photosByDate(), m_view.photosAscending()), m_view.jointPeople(),
        findAlbum(m_store.data(), m_view.selectedAlbum()), m_view.selectedYear());
    const auto &place = m_view.placeFilter();
    if (!place)
        return photos;
    // The heading, menus and grid ask for the list many times per change; while the unfiltered list
    // and the place stay the same, the filtered list is made once and handed back as one object, so
    // shownPhotoIDs can keep its ids too.
    if (m_placeFiltered && *place == m_placeFilter && photos.size() == m_placeSource.size() &&
        photos.constData() == m_placeSource.constData())
        return *m_placeFiltered;
    QList<Photo> kept;
    for (const Photo &photo : std::as_const(photos))
        if (place->ids.contains(photo.id))
            kept.append(photo);
    // Keeping the source list also keeps its buffer allocated, so no newer list can turn up at the
    // same address and pass the pointer comparison above by accident.
    m_placeSource = photos;
    m_placeFilter = *place;
    m_placeFiltered = kept;
    return kept;
}

QStringList PhotosSection::shownPhotoIDs() const
{
    const QList<Photo> photos = shownPhotos();
    // The unfiltered list is the index's order, whose ids the index took off the main thread.
    const PhotoOrder order = photoOrderOf(m_view.photosByDate(), m_view.photosAscending());
    const CatalogIndex &index = m_store.index();
    // Sharing the buffer with the index's own order proves that no filter took anything out, so
    // the index's ready ids fit position by position.
    if (index.photoOrderMade(order) && photos.isSharedWith(index.photoOrder(order))) {
        // Nothing of an earlier catalog is kept alive by a list taken before.
        m_idsSource = {};
        m_ids = {};
        return index.orderIDs(order);
    }
    // The cache hands back the very same list while nothing changed, so the ids are taken once.
    if (photos.size() == m_idsSource.size() && photos.constData() == m_idsSource.constData())
        return m_ids;
    // As with the place filter, holding the source makes the comparison of size and address
    // reliable.
    m_idsSource = photos;
    m_ids.clear();
    m_ids.reserve(photos.size());
    for (const Photo &photo : photos)
        m_ids.append(photo.id);
    return m_ids;
}

QList<Photo> PhotosSection::yearSourcePhotos() const
{
    const YearFilter filter = yearFilter();
    return m_view.shares().photoListCache.yearPhotos(m_store.index(), filter.search, filter.root,
                                                     filter.people, findAlbum(m_store.data(), filter.album));
}

PhotosSection::YearFilter PhotosSection::yearFilter() const
{
    return {m_view.search(), m_view.selectedRoot(), m_view.jointPeople(), m_view.selectedAlbum()};
}

QList<Photo> PhotosSection::yearSourcePhotos(const Catalog &catalog, const CatalogIndex &index,
                                             const YearFilter &filter)
{
    // A temporary cache is used in place of the view's shared one, so the call touches no state of
    // the window. That is what lets it run on any thread.
    return PhotoListCache().yearPhotos(index, filter.search, filter.root, filter.people,
                                       findAlbum(catalog, filter.album));
}

QString PhotosSection::photoTitle() const
{
    if (const auto album = findAlbum(m_store.data(), m_view.selectedAlbum()))
        return album->name;
    if (const auto &root = m_view.selectedRoot())
        if (const Root *found = m_store.index().roots.find(*root))
            return DisplayedFileName::shown(QFileInfo(found->path).fileName());
    return allPhotosTitle;
}

void PhotosSection::closeInlinePreview() const
{
    closeInlinePreview(true);
}

void PhotosSection::closeInlinePreviewOfGonePhoto() const
{
    closeInlinePreview(false);
}

void PhotosSection::closeInlinePreview(bool focusGrid) const
{
    // With no viewer open nothing happens, not even a focus change, so navigation code can call
    // this unconditionally.
    if (!m_view.inlinePreview())
        return;
    ContentView::Change change(m_view);
    m_view.setInlinePreview(std::nullopt);
    m_view.setDrawingInlineFace(false);
    // In People the photo was current only through the viewer, so the selection goes with it; in
    // Photos it stays for the grid.
    if (m_view.tab() == ContentView::peopleTab) {
        m_view.setShowInspector(false);
        m_view.setSelectedPhotoID(std::nullopt);
    }
    if (focusGrid)
        m_view.setGridFocusToken(m_view.gridFocusToken() + 1);
    // This has to follow the clearing of the preview. In Photos the menu then falls back to the
    // ticked or selected photos, in People to none.
    updateMenuPhotos();
}

bool PhotosSection::gridKeysEnabled() const
{
    return m_view.tab() == ContentView::photosTab && !m_view.preview() && !m_view.inlinePreview();
}

void PhotosSection::selectPhoto(const Photo &photo) const
{
    PerformanceTrace::record(QStringLiteral("select-photo"));
    ContentView::Change change(m_view);
    m_view.setGridFocusToken(m_view.gridFocusToken() + 1);
    m_view.setSelectedPhotoID(photo.id);
}

void PhotosSection::selectPreviewPhoto(const Photo &photo) const
{
    ContentView::Change change(m_view);
    m_view.setSelectedPhotoID(photo.id);
    if (m_view.tab() == ContentView::photosTab) {
        m_view.setCheckedPhotos({photo.id});
        m_view.setSelectionAnchor(photo.id);
    }
    // The ids are set directly because updateMenuPhotos would not do it here: it returns early
    // under the viewer sheet, and openInlinePreview sets its preview only after this call.
    m_store.setMenuPhotoIDs({photo.id});
}

void PhotosSection::openInlinePreview(const Photo &photo, const std::optional<QString> &faceID) const
{
    PerformanceTrace::record(QStringLiteral("preview-request"));
    ContentView::Change change(m_view);
    selectPreviewPhoto(photo);
    m_view.setInlinePreview(PhotoSelection{.photo = photo, .faceID = faceID});
}

void PhotosSection::selectAllPhotos() const
{
    const QStringList ids = shownPhotoIDs();
    ContentView::Change change(m_view);
    m_view.setCheckedPhotos(QSet<QString>(ids.cbegin(), ids.cend()));
    m_view.setGridFocusToken(m_view.gridFocusToken() + 1);
    // A photo already selected stays current. With a, b, c shown and nothing selected, all three
    // are ticked and a becomes the selected photo.
    if (!m_view.selectedPhotoID() && !ids.isEmpty())
        m_view.setSelectedPhotoID(ids.first());
    // This runs after the selection is settled, so a missing anchor takes the photo just chosen, a
    // in that case.
    if (!m_view.selectionAnchor())
        m_view.setSelectionAnchor(m_view.selectedPhotoID());
}

void PhotosSection::clearPhotoSelection() const
{
    ContentView::Change change(m_view);
    m_view.setCheckedPhotos({});
    m_view.setSelectedPhotoID(std::nullopt);
    m_view.setSelectionAnchor(std::nullopt);
    m_view.setGridFocusToken(m_view.gridFocusToken() + 1);
}

void PhotosSection::updateMenuPhotos() const
{
    if (m_view.preview())
        return; // the viewer sheet keeps them set to its photo
    // Starts empty and stays so outside Photos with no viewer open, which leaves the menu's photo
    // commands nothing to act on.
    QStringList ids;
    if (m_view.inlinePreview()) {
        if (m_view.selectedPhotoID())
            ids = {*m_view.selectedPhotoID()};
    } else if (m_view.tab() == ContentView::photosTab) {
        // Ticks win over the selected photo, and ticked photos that a filter hides are left out:
        // with a and x ticked and b, a shown, the menu gets only a.
        const QSet<QString> &checked = m_view.checkedPhotos();
        if (!checked.isEmpty()) {
            // In display order, so that commands on several photos act in the order the user sees.
            for (const QString &id : shownPhotoIDs())
                if (checked.contains(id))
                    ids.append(id);
        } else if (m_view.selectedPhotoID()) {
            ids = {*m_view.selectedPhotoID()};
        }
    }
    m_store.setMenuPhotoIDs(ids);
}

void PhotosSection::readInspector() const
{
    QTimer &task = m_view.shares().inspectorReadTask;
    task.stop();
    // Each call connects a new handler to the same timer. Without the disconnect, earlier handlers
    // would fire as well and ask for photos that are no longer current.
    task.disconnect();
    // A hidden inspector reads nothing: each read is a foreground command that makes the store busy.
    if (!m_view.showInspector())
        return;
    const auto &id = m_view.selectedPhotoID();
    // A missing photo or folder passes down the chain as a null pointer, so one test covers no
    // selection, a photo gone from the index, an unknown folder and an offline one.
    const Photo *photo = id ? m_store.index().photos.find(*id) : nullptr;
    const Root *root = photo ? m_store.index().roots.find(photo->root) : nullptr;
    if (!root || !root->online) {
        // Nothing can be read, so nothing of another photo may stay on show.
        m_store.setMetadata(std::nullopt);
        return;
    }
    // The id is copied, so the request concerns the photo that was current at this call even if
    // the index is rebuilt during the delay.
    QObject::connect(&task, &QTimer::timeout, &m_view, [this, photoID = photo->id] {
        m_store.run({Command::metadataPreview, photoID});
    });
    task.start(inspectorReadDelayMs);
}

void PhotosSection::performPhotoAction(KestrelaMenuAction action, const QStringList &ids) const
{
    // Until a performer has been set, photo commands are dropped silently.
    if (m_performer)
        m_performer(action, ids);
}
