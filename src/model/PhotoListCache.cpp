#include "model/PhotoListCache.h"

#include "model/IdSet.h"
#include "model/PhotoTextSearch.h"
#include "model/PhotoYear.h"

#include <algorithm>

QList<Photo> PhotoListCache::photos(const CatalogIndex &index, const QString &search,
                                    const std::optional<QString> &root, bool byDate, bool ascending,
                                    const QSet<QString> &people, const std::optional<Album> &album,
                                    const std::optional<QString> &year)
{
    Key key{filterKey(index, search, root, people, album), byDate, ascending, year};
    if (m_key == key)
        return m_value;
    m_value = matches(index, search, root, people, album, year, index.photoOrder(byDate, ascending));
    m_key = std::move(key);
    return m_value;
}

QList<Photo> PhotoListCache::yearPhotos(const CatalogIndex &index, const QString &search,
                                        const std::optional<QString> &root, const QSet<QString> &people,
                                        const std::optional<Album> &album)
{
    FilterKey key = filterKey(index, search, root, people, album);
    if (m_yearKey == key)
        return m_yearValue;
    m_yearValue = matches(index, search, root, people, album, std::nullopt, index.photoOrder(true, true));
    m_yearKey = std::move(key);
    return m_yearValue;
}

PhotoListCache::FilterKey PhotoListCache::filterKey(const CatalogIndex &index, const QString &search,
                                                    const std::optional<QString> &root,
                                                    const QSet<QString> &people,
                                                    const std::optional<Album> &album)
{
    QList<QString> sortedPeople(people.begin(), people.end());
    std::sort(sortedPeople.begin(), sortedPeople.end());
    return {index.revision, root, sortedPeople, album ? std::optional(album->id) : std::nullopt, search};
}

QList<Photo> PhotoListCache::matches(const CatalogIndex &index, const QString &search,
                                     const std::optional<QString> &root, const QSet<QString> &people,
                                     const std::optional<Album> &album, const std::optional<QString> &year,
                                     const QList<Photo> &ordered)
{
    if (search.isEmpty() && !root && people.isEmpty() && !album && !year)
        return ordered;
    // The photos the search finds, gathered once for the whole list rather than by one look-up per
    // listed photo in the large table of search texts.
    std::optional<IdSet> found;
    if (!search.isEmpty()) {
        const QString needle = PhotoTextSearch::normalized(search);
        found = index.photosMatching(needle);
        // A person's name finds the photos where that person is confirmed.
        for (auto it = index.personSearch.begin(); it != index.personSearch.end(); ++it) {
            if (it.value().isEmpty() || !it.value().contains(needle))
                continue;
            if (const IdSet *confirmed = index.confirmedPhotos.find(it.key()))
                found->unite(*confirmed);
        }
    }

    std::optional<IdSet> withEveryone;
    for (const QString &person : people) {
        const IdSet confirmed = index.confirmedPhotos.value(person);
        if (withEveryone)
            withEveryone->intersect(confirmed);
        else
            withEveryone = confirmed;
    }

    const std::optional<IdSet> inAlbum = album ? std::optional(IdSet::of(album->photos)) : std::nullopt;
    const std::optional<QString> rootKey = root ? std::optional(CanonicalText::key(*root)) : std::nullopt;

    QList<Photo> result;
    for (const Photo &photo : ordered) {
        if (found && !found->contains(photo.id))
            continue;
        if (rootKey && CanonicalText::key(photo.root) != *rootKey)
            continue;
        if (inAlbum && !inAlbum->contains(photo.id))
            continue;
        if (withEveryone && !withEveryone->contains(photo.id))
            continue;
        if (year && PhotoYear::key(photo.shotDate) != *year)
            continue;
        result.append(photo);
    }
    return result;
}
