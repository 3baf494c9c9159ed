/*
 * Tracks the current photo by id and resolves it afresh on each request, so a changed catalog row
 * shows up. Position and moves build on that resolved photo, within the fixed list given at
 * construction.
 */
#include "viewer/PreviewNavigation.h"

#include "model/CanonicalText.h"
#include "model/PhotoTable.h"

PreviewNavigation::PreviewNavigation(Photo originalPhoto, QList<Photo> photos)
    : m_originalPhoto(std::move(originalPhoto)), m_photos(std::move(photos))
{
}

Photo PreviewNavigation::photo(const PhotoTable &catalog) const
{
    const QString key = m_currentPhotoID.value_or(m_originalPhoto.id);
    if (const Photo *catalogued = catalog.find(key))
        return *catalogued;
    // A photo gone from the catalog falls back to its listed copy, then to the original.
    if (m_currentPhotoID) {
        for (const Photo &listed : m_photos)
            if (CanonicalText::equal(listed.id, *m_currentPhotoID))
                return listed;
    }
    return m_originalPhoto;
}

qsizetype PreviewNavigation::position(const PhotoTable &catalog) const
{
    const QString id = photo(catalog).id;
    for (qsizetype i = 0; i < m_photos.size(); ++i)
        if (CanonicalText::equal(m_photos[i].id, id))
            return i;
    // A photo outside the list has no position, so `canMove` refuses both directions.
    return -1;
}

bool PreviewNavigation::canMove(int step, const PhotoTable &catalog) const
{
    const qsizetype i = position(catalog);
    if (i < 0)
        return false;
    const qsizetype target = i + step;
    return target >= 0 && target < m_photos.size();
}

std::optional<Photo> PreviewNavigation::move(int step, const PhotoTable &catalog)
{
    if (!canMove(step, catalog))
        return std::nullopt;
    // `canMove` has checked the index: in a list of 3, position 2 with step 1 gives 3 and is
    // refused.
    const Photo target = m_photos[position(catalog) + step];
    m_currentPhotoID = target.id;
    return target;
}
