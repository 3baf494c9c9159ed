#include "model/CatalogIndex.h"

#include "model/ChangedInPlace.h"
#include "model/ParallelTasks.h"
#include "model/PeopleLists.h"
#include "model/PhotoOrdering.h"
#include "model/PhotoTextSearch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

bool sameOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || CanonicalText::equal(*a, *b);
}

bool identicalOptional(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// Equal to the last code unit, not only canonically: a table of one list's photos then serves the other.
bool identical(const Photo &a, const Photo &b)
{
    return a.id == b.id && a.root == b.root && a.rel == b.rel && a.stamp == b.stamp && a.thumb == b.thumb &&
           a.date == b.date && a.path == b.path && a.width == b.width && a.height == b.height &&
           a.needsReview == b.needsReview && identicalOptional(a.reason, b.reason) &&
           identicalOptional(a.shotDate, b.shotDate) && identicalOptional(a.searchText, b.searchText);
}

// Photo equality over two whole lists. `inexact` receives the places, ascending, where the photos are
// equal but not identical.
bool samePhotoLists(const QList<Photo> &a, const QList<Photo> &b, std::vector<qsizetype> &inexact)
{
    if (a.size() != b.size())
        return false;
    if (a.isSharedWith(b))
        return true;
    std::array<std::vector<qsizetype>, ParallelTasks::maxParts> inexactParts;
    const bool equal = ParallelTasks::allOf(a.size(), [&](int part, qsizetype i) {
        if (identical(a[i], b[i]))
            return true;
        inexactParts[part].push_back(i);
        return a[i] == b[i];
    });
    for (const std::vector<qsizetype> &places : inexactParts)
        inexact.insert(inexact.end(), places.begin(), places.end());
    return equal;
}

// Every photo is still there with the same file name and shooting date, and none was added. (With a
// repeated id in the new list the counts differ once the photo map is built; the caller checks.)
bool sortKeysUnchanged(const PhotoTable &previous, const QList<Photo> &photos)
{
    if (previous.size() != photos.size())
        return false;
    return std::all_of(photos.begin(), photos.end(), [&](const Photo &photo) {
        const Photo *before = previous.find(photo.id);
        return before && CanonicalText::equal(before->rel, photo.rel) &&
               sameOptionalText(before->shotDate, photo.shotDate);
    });
}

SortPhoto sortPhotoOf(const Photo &photo)
{
    return {photo.id, SortPhoto::fileName(photo.rel), photo.shotDate};
}

bool sameSortKey(const Photo &a, const Photo &b)
{
    return CanonicalText::equal(a.id, b.id) && CanonicalText::equal(a.rel, b.rel) &&
           sameOptionalText(a.shotDate, b.shotDate);
}

} // namespace

CatalogIndex::CatalogIndex() : CatalogIndex(Catalog::empty()) {}

CatalogIndex::CatalogIndex(const Catalog &catalog, const CatalogIndex *previous)
    : revision(QUuid::createUuid()), m_sourceLocations(catalog.locations)
{
    roots.reserve(catalog.roots.size());
    for (const Root &root : catalog.roots)
        roots.insert(root.id, root);

    std::vector<qsizetype> inexactPlaces;
    const bool samePhotos =
        previous && samePhotoLists(previous->photos.list(), catalog.photos, inexactPlaces);
    if (!samePhotos && previous && previous->uniquePhotoIDs() &&
        previous->photos.list().size() == catalog.photos.size()) {
        const qsizetype limit = ChangedInPlace::limitFor(catalog.photos.size());
        if (const auto changed =
                ChangedInPlace::places(previous->photos.list(), catalog.photos, limit, identical)) {
            ParallelTasks::run({
                [&] { patchPhotos(catalog, *previous, *changed); },
                [&] {
                    buildPeopleSearch(catalog);
                    m_searchTexts = PhotoSearchTexts(catalog.photos, catalog.locations,
                                                     previous->m_searchTexts, *changed);
                },
                [&] { m_faceTables = FaceTables(catalog.faces, &previous->m_faceTables); },
            });
            buildPeopleLists(catalog);
            makeAskedOrder(nullptr, previous);
            return;
        }
    }
    bool ordersDone = true;
    // The parts below read only the catalog and the previous index and write fields of their own.
    ParallelTasks::run({
        [&] { buildPhotoMap(catalog, previous, samePhotos); },
        [&] { ordersDone = buildPhotoOrders(catalog, previous, samePhotos); },
        [&] {
            buildPeopleSearch(catalog);
            m_searchTexts = PhotoSearchTexts(catalog.photos, catalog.locations,
                                             previous ? &previous->m_searchTexts : nullptr, samePhotos);
        },
        [&] { m_faceTables = FaceTables(catalog.faces, previous ? &previous->m_faceTables : nullptr); },
    });
    buildPeopleLists(catalog);

    const bool repeatedIDs = photos.size() != catalog.photos.size();
    bool sameRecords = samePhotos;
    if (!ordersDone) {
        if (photos.size() == previous->photos.size())
            remapPhotoOrders(*previous);
        else
            sortPhotos(catalog, repeatedIDs);
    } else if (repeatedIDs && !samePhotos) {
        // The sort could not know which record of a repeated id wins the photo map.
        sortPhotos(catalog, true);
    } else if (samePhotos && !inexactPlaces.empty()) {
        // Equal photos in the same order, but some texts in other code units: the orders hold the new
        // records, as a fresh build's would.
        sameRecords = false;
        if (repeatedIDs)
            sortPhotos(catalog, true);
        else
            remapPhotoOrders(*previous);
    }
    makeAskedOrder(sameRecords ? previous : nullptr, previous);
}

