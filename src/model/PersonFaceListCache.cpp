#include "model/PersonFaceListCache.h"

#include "model/PhotoOrdering.h"

#include <algorithm>
#include <numeric>

QList<Face> PersonFaceListCache::faces(const CatalogIndex &index, const QString &person, bool byDate,
                                       bool ascending, std::optional<qint64> state)
{
    Key key{index.revision, person, byDate, ascending};
    if (m_key != key) {
        m_ordered = ordered(index, person, byDate, ascending);
        m_sections.clear();
        for (const Face &face : m_ordered)
            m_sections[face.confirmed].append(face);
        m_key = std::move(key);
    }
    if (!state)
        return m_ordered;
    return m_sections.value(*state);
}

QList<Face> PersonFaceListCache::ordered(const CatalogIndex &index, const QString &person, bool byDate,
                                         bool ascending)
{
    const QList<Face> faces = index.ownerFaces.value(person);
    const Person *owner = index.people.find(person);
    if (!owner || owner->name.isEmpty())
        return faces;

    // Each face's photo is looked up once, here, and never while sorting.
    IdMap<qsizetype> keyOf; // a repeated face id: the later face's key serves both
    QList<SortPhoto> keys;
    keys.reserve(faces.size());
    for (const Face &face : faces) {
        const Photo *photo = index.photos.find(face.photo);
        keys.append({face.id, photo ? SortPhoto::fileName(photo->rel) : face.photo,
                     photo ? photo->shotDate : std::nullopt});
        keyOf.insert(face.id, keys.size() - 1);
    }
    const PhotoSortTable table(keys);
    std::vector<qsizetype> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (faces[a].confirmed != faces[b].confirmed)
            return faces[a].confirmed > faces[b].confirmed;
        return table.precedes(*keyOf.find(faces[a].id), *keyOf.find(faces[b].id), byDate, ascending);
    });
    QList<Face> sorted;
    sorted.reserve(faces.size());
    for (const qsizetype i : order)
        sorted.append(faces[i]);
    return sorted;
}
