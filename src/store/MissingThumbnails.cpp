/*
 * Gathers the online folders, then their photos, and last tests the faces of those photos,
 * returning at the first picture that is gone.
 */
#include "store/MissingThumbnails.h"

#include <QFileInfo>
#include <QSet>

namespace MissingThumbnails {

bool any(const Catalog &catalog, const FileExists &exists)
{
    QSet<QString> onlineRoots;
    for (const Root &root : catalog.roots)
        if (root.online)
            onlineRoots.insert(root.id);
    // An empty path names no picture, so it does not count as gone.
    const auto gone = [&exists](const QString &path) { return !path.isEmpty() && !exists(path); };
    QSet<QString> reachablePhotos;
    for (const Photo &photo : catalog.photos) {
        if (!onlineRoots.contains(photo.root))
            continue;
        if (gone(photo.thumb))
            return true;
        // Faces carry only a photo id, so this set is how the folder check reaches them.
        reachablePhotos.insert(photo.id);
    }
    for (const Face &face : catalog.faces)
        if (reachablePhotos.contains(face.photo) && gone(face.thumb))
            return true;
    return false;
}

bool any(const Catalog &catalog)
{
    return any(catalog, [](const QString &path) { return QFileInfo::exists(path); });
}

} // namespace MissingThumbnails