void CatalogIndex::buildPhotoMap(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos)
{
    // An equal list (the very same one when a face decision was merged into a copy of the catalog)
    // has every id at the same place.
    if (samePhotos) {
        photos = PhotoTable(catalog.photos, previous->photos.places());
        return;
    }
    photos = PhotoTable(catalog.photos);
}

bool CatalogIndex::buildPhotoOrders(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos)
{
    if (samePhotos) {
        m_orderPlaces = previous->m_orderPlaces;
        for (const PhotoOrder order : everyPhotoOrder)
            m_sameOrderIDs[order] = true;
        return true;
    }
    if (previous && sortKeysUnchanged(previous->photos, catalog.photos))
        return false;
    sortPhotos(catalog, false);
    return true;
}

void CatalogIndex::sortPhotos(const Catalog &catalog, bool lastRecordWins)
{
    const qsizetype count = catalog.photos.size();
    const int parts = ParallelTasks::partsFor(count);
    QList<SortPhoto> keys(count);
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        for (qsizetype i = first; i < second; ++i) {
            const Photo &listed = catalog.photos[i];
            const Photo &photo = lastRecordWins ? *photos.find(listed.id) : listed;
            keys[i] = {photo.id, SortPhoto::fileName(photo.rel), photo.shotDate};
        }
    });
    const PhotoSortTable table(keys);

    // Each list is filled in catalog order, so that the photos are read where they lie rather than
    // chased through memory in sorted order.
    ParallelTasks::forEachPart(int(everyPhotoOrder.size()), [&](int k) {
        const PhotoOrder order = everyPhotoOrder[k];
        const std::vector<qsizetype> positions = table.sortedPositions(order);
        m_orderPlaces[order] = QList<qsizetype>(positions.begin(), positions.end());
        m_sameOrderIDs[order] = false;
    });
}

void CatalogIndex::patchPhotos(const Catalog &catalog, const CatalogIndex &previous,
                               const std::vector<qsizetype> &changedPlaces)
{
    // Every photo kept its id and its place.
    photos = PhotoTable(catalog.photos, previous.photos.places());

    std::vector<qsizetype> moved;
    for (const qsizetype place : changedPlaces) {
        if (!sameSortKey(previous.photos.list()[place], catalog.photos[place]))
            moved.push_back(place);
    }
    std::vector<char> isMoved(size_t(catalog.photos.size()), 0);
    for (const qsizetype place : moved)
        isMoved[size_t(place)] = 1;
    ParallelTasks::forEachPart(int(everyPhotoOrder.size()), [&](int k) {
        const PhotoOrder order = everyPhotoOrder[k];
        if (moved.empty()) {
            m_orderPlaces[order] = previous.m_orderPlaces[order];
        } else {
            QList<qsizetype> places;
            places.reserve(catalog.photos.size());
            for (const qsizetype place : previous.m_orderPlaces[order]) {
                if (!isMoved[size_t(place)])
                    places.append(place);
            }
            // Ids tell every two photos apart, so the order is total and the place found is the one a
            // full sort gives.
            for (const qsizetype place : moved) {
                const SortPhoto key = sortPhotoOf(catalog.photos[place]);
                const auto at = std::lower_bound(
                    places.begin(), places.end(), key, [&](qsizetype other, const SortPhoto &photo) {
                        return PhotoOrdering::precedes(sortPhotoOf(catalog.photos[other]), photo, order);
                    });
                places.insert(at, place);
            }
            m_orderPlaces[order] = places;
        }
        // Every photo kept its id and its place in the catalog, so an order whose places came out the
        // same (a photo renamed, in the date orders) keeps the previous ids.
        m_sameOrderIDs[order] = m_orderPlaces[order] == previous.m_orderPlaces[order];
    });
}

