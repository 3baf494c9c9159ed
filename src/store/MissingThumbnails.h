#pragma once

#include "model/Catalog.h"

#include <QString>
#include <functional>

// Whether a catalog names a thumbnail or a face picture that is not on disk for a photo whose folder
// is online: a restored backup may name pictures a purge or a compaction deleted since. The background
// file check makes them again; photos of offline folders keep their placeholders until it finds the
// folder. Looks at every file, so it runs off the main thread.
namespace MissingThumbnails {

using FileExists = std::function<bool(const QString &path)>;

bool any(const Catalog &catalog, const FileExists &exists);
bool any(const Catalog &catalog);

} // namespace MissingThumbnails
