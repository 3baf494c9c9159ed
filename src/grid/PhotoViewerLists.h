#pragma once

#include "model/Photo.h"

#include <QList>

class ContentView;
class PhotosSection;
class Store;

// The photo lists that the viewers step through, in either section of the window.
class PhotoViewerLists
{
public:
    PhotoViewerLists(ContentView &view, PhotosSection &section, Store &store);

    // What the viewer sheet steps through: the shown photos; in the people section the photos of the
    // ignored faces, or of the open person's faces (confirmed first), or else the whole catalog.
    QList<Photo> previewPhotos() const;
    // What the inline viewer steps through: as above, but nothing in the people section's lists.
    QList<Photo> inlineViewerPhotos() const;

private:
    bool photosSection() const;
    bool personOpen() const;

    ContentView &m_view;
    PhotosSection &m_section;
    Store &m_store;
};
