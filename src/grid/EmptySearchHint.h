#pragma once

#include "model/Photo.h"

#include <QList>
#include <QString>
#include <optional>

// What the photo grid says when a search leaves it empty; nothing while photos are shown or no search
// is typed. A year or a place chosen earlier may hide every match while the year strip is out of
// sight: the hint then names that filter, what it hides and how to lift it. Otherwise, until the
// photos' metadata has been read into the search index a search finds file names and places only,
// which is worth saying: the user may be looking for a caption or a keyword.
namespace EmptySearchHint {

struct Search
{
    QString text;
    qsizetype shownCount = 0;
    // What the same search finds with the year and the place filters set aside.
    qsizetype foundWithoutYearAndPlace = 0;
    std::optional<QString> year = {};
    bool yearStripShown = false;
    // The place filter's title.
    std::optional<QString> place = {};
};

std::optional<QString> text(const Search &search, const QList<Photo> &catalogPhotos);

} // namespace EmptySearchHint
