#pragma once

#include "model/ArchivedRoot.h"
#include "model/Root.h"
#include "window/CatalogPurgeRequest.h"

#include <QStringList>

// The three kinds of purge request: a folder still added (with the photos counted over the catalog's
// photos, missing and acknowledged missing photos), a folder taken out of the program, and a list of
// photos. Each is a new request with its own identity.
namespace CatalogPurgeRequests {

CatalogPurgeRequest forRoot(const Root &root, qint64 photos);
CatalogPurgeRequest forArchivedRoot(const ArchivedRoot &root);
CatalogPurgeRequest forPhotos(const QStringList &ids);

} // namespace CatalogPurgeRequests
