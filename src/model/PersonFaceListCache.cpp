/*
 * Serves one person's faces from a single remembered list, rebuilt when the revision, person or
 * order changes. The rebuild sorts positions through a PhotoSortTable, then splits the sorted list
 * by confirmation value, so each section keeps the order of the whole.
 */
#include "model/PersonFaceListCache.h"

#include "model/PhotoOrdering.h"

#include <algorithm>
#include <numeric>

QList<Face> PersonFaceListCache::faces(const CatalogIndex &index, const QString &person, PhotoOrder order,
                                       std::optional<qint64> state)
{
    Key key{index.revision, person, order};
    // An empty `m_key` differs from every key, so the first call builds the list.
    if (m_key != key) {
        m_ordered = ordered(index, person, order);
        // Sections are appended to, so those of the previous key must go first.
        m_sections.clear();
        for (const Face &face : m_ordered)
            m_sections[face.confirmed].append(face);
        m_key = std::move(key);
    }
    if (!state)
        return m_ordered;
    // A value that no face has gives an empty list.
    return m_sections.value(*state);
}

QList<Face> PersonFaceListCache::ordered(const CatalogIndex &index, const QString &person, PhotoOrder order)
{
    const FaceGroup faces = index.faceTables().ownerFaces().value(person);
    const Person *owner = index.people.find(person);
    if (!owner || owner->name.isEmpty())
        return faces.toList();

    // Each face's photo is looked up once, here, and never while sorting.
    IdMap<qsizetype> keyOf; // a repeated face id: the later face's key serves both
    QList<SortPhoto> keys;
    keys.reserve(faces.size());
    for (const Face &face : faces) {
        const Photo *photo = index.photos.find(face.photo);
        // A face whose photo is not in the index sorts as undated, with the photo's id as its
        // name.
        keys.append({face.id, photo ? SortPhoto::fileName(photo->rel) : face.photo,
                     photo ? photo->shotDate : std::nullopt});
        keyOf.insert(face.id, keys.size() - 1);
    }
    const PhotoSortTable table(keys);
    std::vector<qsizetype> positions(faces.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        // The higher value comes first whichever direction the photo order has.
        if (faces[a].confirmed != faces[b].confirmed)
            return faces[a].confirmed > faces[b].confirmed;
        // Faces of one photo tie on name and date, so the face ids put into the keys decide.
        return table.precedes(*keyOf.find(faces[a].id), *keyOf.find(faces[b].id), order);
    });
    QList<Face> sorted;
    sorted.reserve(faces.size());
    for (const qsizetype i : positions)
        sorted.append(faces[i]);
    return sorted;
}
