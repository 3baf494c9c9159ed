/*
 * Filters the catalog's photos behind two independent memos, one for the grid and one for the year
 * strip. Both calls build a key, return the remembered list if it matches, and otherwise go
 * through matches(). There the folder, album, people and year become one test, and a search adds
 * the set of photos found by text or by person name. Depending on the ids and the number of finds,
 * the result is gathered by id, by sorting the finds, or by walking the sorted list.
 */
#include "model/PhotoListCache.h"

#include "model/IdSet.h"
#include "model/PhotoOrdering.h"
#include "model/PhotoTextSearch.h"
#include "model/PhotoYear.h"

#include <algorithm>

QList<Photo> PhotoListCache::photos(const CatalogIndex &index, const QString &search,
                                    const std::optional<QString> &root, PhotoOrder order,
                                    const QSet<QString> &people, const std::optional<Album> &album,
                                    const std::optional<QString> &year)
{
    Key key{filterKey(index, search, root, people, album), order, year};
    if (m_key == key)
        return m_value;
    m_value = matches(index, search, root, people, album, year, order);
    m_key = std::move(key);
    return m_value;
}

QList<Photo> PhotoListCache::yearPhotos(const CatalogIndex &index, const QString &search,
                                        const std::optional<QString> &root, const QSet<QString> &people,
                                        const std::optional<Album> &album)
{
    FilterKey key = filterKey(index, search, root, people, album);
    // Year and order are not part of this key, so changing either in the grid leaves the strip's
    // list remembered.
    if (m_yearKey == key)
        return m_yearValue;
    m_yearValue = matches(index, search, root, people, album, std::nullopt, std::nullopt);
    m_yearKey = std::move(key);
    return m_yearValue;
}

PhotoListCache::FilterKey PhotoListCache::filterKey(const CatalogIndex &index, const QString &search,
                                                    const std::optional<QString> &root,
                                                    const QSet<QString> &people,
                                                    const std::optional<Album> &album)
{
    // Equal sets may iterate in different orders; sorting gives them the same key.
    QList<QString> sortedPeople(people.begin(), people.end());
    std::sort(sortedPeople.begin(), sortedPeople.end());
    // An album enters by id alone, so a change to its photos is noticed here through a new index
    // revision.
    return {index.revision, root, sortedPeople, album ? std::optional(album->id) : std::nullopt, search};
}

QList<Photo> PhotoListCache::matches(const CatalogIndex &index, const QString &search,
                                     const std::optional<QString> &root, const QSet<QString> &people,
                                     const std::optional<Album> &album, const std::optional<QString> &year,
                                     std::optional<PhotoOrder> order)
{
    const QList<Photo> ordered = order ? index.photoOrder(*order) : index.sourcePhotos();
    // With no filter the list goes back as it is, sharing its data instead of copying each photo.
    if (search.isEmpty() && !root && people.isEmpty() && !album && !year)
        return ordered;

    // Unset means no person was chosen, while an empty set lets no photo through. If one person is
    // confirmed in photos 1, 2, 3 and another in 2, 3, 4, then 2 and 3 remain.
    std::optional<IdSet> withEveryone;
    for (const QString &person : people) {
        const IdSet confirmed = index.faceTables().confirmedPhotos().value(person);
        if (withEveryone)
            withEveryone->intersect(confirmed);
        else
            withEveryone = confirmed;
    }
    const std::optional<IdSet> inAlbum = album ? std::optional(IdSet::of(album->photos)) : std::nullopt;
    const std::optional<QString> rootKey = root ? std::optional(CanonicalText::key(*root)) : std::nullopt;
    // A filter that is not set passes every photo. `year` is compared as plain text, so it must
    // have the form PhotoYear::key() returns.
    const auto kept = [&](const Photo &photo) {
        return (!rootKey || CanonicalText::key(photo.root) == *rootKey) &&
               (!inAlbum || inAlbum->contains(photo.id)) &&
               (!withEveryone || withEveryone->contains(photo.id)) &&
               (!year || PhotoYear::key(photo.shotDate) == *year);
    };

    if (search.isEmpty()) {
        QList<Photo> result;
        for (const Photo &photo : ordered) {
            if (kept(photo))
                result.append(photo);
        }
        return result;
    }

    // The search runs once over all texts of the index, and a person's name finds the photos where
    // that person is confirmed.
    const QString needle = PhotoTextSearch::normalized(search);
    IdSet foundByName;
    for (auto it = index.personSearch.begin(); it != index.personSearch.end(); ++it) {
        // An empty text contains an empty needle, so without the first test a needle normalized to
        // nothing would match people without a name text.
        if (it.value().isEmpty() || !it.value().contains(needle))
            continue;
        if (const IdSet *confirmed = index.faceTables().confirmedPhotos().find(it.key()))
            foundByName.unite(*confirmed);
    }

    // The marks below need one place per id and a list as long as the catalog, since they are
    // sized by `ordered` but indexed by catalog place.
    if (!index.uniquePhotoIDs() || ordered.size() != index.photos.size()) {
        // An id that stands for several photos: the plain pass, by id.
        IdSet found = index.searchTexts().photosMatching(needle);
        found.unite(foundByName);
        QList<Photo> result;
        for (const Photo &photo : ordered) {
            if (found.contains(photo.id) && kept(photo))
                result.append(photo);
        }
        return result;
    }

    // Found photos are marked by their place in the catalog, so the pass over the sorted list reads
    // no photo that was not found.
    std::vector<qsizetype> found = index.searchTexts().placesMatching(needle);
    std::vector<char> marked(ordered.size(), 0);
    for (const qsizetype place : found)
        marked[place] = 1;
    for (const QString &id : foundByName) {
        const qsizetype *place = index.placeOf(id);
        // A photo found both by text and by name must enter `found` once, or it would be listed
        // twice below and counted twice when the way is chosen.
        if (place && !marked[*place]) {
            marked[*place] = 1;
            found.push_back(*place);
        }
    }

    // Few finds are put in order by themselves: the same rule on the same keys gives the list's order;
    // catalog order is the order of their places.
    if (qsizetype(found.size()) * 4 < ordered.size()) {
        // Places found by name were added behind those found by text, so catalog order has to be
        // restored.
        if (!order)
            std::sort(found.begin(), found.end());
        QList<Photo> candidates;
        QList<SortPhoto> keys;
        for (const qsizetype place : found) {
            const Photo &photo = index.photoAt(place);
            if (!kept(photo))
                continue;
            // Both lists grow together, so a sorted position in `keys` also picks the right
            // candidate.
            candidates.append(photo);
            keys.append({photo.id, SortPhoto::fileName(photo.rel), photo.shotDate});
        }
        if (!order)
            return candidates;
        QList<Photo> result;
        result.reserve(candidates.size());
        for (const qsizetype i : PhotoOrdering::sortedPositions(keys, *order))
            result.append(candidates[i]);
        return result;
    }

    QList<Photo> result;
    result.reserve(qsizetype(found.size()));
    if (!order) {
        // Without an order the list is the catalog's own, so the position is itself the place.
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            if (marked[i] && kept(ordered[i]))
                result.append(ordered[i]);
        }
        return result;
    }
    // `places[i]` is the catalog place of `ordered[i]`; the marks cannot be read with the sorted
    // position. Testing the mark first keeps photos that were not found unread.
    const QList<qsizetype> &places = index.orderPlaces(*order);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (marked[places[i]] && kept(ordered[i]))
            result.append(ordered[i]);
    }
    return result;
}
