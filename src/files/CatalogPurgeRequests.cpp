/*
 * Fills purge requests so that each names one kind of target, rootID for a folder or photoIDs for
 * a list; CatalogPurgeSheet::purge() picks its command by whether rootID is set.
 */
#include "files/CatalogPurgeRequests.h"

#include "files/SheetText.h"

namespace CatalogPurgeRequests {

CatalogPurgeRequest forRoot(const Root &root, qint64 photos)
{
    CatalogPurgeRequest request;
    request.rootID = root.id;
    request.title = SheetText::lastComponent(root.path);
    request.count = photos;
    return request;
}

CatalogPurgeRequest forArchivedRoot(const ArchivedRoot &root)
{
    CatalogPurgeRequest request;
    request.rootID = root.id;
    request.title = SheetText::lastComponent(root.path);
    request.count = root.photos;
    return request;
}

// Leaves rootID unset, which routes the request to the photo list. The count is the list's length,
// so a repeated id counts twice.
CatalogPurgeRequest forPhotos(const QStringList &ids)
{
    CatalogPurgeRequest request;
    request.photoIDs = ids;
    request.title = QStringLiteral("Выбранные фотографии");
    request.count = ids.size();
    return request;
}

} // namespace CatalogPurgeRequests
