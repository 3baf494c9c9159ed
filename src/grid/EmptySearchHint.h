#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>

// What the photo grid says when a search leaves it empty; nothing while photos are shown or no search
// is typed. Until the photos' metadata has been read into the search index a search finds file names
// and places only, which is worth saying: the user may be looking for a caption or a keyword.
namespace EmptySearchHint {

std::optional<QString> text(const QString &search, qsizetype shownCount, const QList<Photo> &catalogPhotos);

} // namespace EmptySearchHint
