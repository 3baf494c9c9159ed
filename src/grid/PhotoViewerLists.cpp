/*
 * Works out which photos a viewer steps through from the view, section and store as they stand at
 * the moment of the call. It keeps no list of its own, only references that must outlive it.
 * previewPhotos tries its cases in a fixed order and ends with the whole catalog;
 * inlineViewerPhotos reuses it but puts an empty list in place of that last case.
 */
#include "grid/PhotoViewerLists.h"

#include "model/CatalogIndex.h"
#include "store/Store.h"
#include "window/ContentView.h"
#include "window/PhotosSection.h"

PhotoViewerLists::PhotoViewerLists(ContentView &view, PhotosSection &section, Store &store)
    : m_view(view), m_section(section), m_store(store)
{
}

bool PhotoViewerLists::photosSection() const
{
    return m_view.tab() == ContentView::photosTab;
}

bool PhotoViewerLists::personOpen() const
{
    const auto &person = m_view.selectedPerson();
    // A selected person who is no longer in the index does not count as open.
    return person && m_store.index().people.contains(*person);
}

QList<Photo> PhotoViewerLists::previewPhotos() const
{
    if (photosSection())
        return m_section.shownPhotos();
    const CatalogIndex &index = m_store.index();
    if (m_view.peopleMode() == ContentView::ignoredMode)
        return index.photosOfFaces(index.faceTables().ignoredFaces().toList());
    if (personOpen()) {
        PersonFaceListCache &cache = m_view.shares().personFaceListCache;
        const QString &person = *m_view.selectedPerson();
        const PhotoOrder order = photoOrderOf(m_view.personByDate(), m_view.personAscending());
        QList<Face> faces = cache.faces(index, person, order, 1);
        faces += cache.faces(index, person, order, 0);
        return index.photosOfFaces(faces);
    }
    return m_store.data().photos;
}

QList<Photo> PhotoViewerLists::inlineViewerPhotos() const
{
    if (photosSection() || personOpen() || m_view.peopleMode() == ContentView::ignoredMode)
        return previewPhotos();
    return {};
}
