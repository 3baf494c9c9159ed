#pragma once

#include "model/Catalog.h"
#include "model/DecisionUpdate.h"
#include "model/PhotoTable.h"
#include "model/PhotoUpdate.h"

#include <QStringList>

// How the backend's partial answers are laid over the catalog: changed records are removed and
// appended anew at the end of their lists; everything else keeps its place. One pass per list,
// with sets of ids; canonically equivalent ids are one id.
class CatalogChanges
{
public:
    // A face decision. With `photoID` the update carries that photo's complete face list; faces
    // named by the update (changed or removed) are replaced wherever they were, so a face moved to
    // another photo is never left behind twice.
    static Catalog withDecision(Catalog catalog, const DecisionUpdate &update);

    // A change of photos: new or changed photos, removed photos with their faces, places, missing
    // entries and album entries.
    static Catalog withPhotoUpdate(Catalog catalog, const PhotoUpdate &update);

    // The files whose pictures must be loaded anew when `next` replaces `previous`: the path and the
    // thumbnail of every photo whose stamp changed, and of new photos when `includeNew`.
    static QStringList changedImagePaths(const PhotoTable &previous, const QList<Photo> &next,
                                         bool includeNew);
};
