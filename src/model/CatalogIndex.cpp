#include "model/CatalogIndex.h"

#include "model/LocalizedCollator.h"
#include "model/NameMatching.h"
#include "model/PeopleGrouping.h"
#include "model/PhotoOrdering.h"
#include "model/PhotoTextSearch.h"
#include "model/PlainTextOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

bool sameOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || CanonicalText::equal(*a, *b);
}

// The orders of the previous index can be kept, with fresh photo values, when every photo is still
// there with the same file name and shooting date, and no photo was added.
bool sortKeysUnchanged(const IdMap<Photo> &previous, const IdMap<Photo> &current, const QList<Photo> &photos)
{
    if (previous.size() != current.size())
        return false;
    return std::all_of(photos.begin(), photos.end(), [&](const Photo &photo) {
        const Photo *before = previous.find(photo.id);
        return before && CanonicalText::equal(before->rel, photo.rel) &&
               sameOptionalText(before->shotDate, photo.shotDate);
    });
}

QString joinedPlace(const PhotoLocation &location)
{
    return location.country + u'\n' + location.region + u'\n' + location.city + u'\n' + location.place;
}

template <typename T> bool sharedWith(const std::optional<QList<T>> &a, const std::optional<QList<T>> &b)
{
    return a && b && a->isSharedWith(*b);
}

} // namespace

CatalogIndex::CatalogIndex() : CatalogIndex(Catalog::empty()) {}

CatalogIndex::CatalogIndex(const Catalog &catalog, const CatalogIndex *previous)
    : revision(QUuid::createUuid())
{
    roots.reserve(catalog.roots.size());
    for (const Root &root : catalog.roots)
        roots.insert(root.id, root);

    const bool samePhotos = previous && previous->m_sourcePhotos == catalog.photos;
    buildPhotoTables(catalog, previous);
    buildSearch(catalog, previous, samePhotos);
    buildFaceTables(catalog);
    buildPeopleLists(catalog);
}

QString CatalogIndex::orderKey(bool byDate, bool ascending)
{
    return QLatin1String(byDate ? "true" : "false") + u':' + QLatin1String(ascending ? "true" : "false");
}

QList<Photo> CatalogIndex::photoOrder(bool byDate, bool ascending) const
{
    return photoOrders.value(orderKey(byDate, ascending));
}

void CatalogIndex::buildPhotoTables(const Catalog &catalog, const CatalogIndex *previous)
{
    m_sourcePhotos = catalog.photos;

    if (previous && previous->m_sourcePhotos.isSharedWith(catalog.photos)) {
        photos = previous->photos;
        photoOrders = previous->photoOrders;
        return;
    }

    photos.reserve(catalog.photos.size());
    for (const Photo &photo : catalog.photos)
        photos.insert(photo.id, photo);

    if (previous && previous->m_sourcePhotos == catalog.photos) {
        photoOrders = previous->photoOrders;
        return;
    }

    if (previous && sortKeysUnchanged(previous->photos, photos, catalog.photos)) {
        for (auto it = previous->photoOrders.cbegin(); it != previous->photoOrders.cend(); ++it) {
            QList<Photo> refreshed;
            refreshed.reserve(it.value().size());
            for (const Photo &old : it.value()) {
                if (const Photo *current = photos.find(old.id))
                    refreshed.append(*current);
            }
            photoOrders.insert(it.key(), refreshed);
        }
        return;
    }

    // With a repeated id the last record gives the sort key for all of them, as it wins the table.
    const bool unique = photos.size() == catalog.photos.size();
    QList<SortPhoto> keys;
    keys.reserve(catalog.photos.size());
    for (const Photo &listed : catalog.photos) {
        const Photo &photo = unique ? listed : *photos.find(listed.id);
        keys.append({photo.id, SortPhoto::fileName(photo.rel), photo.shotDate});
    }
    const PhotoSortTable table(keys);
    for (const bool byDate : {false, true}) {
        for (const bool ascending : {false, true}) {
            QList<Photo> ordered;
            ordered.reserve(catalog.photos.size());
            for (const qsizetype i : table.sortedPositions(byDate, ascending))
                ordered.append(catalog.photos[i]);
            photoOrders.insert(orderKey(byDate, ascending), ordered);
        }
    }
}

