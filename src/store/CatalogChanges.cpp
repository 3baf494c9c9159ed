/*
 * Lays partial updates over a catalog taken by value and returns the result, and works out which
 * image files a new photo list makes stale. Both update methods first collect the ids concerned in
 * sets, then filter each list once and append the new records, so the removal has to come before
 * the append.
 */
#include "store/CatalogChanges.h"

#include "model/CanonicalText.h"
#include "model/IdSet.h"

namespace {

template <typename Record, typename Predicate> void removeWhere(QList<Record> &records, Predicate remove)
{
    records.removeIf(remove);
}

IdSet idsOf(const auto &records)
{
    IdSet ids;
    for (const auto &record : records)
        ids.insert(record.id);
    return ids;
}

} // namespace

Catalog CatalogChanges::withDecision(Catalog catalog, const DecisionUpdate &update)
{
    // Say photo p1 has faces f1 and f2, and an update for p1 carries f2 and f3. Both old faces go,
    // f3 also goes from whichever photo held it, and then f2 and f3 are appended.
    IdSet replacedFaces = idsOf(update.faces);
    replacedFaces.unite(IdSet::of(update.removedFaces.value_or(QList<QString>())));
    if (update.photoID) {
        const QString photo = CanonicalText::key(*update.photoID);
        removeWhere(catalog.faces, [&](const Face &face) {
            return CanonicalText::key(face.photo) == photo || replacedFaces.contains(face.id);
        });
    } else {
        removeWhere(catalog.faces, [&](const Face &face) { return replacedFaces.contains(face.id); });
    }
    catalog.faces.append(update.faces);

    IdSet replacedPeople = idsOf(update.people);
    replacedPeople.unite(IdSet::of(update.removedPeople.value_or(QList<QString>())));
    removeWhere(catalog.people, [&](const Person &person) { return replacedPeople.contains(person.id); });
    catalog.people.append(update.people);
    return catalog;
}

Catalog CatalogChanges::withPhotoUpdate(Catalog catalog, const PhotoUpdate &update)
{
    const IdSet removed = IdSet::of(update.removedPhotos);
    // `touched` holds changed and removed photos, whose old records go; `removed` alone decides
    // what is lost for good. A changed photo therefore keeps its faces, album entries and missing
    // entries.
    IdSet touched = idsOf(update.photos);
    touched.unite(removed);

    removeWhere(catalog.photos, [&](const Photo &photo) { return touched.contains(photo.id); });
    catalog.photos.append(update.photos);
    removeWhere(catalog.faces, [&](const Face &face) { return removed.contains(face.photo); });

    // A touched photo for which the update brings no location ends up with none. The list is set
    // afterwards even if the catalog had none before.
    QList<PhotoLocation> locations = catalog.locations.value_or(QList<PhotoLocation>());
    removeWhere(locations, [&](const PhotoLocation &location) { return touched.contains(location.photo); });
    locations.append(update.locations);
    catalog.locations = std::move(locations);

    const auto isRemoved = [&](const Photo &photo) { return removed.contains(photo.id); };
    if (catalog.missingPhotos)
        removeWhere(*catalog.missingPhotos, isRemoved);
    if (catalog.acknowledgedMissingPhotos)
        removeWhere(*catalog.acknowledgedMissingPhotos, isRemoved);
    if (catalog.albums) {
        // An album left without photos stays in the catalog.
        for (Album &album : *catalog.albums)
            removeWhere(album.photos, [&](const QString &id) { return removed.contains(id); });
    }
    return catalog;
}

QStringList CatalogChanges::changedImagePaths(const PhotoTable &previous, const QList<Photo> &next,
                                              bool includeNew)
{
    // Nearly every photo stands where it stood: with every id once, the record at the same place with
    // the same id is the one a look-up would find.
    const QList<Photo> &before = previous.list();
    // With a repeated id, position proves nothing, so each photo is then looked up by id.
    const bool uniqueIDs = previous.size() == before.size();
    QStringList paths;
    for (qsizetype place = 0; place < next.size(); ++place) {
        const Photo &photo = next[place];
        const bool samePlace = uniqueIDs && place < before.size() && before[place].id == photo.id;
        const Photo *known = samePlace ? &before[place] : previous.find(photo.id);
        // A known photo is skipped when its stamp is the same, an unknown one unless `includeNew`.
        // If A keeps its stamp, B's changes and C is new, B's files are listed, and C's only with
        // `includeNew`.
        if (known ? known->stamp == photo.stamp : !includeNew)
            continue;
        paths.append(photo.path);
        if (!photo.thumb.isEmpty())
            paths.append(photo.thumb);
    }
    return paths;
}