QList<Photo> CatalogIndex::photoOrder(PhotoOrder order) const
{
    const std::lock_guard lock(m_madeOrders->mutex);
    m_madeOrders->lastAsked = order;
    std::optional<QList<Photo>> &list = m_madeOrders->lists[order];
    if (!list)
        list = madePhotoOrder(order);
    if (!m_madeOrders->ids[order])
        m_madeOrders->ids[order] = madeOrderIDs(order);
    return *list;
}

QStringList CatalogIndex::orderIDs(PhotoOrder order) const
{
    const std::lock_guard lock(m_madeOrders->mutex);
    std::optional<QStringList> &ids = m_madeOrders->ids[order];
    if (!ids)
        ids = madeOrderIDs(order);
    return *ids;
}

bool CatalogIndex::photoOrderMade(PhotoOrder order) const
{
    const std::lock_guard lock(m_madeOrders->mutex);
    return m_madeOrders->lists[order].has_value();
}

void CatalogIndex::makeAskedOrder(const CatalogIndex *sameRecords, const CatalogIndex *previous)
{
    if (!previous)
        return;
    std::optional<QList<Photo>> list;
    std::optional<QStringList> ids;
    std::optional<PhotoOrder> asked;
    {
        const std::lock_guard lock(previous->m_madeOrders->mutex);
        asked = previous->m_madeOrders->lastAsked;
        if (asked && sameRecords)
            list = previous->m_madeOrders->lists[*asked];
        if (asked && m_sameOrderIDs[*asked])
            ids = previous->m_madeOrders->ids[*asked];
    }
    if (!asked)
        return;
    if (!list)
        list = madePhotoOrder(*asked);
    if (!ids)
        ids = madeOrderIDs(*asked);
    // Not asked for here yet: until the view asks, the next build goes by what it last asked of
    // the previous one.
    const std::lock_guard lock(m_madeOrders->mutex);
    m_madeOrders->lists[*asked] = std::move(list);
    m_madeOrders->ids[*asked] = std::move(ids);
    m_madeOrders->lastAsked = asked;
}

QList<Photo> CatalogIndex::madePhotoOrder(PhotoOrder order) const
{
    // Filled in catalog order, so that the photos are read where they lie rather than chased through
    // memory in sorted order.
    const QList<Photo> &source = photos.list();
    const QList<qsizetype> &places = m_orderPlaces[order];
    const qsizetype count = places.size();
    QList<Photo> list(count);
    Photo *slots = list.data();
    std::vector<Photo *> target(source.size(), nullptr);
    for (qsizetype slot = 0; slot < count; ++slot)
        target[places[slot]] = slots + slot;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (target[i])
            *target[i] = source[i];
    }
    return list;
}

QStringList CatalogIndex::madeOrderIDs(PhotoOrder order) const
{
    const QList<Photo> &source = photos.list();
    QStringList ids;
    ids.reserve(m_orderPlaces[order].size());
    for (const qsizetype place : m_orderPlaces[order])
        ids.append(source[place].id);
    return ids;
}

void CatalogIndex::remapPhotoOrders(const CatalogIndex &previous)
{
    const QList<Photo> &before = previous.photos.list();
    for (const PhotoOrder order : everyPhotoOrder) {
        QList<qsizetype> places;
        places.reserve(previous.m_orderPlaces[order].size());
        for (const qsizetype old : previous.m_orderPlaces[order]) {
            if (const qsizetype *place = photos.placeOf(before[old].id))
                places.append(*place);
        }
        m_orderPlaces[order] = places;
        m_sameOrderIDs[order] = false;
    }
}

void CatalogIndex::buildPeopleSearch(const Catalog &catalog)
{
    people.reserve(catalog.people.size());
    personSearch.reserve(catalog.people.size());
    for (const Person &person : catalog.people) {
        people.insert(person.id, person);
        personSearch.insert(person.id, PhotoTextSearch::normalized(person.name));
    }
}

QList<Photo> CatalogIndex::photosOfFaces(const QList<Face> &faces) const
{
    QList<Photo> found;
    IdSet seen;
    for (const Face &face : faces) {
        const Photo *photo = photos.find(face.photo);
        if (!photo || seen.contains(photo->id))
            continue;
        seen.insert(photo->id);
        found.append(*photo);
    }
    return found;
}

void CatalogIndex::buildPeopleLists(const Catalog &catalog)
{
    PeopleLists lists = PeopleLists::of(catalog.people, m_faceTables);
    activePeople = std::move(lists.active);
    nameChoices = std::move(lists.nameChoices);
    namedPeople = std::move(lists.named);
}