void CatalogIndex::buildSearch(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos)
{
    people.reserve(catalog.people.size());
    personSearch.reserve(catalog.people.size());
    for (const Person &person : catalog.people) {
        people.insert(person.id, person);
        personSearch.insert(person.id, PhotoTextSearch::normalized(person.name));
    }

    m_locationList = catalog.locations;
    if (previous && sharedWith(previous->m_locationList, catalog.locations)) {
        m_sourceLocations = previous->m_sourceLocations;
    } else if (catalog.locations) {
        m_sourceLocations.reserve(catalog.locations->size());
        for (const PhotoLocation &location : *catalog.locations)
            m_sourceLocations.insert(location.photo, joinedPlace(location));
    }

    if (samePhotos && previous->m_sourceLocations == m_sourceLocations) {
        photoSearch = previous->photoSearch;
        return;
    }
    photoSearch.reserve(catalog.photos.size());
    for (const Photo &photo : catalog.photos) {
        const QString *place = m_sourceLocations.find(photo.id);
        const QString text =
            photo.rel + u'\n' + photo.searchText.value_or(QString()) + u'\n' + (place ? *place : QString());
        photoSearch.insert(photo.id, PhotoTextSearch::normalized(text));
    }
}

void CatalogIndex::buildFaceTables(const Catalog &catalog)
{
    faces.reserve(catalog.faces.size());
    photoFaces.reserve(catalog.photos.size());
    for (const Face &face : catalog.faces) {
        if (face.isNotPerson.value_or(false))
            continue;
        faces.insert(face.id, face);
        if (face.confirmed == 1 && face.ignored == 0)
            confirmedPhotos[face.person].insert(face.photo);
        photoFaces[face.photo].append(face);
        if (face.ignored == 1)
            ignoredFaces.append(face);
        if (face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson)
            suggestedFaces.append(face);
        if (face.ignored != 0)
            continue;
        ownerFaces[PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson)].append(face);
        if (face.confirmed == 0 && face.suggestedPerson)
            ++pending[*face.suggestedPerson];
    }
    for (QList<Face> &list : ownerFaces) {
        std::stable_sort(list.begin(), list.end(),
                         [](const Face &a, const Face &b) { return a.confirmed > b.confirmed; });
    }
}

void CatalogIndex::buildPeopleLists(const Catalog &catalog)
{
    QList<Person> active;
    for (const Person &person : catalog.people) {
        if (ownerFaces.contains(person.id))
            active.append(person);
    }
    QList<QString> names;
    names.reserve(active.size());
    for (const Person &person : active)
        names.append(person.name);
    const QList<int> nameRanks = LocalizedCollator().ranks(names);

    struct Entry
    {
        bool pending;
        bool named;
        int nameRank;
        QString id; // composed
    };
    std::vector<Entry> entries;
    entries.reserve(active.size());
    for (qsizetype i = 0; i < active.size(); ++i) {
        entries.push_back({pending.value(active[i].id) > 0, !active[i].name.isEmpty(), nameRanks[i],
                           CanonicalText::key(active[i].id)});
    }
    std::vector<qsizetype> order(active.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Entry &x = entries[a];
        const Entry &y = entries[b];
        if (x.pending != y.pending)
            return x.pending;
        if (x.named != y.named)
            return x.named;
        if (x.nameRank != y.nameRank)
            return x.nameRank < y.nameRank;
        return PlainTextOrder::less(x.id, y.id);
    });
    std::vector<qsizetype> byName;
    activePeople.reserve(active.size());
    for (const qsizetype i : order) {
        activePeople.append(active[i]);
        if (entries[i].named)
            byName.push_back(i);
    }

    QList<QString> activeNames;
    activeNames.reserve(activePeople.size());
    for (const Person &person : activePeople)
        activeNames.append(person.name);
    nameChoices = NameMatching::allNames(activeNames);

    std::stable_sort(byName.begin(), byName.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].nameRank < entries[b].nameRank; });
    namedPeople.reserve(qsizetype(byName.size()));
    for (const qsizetype i : byName)
        namedPeople.append(active[i]);
}
