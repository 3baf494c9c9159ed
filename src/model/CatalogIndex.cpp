#include "model/CatalogIndex.h"

#include "model/LocalizedCollator.h"
#include "model/NameMatching.h"
#include "model/ParallelTasks.h"
#include "model/PeopleGrouping.h"
#include "model/PhotoOrdering.h"
#include "model/PhotoTextSearch.h"
#include "model/PlainTextOrder.h"

#include <QStringMatcher>
#include <algorithm>
#include <array>
#include <numeric>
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

// Whether `holds(i)` is true for every i below `count`, the quarters tried at the same time; a quarter
// stops at its first failure.
template <typename Holds> bool holdsForAll(qsizetype count, Holds holds)
{
    const int parts = ParallelTasks::partsFor(count);
    std::array<bool, 4> held{true, true, true, true};
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        for (qsizetype i = first; i < second && held[part]; ++i)
            held[part] = holds(part, i);
    });
    return std::all_of(held.begin(), held.end(), [](bool h) { return h; });
}

// Photo equality over two whole lists. `inexact` receives the places, ascending, where the photos are
// equal but not identical.
bool samePhotoLists(const QList<Photo> &a, const QList<Photo> &b, std::vector<qsizetype> &inexact)
{
    if (a.size() != b.size())
        return false;
    if (a.isSharedWith(b))
        return true;
    std::array<std::vector<qsizetype>, 4> inexactParts;
    const bool equal = holdsForAll(a.size(), [&](int part, qsizetype i) {
        if (identical(a[i], b[i]))
            return true;
        inexactParts[part].push_back(i);
        return a[i] == b[i];
    });
    for (const std::vector<qsizetype> &places : inexactParts)
        inexact.insert(inexact.end(), places.begin(), places.end());
    return equal;
}

// The place texts of two location lists are the same to the last code unit, so are the tables made
// of them.
bool samePlaceTexts(const std::optional<QList<PhotoLocation>> &a,
                    const std::optional<QList<PhotoLocation>> &b)
{
    if (!a || !b || a->size() != b->size())
        return false;
    if (a->isSharedWith(*b))
        return true;
    return holdsForAll(a->size(), [&](int, qsizetype i) {
        const PhotoLocation &x = (*a)[i];
        const PhotoLocation &y = (*b)[i];
        return x.photo == y.photo && x.country == y.country && x.region == y.region && x.city == y.city &&
               x.place == y.place;
    });
}

// Every photo is still there with the same file name and shooting date, and none was added. (With a
// repeated id in the new list the counts differ once the photo map is built; the caller checks.)
bool sortKeysUnchanged(const IdMap<Photo> &previous, const QList<Photo> &photos)
{
    if (previous.size() != photos.size())
        return false;
    return std::all_of(photos.begin(), photos.end(), [&](const Photo &photo) {
        const Photo *before = previous.find(photo.id);
        return before && CanonicalText::equal(before->rel, photo.rel) &&
               sameOptionalText(before->shotDate, photo.shotDate);
    });
}

// Items grouped by a composed key, each group keeping the items' order; kept as offsets into one
// array so that every final list is made at its exact size.
struct Groups
{
    QList<QString> keys;
    std::vector<qsizetype> start; // group g holds members[start[g]] … members[start[g + 1] - 1]
    std::vector<qsizetype> members;

    qsizetype size() const { return keys.size(); }
};

// `keyOf(i)` gives the group key of item i, or a null text to leave the item out. Keys are made on
// several threads; then each thread files the keys whose hash falls to it, so no key is ever seen by
// two of them.
template <typename KeyOf> Groups groupBy(qsizetype count, KeyOf keyOf)
{
    const int parts = ParallelTasks::partsFor(count);
    std::vector<QString> keys(count);
    std::vector<size_t> hashes(count);
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        for (qsizetype i = first; i < second; ++i) {
            keys[i] = keyOf(i);
            hashes[i] = keys[i].isNull() ? 0 : qHash(keys[i]);
        }
    });

    struct Partial
    {
        QList<QString> keys;
        std::vector<qsizetype> sizes;
    };
    std::vector<Partial> partials(parts);
    std::vector<qsizetype> slotOf(count, -1); // within the item's part
    ParallelTasks::forEachPart(parts, [&](int part) {
        Partial &partial = partials[part];
        QHash<QString, qsizetype> slots;
        slots.reserve(count / parts);
        for (qsizetype i = 0; i < count; ++i) {
            if (keys[i].isNull() || int(hashes[i] % size_t(parts)) != part)
                continue;
            auto slot = slots.constFind(keys[i]);
            if (slot == slots.cend()) {
                slot = slots.insert(keys[i], partial.keys.size());
                partial.keys.append(keys[i]);
                partial.sizes.push_back(0);
            }
            slotOf[i] = slot.value();
            ++partial.sizes[slot.value()];
        }
    });

    Groups groups;
    std::vector<qsizetype> firstSlot(parts, 0);
    std::vector<qsizetype> sizes;
    for (int part = 0; part < parts; ++part) {
        firstSlot[part] = groups.keys.size();
        groups.keys.append(partials[part].keys);
        sizes.insert(sizes.end(), partials[part].sizes.begin(), partials[part].sizes.end());
    }
    groups.start.assign(sizes.size() + 1, 0);
    std::partial_sum(sizes.begin(), sizes.end(), groups.start.begin() + 1);
    groups.members.resize(groups.start.back());
    std::vector<qsizetype> next(groups.start.begin(), groups.start.end() - 1);
    for (qsizetype i = 0; i < count; ++i) {
        if (slotOf[i] >= 0)
            groups.members[next[firstSlot[hashes[i] % size_t(parts)] + slotOf[i]]++] = i;
    }
    return groups;
}

// The groups' lists of items. Items are copied in their own order, each read once where it lies, and
// written to its place in its group; copying group by group would jump through memory for every item.
template <typename T> std::vector<QList<T>> gather(const QList<T> &items, const Groups &groups)
{
    std::vector<QList<T>> lists(groups.size());
    std::vector<T *> target(items.size(), nullptr);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        lists[g].resize(groups.start[g + 1] - groups.start[g]);
        T *slots = lists[g].data();
        for (qsizetype m = groups.start[g]; m < groups.start[g + 1]; ++m)
            target[groups.members[m]] = slots + (m - groups.start[g]);
    }
    const int parts = ParallelTasks::partsFor(items.size());
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(items.size(), parts, part);
        for (qsizetype i = first; i < second; ++i) {
            if (target[i])
                *target[i] = items[i];
        }
    });
    return lists;
}

bool counted(const Face &face)
{
    return !face.isNotPerson.value_or(false);
}

// Texts of a face that was merged into a copy of the catalog share their data with the original.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameFace(const Face &a, const Face &b)
{
    const auto sameOptional = [](const std::optional<QString> &x, const std::optional<QString> &y) {
        return x.has_value() == y.has_value() && (!x || sameText(*x, *y));
    };
    return sameText(a.id, b.id) && sameText(a.photo, b.photo) && sameText(a.person, b.person) &&
           sameText(a.thumb, b.thumb) && a.confirmed == b.confirmed && a.box == b.box &&
           a.ignored == b.ignored && sameOptional(a.suggestedPerson, b.suggestedPerson) &&
           a.isNotPerson == b.isNotPerson;
}

QString ownerOf(const Face &face)
{
    return PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson);
}

// A list without the faces whose ids are in `removed`, followed by `added`.
QList<Face> patched(const QList<Face> &list, const IdSet &removed, const QList<Face> &added)
{
    QList<Face> result;
    result.reserve(list.size() + added.size());
    for (const Face &face : list) {
        if (!removed.contains(face.id))
            result.append(face);
    }
    result.append(added);
    return result;
}

} // namespace

CatalogIndex::CatalogIndex() : CatalogIndex(Catalog::empty()) {}

CatalogIndex::CatalogIndex(const Catalog &catalog, const CatalogIndex *previous)
    : revision(QUuid::createUuid())
{
    roots.reserve(catalog.roots.size());
    for (const Root &root : catalog.roots)
        roots.insert(root.id, root);
    m_sourcePhotos = catalog.photos;
    m_sourceFaces = catalog.faces;
    m_locationList = catalog.locations;

    std::vector<qsizetype> inexactPlaces;
    const bool samePhotos =
        previous && samePhotoLists(previous->m_sourcePhotos, catalog.photos, inexactPlaces);
    bool ordersDone = true;
    // The parts below read only the catalog and the previous index and write fields of their own.
    ParallelTasks::run({
        [&] { buildPhotoMap(catalog, previous, samePhotos ? &inexactPlaces : nullptr); },
        [&] { ordersDone = buildPhotoOrders(catalog, previous, samePhotos); },
        [&] { buildSearch(catalog, previous, samePhotos); },
        [&] {
            if (!previous || !updateFaceTables(catalog, *previous))
                buildFaceTables(catalog);
        },
    });
    buildPeopleLists(catalog);

    const bool repeatedIDs = photos.size() != catalog.photos.size();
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
        if (repeatedIDs) {
            sortPhotos(catalog, true);
        } else {
            photoOrders.clear();
            m_orderPlaces.clear();
            remapPhotoOrders(*previous);
        }
    }
}

QString CatalogIndex::orderKey(bool byDate, bool ascending)
{
    return QLatin1String(byDate ? "true" : "false") + u':' + QLatin1String(ascending ? "true" : "false");
}

QList<Photo> CatalogIndex::photoOrder(bool byDate, bool ascending) const
{
    return photoOrders.value(orderKey(byDate, ascending));
}

void CatalogIndex::buildPhotoMap(const Catalog &catalog, const CatalogIndex *previous,
                                 const std::vector<qsizetype> *inexactPlaces)
{
    // An equal list (the very same one when a face decision was merged into a copy of the catalog):
    // the same map, with the new records only where a text differs in code units.
    if (previous && inexactPlaces) {
        photos = previous->photos;
        m_placeOf = previous->m_placeOf;
        for (const qsizetype place : *inexactPlaces) {
            // Of a repeated id the last record stays in the map.
            const Photo &photo = catalog.photos[place];
            if (*m_placeOf.find(photo.id) == place)
                photos.insert(photo.id, photo);
        }
        return;
    }
    photos.reserve(catalog.photos.size());
    for (const Photo &photo : catalog.photos)
        photos.insert(photo.id, photo);
    m_placeOf.reserve(catalog.photos.size());
    for (qsizetype place = 0; place < catalog.photos.size(); ++place)
        m_placeOf.insert(catalog.photos[place].id, place);
}

bool CatalogIndex::buildPhotoOrders(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos)
{
    if (samePhotos) {
        photoOrders = previous->photoOrders;
        m_orderPlaces = previous->m_orderPlaces;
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
    const std::array<std::pair<bool, bool>, 4> choices{
        {{false, false}, {false, true}, {true, false}, {true, true}}};
    std::array<QList<Photo>, 4> lists;
    std::array<QList<qsizetype>, 4> places;
    ParallelTasks::forEachPart(4, [&](int k) {
        const std::vector<qsizetype> positions = table.sortedPositions(choices[k].first, choices[k].second);
        places[k] = QList<qsizetype>(positions.begin(), positions.end());
        lists[k].resize(count);
        Photo *slots = lists[k].data();
        std::vector<Photo *> target(count);
        for (qsizetype slot = 0; slot < count; ++slot)
            target[positions[slot]] = slots + slot;
        for (qsizetype i = 0; i < count; ++i)
            *target[i] = catalog.photos[i];
    });
    photoOrders.clear();
    m_orderPlaces.clear();
    for (size_t k = 0; k < choices.size(); ++k) {
        photoOrders.insert(orderKey(choices[k].first, choices[k].second), lists[k]);
        m_orderPlaces.insert(orderKey(choices[k].first, choices[k].second), places[k]);
    }
}

void CatalogIndex::remapPhotoOrders(const CatalogIndex &previous)
{
    for (auto it = previous.photoOrders.cbegin(); it != previous.photoOrders.cend(); ++it) {
        QList<Photo> refreshed;
        QList<qsizetype> places;
        refreshed.reserve(it.value().size());
        places.reserve(it.value().size());
        for (const Photo &old : it.value()) {
            const qsizetype *place = m_placeOf.find(old.id);
            if (!place)
                continue;
            refreshed.append(*photos.find(old.id));
            places.append(*place);
        }
        photoOrders.insert(it.key(), refreshed);
        m_orderPlaces.insert(it.key(), places);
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

    if (previous && samePlaceTexts(previous->m_locationList, catalog.locations)) {
        m_sourceLocations = previous->m_sourceLocations;
    } else if (catalog.locations) {
        m_sourceLocations.reserve(catalog.locations->size());
        for (const PhotoLocation &l : *catalog.locations)
            m_sourceLocations.insert(l.photo,
                                     l.country + u'\n' + l.region + u'\n' + l.city + u'\n' + l.place);
    }

    if (samePhotos && previous->m_sourceLocations == m_sourceLocations) {
        photoSearch = previous->photoSearch;
        m_searchTexts = previous->m_searchTexts;
        m_searchStarts = previous->m_searchStarts;
        m_searchIDs = previous->m_searchIDs;
        return;
    }
    const qsizetype count = catalog.photos.size();
    const int parts = ParallelTasks::partsFor(count);
    QList<QString> texts(count);
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        QString joined;
        for (qsizetype i = first; i < second; ++i) {
            const Photo &photo = catalog.photos[i];
            const QString *place = m_sourceLocations.find(photo.id);
            joined.resize(0);
            joined.append(photo.rel).append(u'\n');
            if (photo.searchText)
                joined.append(*photo.searchText);
            joined.append(u'\n');
            if (place)
                joined.append(*place);
            texts[i] = PhotoTextSearch::normalized(joined);
        }
    });
    photoSearch.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        photoSearch.insert(catalog.photos[i].id, texts[i]);

    // Laid out in catalog order, unless a repeated id made a later text replace an earlier one.
    const bool unique = photoSearch.size() == count;
    qsizetype length = 0;
    for (const QString &text : photoSearch)
        length += text.size() + 1;
    m_searchTexts.reserve(length);
    m_searchStarts.reserve(photoSearch.size() + 1);
    m_searchIDs.reserve(photoSearch.size());
    const auto layOut = [this](const QString &id, const QString &text) {
        m_searchStarts.append(m_searchTexts.size());
        m_searchIDs.append(id);
        m_searchTexts.append(text).append(QChar(0));
    };
    if (unique) {
        for (qsizetype i = 0; i < count; ++i)
            layOut(CanonicalText::key(catalog.photos[i].id), texts[i]);
    } else {
        for (auto it = photoSearch.begin(); it != photoSearch.end(); ++it)
            layOut(it.key(), it.value());
    }
    m_searchStarts.append(m_searchTexts.size());
}

template <typename Found> void CatalogIndex::forEachTextMatching(const QString &needle, Found found) const
{
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    qsizetype from = 0;
    while (from < m_searchTexts.size()) {
        const qsizetype at = matcher.indexIn(m_searchTexts, from);
        if (at < 0)
            break;
        const qsizetype text =
            std::upper_bound(m_searchStarts.begin(), m_searchStarts.end(), at) - m_searchStarts.begin() - 1;
        const qsizetype end = m_searchStarts[text + 1] - 1;
        if (at + needle.size() <= end) {
            found(text);
            from = end + 1;
        } else {
            // The match runs into the next text: look again from the next position.
            from = at + 1;
        }
    }
}

IdSet CatalogIndex::photosMatching(const QString &needle) const
{
    IdSet found;
    forEachTextMatching(needle, [&](qsizetype text) { found.insert(m_searchIDs[text]); });
    return found;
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

std::vector<qsizetype> CatalogIndex::placesMatching(const QString &needle) const
{
    // With unique ids the texts are laid out in catalog order, so a text's number is its photo's place.
    std::vector<qsizetype> places;
    forEachTextMatching(needle, [&](qsizetype text) { places.push_back(text); });
    return places;
}

QList<qsizetype> CatalogIndex::orderPlaces(bool byDate, bool ascending) const
{
    return m_orderPlaces.value(orderKey(byDate, ascending));
}

void CatalogIndex::buildFaceTables(const Catalog &catalog)
{
    ParallelTasks::run({
        [&] { buildFaceMap(catalog); },
        [&] { buildPhotoFaces(catalog); },
        [&] { buildStateTables(catalog); },
        [&] { buildOwnerFaces(catalog); },
    });
}

bool CatalogIndex::updateFaceTables(const Catalog &catalog, const CatalogIndex &previous)
{
    const QList<Face> &before = previous.m_sourceFaces;
    const QList<Face> &after = catalog.faces;
    if (!before.isSharedWith(after)) {
        // Walk the old list, matching it in order against the start of the new one: what matches was
        // kept, a face with the same id where the old one stood was changed in place (a whole new
        // catalog carries a change so), the rest of the old list was taken out, the rest of the new
        // list was added.
        const qsizetype limit = 100 + after.size() / 100;
        if (const std::optional<FaceListChange> inPlace = changesInPlace(before, after, limit))
            return patchFaceTables(previous, *inPlace, after);
        FaceListChange change;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (kept < after.size() && sameFace(before[i], after[kept])) {
                ++kept;
                continue;
            }
            if (kept < after.size() && sameText(before[i].id, after[kept].id))
                change.replaced.push_back({i, kept++});
            else
                change.removed.push_back(i);
            if (qsizetype(change.removed.size() + change.replaced.size()) > limit)
                return false;
        }
        if (after.size() - kept > limit)
            return false;
        change.appendedFrom = kept;
        return patchFaceTables(previous, change, after);
    }
    faces = previous.faces;
    photoFaces = previous.photoFaces;
    ignoredFaces = previous.ignoredFaces;
    suggestedFaces = previous.suggestedFaces;
    confirmedPhotos = previous.confirmedPhotos;
    ownerFaces = previous.ownerFaces;
    pending = previous.pending;
    return true;
}

std::optional<CatalogIndex::FaceListChange>
CatalogIndex::changesInPlace(const QList<Face> &before, const QList<Face> &after, qsizetype limit)
{
    const qsizetype common = std::min(before.size(), after.size());
    if (before.size() - common > limit || after.size() - common > limit)
        return std::nullopt;
    std::array<std::vector<qsizetype>, 4> changedParts;
    const bool inPlace = holdsForAll(common, [&](int part, qsizetype i) {
        if (sameFace(before[i], after[i]))
            return true;
        changedParts[part].push_back(i);
        return sameText(before[i].id, after[i].id) && qsizetype(changedParts[part].size()) <= limit;
    });
    if (!inPlace)
        return std::nullopt;
    FaceListChange change;
    for (const std::vector<qsizetype> &places : changedParts) {
        for (const qsizetype i : places)
            change.replaced.push_back({i, i});
    }
    for (qsizetype i = common; i < before.size(); ++i)
        change.removed.push_back(i);
    change.appendedFrom = common;
    if (qsizetype(change.replaced.size() + change.removed.size()) > limit)
        return std::nullopt;
    return change;
}

namespace {

// A face that takes the place of an old one; `place` is that old face's place in the old list.
struct PlacedFace
{
    qsizetype place;
    Face face;
};

// Where the faces of some lists of the previous index stood in the old face list, found by one walk
// over it. Only the lists that receive a face changed in place need it.
class OldFacePlaces
{
public:
    void addFaces(const QList<Face> &list)
    {
        for (const Face &face : list)
            m_slotOf.insert(face.id, -1);
    }

    void locate(const QList<Face> &before)
    {
        qsizetype slot = 0;
        for (auto it = m_slotOf.begin(); it != m_slotOf.end(); ++it)
            it.value() = slot++;
        m_places.assign(slot, -1);
        // Counted ids are unique in the old list, so each slot is written by one part only.
        const int parts = ParallelTasks::partsFor(before.size());
        ParallelTasks::forEachPart(parts, [&](int part) {
            const auto [first, second] = ParallelTasks::piece(before.size(), parts, part);
            for (qsizetype i = first; i < second; ++i) {
                if (!counted(before[i]))
                    continue;
                const auto found = m_slotOf.constFind(before[i].id);
                if (found != m_slotOf.cend())
                    m_places[found.value()] = i;
            }
        });
    }

    qsizetype placeOf(const Face &face) const { return m_places[m_slotOf.value(face.id)]; }

private:
    QHash<QString, qsizetype> m_slotOf;
    std::vector<qsizetype> m_places;
};

// A list of the previous index without the faces whose ids are in `removed`, with the faces changed
// in place put at their places and `added` after every other: ordered by place, or, when
// `confirmedFirst`, by state and then by place.
QList<Face> placed(const QList<Face> &list, const IdSet &removed, const QList<PlacedFace> &changed,
                   const QList<Face> &added, const OldFacePlaces &places, qsizetype end, bool confirmedFirst)
{
    std::vector<PlacedFace> items;
    items.reserve(size_t(list.size() + changed.size() + added.size()));
    for (const Face &face : list) {
        if (!removed.contains(face.id))
            items.push_back({places.placeOf(face), face});
    }
    items.insert(items.end(), changed.begin(), changed.end());
    for (const Face &face : added)
        items.push_back({end++, face});
    std::sort(items.begin(), items.end(), [&](const PlacedFace &a, const PlacedFace &b) {
        if (confirmedFirst && a.face.confirmed != b.face.confirmed)
            return a.face.confirmed > b.face.confirmed;
        return a.place < b.place;
    });
    QList<Face> result;
    result.reserve(qsizetype(items.size()));
    for (const PlacedFace &item : items)
        result.append(item.face);
    return result;
}

} // namespace

bool CatalogIndex::patchFaceTables(const CatalogIndex &previous, const FaceListChange &change,
                                   const QList<Face> &after)
{
    const QList<Face> &before = previous.m_sourceFaces;
    // Faces leave the lists by id, so ids must single faces out, before and after.
    const qsizetype countedBefore = std::count_if(before.begin(), before.end(), counted);
    if (previous.faces.size() != countedBefore)
        return false;
    IdSet removedIDs;
    QList<Face> gone;
    const auto takeOut = [&](qsizetype i) {
        if (counted(before[i])) {
            removedIDs.insert(before[i].id);
            gone.append(before[i]);
        }
    };
    for (const qsizetype i : change.removed)
        takeOut(i);
    for (const auto &[oldPlace, newPlace] : change.replaced)
        takeOut(oldPlace);
    IdSet addedIDs;
    const auto isNew = [&](const Face &face) {
        if (addedIDs.contains(face.id) || (previous.faces.contains(face.id) && !removedIDs.contains(face.id)))
            return false;
        addedIDs.insert(face.id);
        return true;
    };
    QList<PlacedFace> changed;
    for (const auto &[oldPlace, newPlace] : change.replaced) {
        const Face &face = after[newPlace];
        if (!counted(face))
            continue;
        if (!isNew(face))
            return false;
        changed.append({oldPlace, face});
    }
    QList<Face> added;
    for (qsizetype i = change.appendedFrom; i < after.size(); ++i) {
        const Face &face = after[i];
        if (!counted(face))
            continue;
        if (!isNew(face))
            return false;
        added.append(face);
    }

    const auto isIgnored = [](const Face &face) { return face.ignored == 1; };
    const auto isSuggested = [](const Face &face) {
        return face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson.has_value();
    };

    // The new faces by list, in list order; which keys the change touches.
    struct Incoming
    {
        QList<PlacedFace> changed;
        QList<Face> added;
    };
    Incoming toIgnored;
    Incoming toSuggested;
    IdMap<Incoming> toPhoto;
    IdMap<Incoming> toOwner;
    bool touchesIgnored = std::any_of(gone.begin(), gone.end(), isIgnored);
    bool touchesSuggested = std::any_of(gone.begin(), gone.end(), isSuggested);
    IdSet touchedPhotos;
    IdSet touchedOwners;
    IdSet touchedPeople;
    IdSet touchedSuggestions;
    const auto touch = [&](const Face &face) {
        touchedPhotos.insert(face.photo);
        if (face.ignored != 0)
            return;
        touchedOwners.insert(ownerOf(face));
        if (face.confirmed == 1)
            touchedPeople.insert(face.person);
        if (face.confirmed == 0 && face.suggestedPerson)
            touchedSuggestions.insert(*face.suggestedPerson);
    };
    const auto file = [&](const Face &face, auto fileInto) {
        touch(face);
        fileInto(toPhoto[face.photo]);
        if (isIgnored(face))
            fileInto(toIgnored);
        if (isSuggested(face))
            fileInto(toSuggested);
        if (face.ignored == 0)
            fileInto(toOwner[ownerOf(face)]);
    };
    for (const Face &face : gone)
        touch(face);
    for (const PlacedFace &item : changed)
        file(item.face, [&](Incoming &in) { in.changed.append(item); });
    for (const Face &face : added)
        file(face, [&](Incoming &in) { in.added.append(face); });
    touchesIgnored = touchesIgnored || !toIgnored.changed.isEmpty() || !toIgnored.added.isEmpty();
    touchesSuggested = touchesSuggested || !toSuggested.changed.isEmpty() || !toSuggested.added.isEmpty();

    // Lists that take a face changed in place need the old places of the faces they keep.
    OldFacePlaces places;
    if (!changed.isEmpty()) {
        if (!toIgnored.changed.isEmpty())
            places.addFaces(previous.ignoredFaces);
        if (!toSuggested.changed.isEmpty())
            places.addFaces(previous.suggestedFaces);
        for (auto it = toPhoto.begin(); it != toPhoto.end(); ++it) {
            if (!it.value().changed.isEmpty())
                places.addFaces(previous.photoFaces.value(it.key()));
        }
        for (auto it = toOwner.begin(); it != toOwner.end(); ++it) {
            if (!it.value().changed.isEmpty())
                places.addFaces(previous.ownerFaces.value(it.key()));
        }
        places.locate(before);
    }
    // Added faces come after every kept one in the list, so without faces changed in place a stable
    // sort of the patched list by state gives confirmed first and list order within each state, as a
    // full build does.
    const auto patchedList = [&](const QList<Face> &list, const Incoming &in, bool confirmedFirst) {
        if (!in.changed.isEmpty())
            return placed(list, removedIDs, in.changed, in.added, places, before.size(), confirmedFirst);
        QList<Face> result = patched(list, removedIDs, in.added);
        if (confirmedFirst) {
            std::stable_sort(result.begin(), result.end(),
                             [](const Face &a, const Face &b) { return a.confirmed > b.confirmed; });
        }
        return result;
    };
    const auto patchTable = [&](IdMap<QList<Face>> &table, const IdMap<QList<Face>> &old, const IdSet &keys,
                                const IdMap<Incoming> &incoming, bool confirmedFirst) {
        table = old;
        for (const QString &key : keys) {
            const Incoming *in = incoming.find(key);
            const QList<Face> list = patchedList(old.value(key), in ? *in : Incoming(), confirmedFirst);
            if (list.isEmpty())
                table.remove(key);
            else
                table.insert(key, list);
        }
    };
    // Copying the large tables before changing them is most of the work: they are patched at once.
    ParallelTasks::run({
        [&] {
            faces = previous.faces;
            for (const Face &face : gone)
                faces.remove(face.id);
            for (const PlacedFace &item : changed)
                faces.insert(item.face.id, item.face);
            for (const Face &face : added)
                faces.insert(face.id, face);
        },
        [&] { patchTable(photoFaces, previous.photoFaces, touchedPhotos, toPhoto, false); },
        [&] {
            ignoredFaces =
                touchesIgnored ? patchedList(previous.ignoredFaces, toIgnored, false) : previous.ignoredFaces;
            suggestedFaces = touchesSuggested ? patchedList(previous.suggestedFaces, toSuggested, false)
                                              : previous.suggestedFaces;
        },
        [&] {
            patchTable(ownerFaces, previous.ownerFaces, touchedOwners, toOwner, true);

            // A person's confirmed faces all count for that person, so both tables follow from ownerFaces.
            confirmedPhotos = previous.confirmedPhotos;
            for (const QString &person : touchedPeople) {
                IdSet photoIDs;
                for (const Face &face : ownerFaces.value(person)) {
                    if (face.confirmed == 1)
                        photoIDs.insert(face.photo);
                }
                if (photoIDs.isEmpty())
                    confirmedPhotos.remove(person);
                else
                    confirmedPhotos.insert(person, photoIDs);
            }
            pending = previous.pending;
            for (const QString &suggested : touchedSuggestions) {
                const QList<Face> owned = ownerFaces.value(suggested);
                const qint64 count = std::count_if(owned.begin(), owned.end(), [](const Face &face) {
                    return face.confirmed == 0 && face.suggestedPerson.has_value();
                });
                if (count == 0)
                    pending.remove(suggested);
                else
                    pending.insert(suggested, count);
            }
        },
    });
    return true;
}

void CatalogIndex::buildFaceMap(const Catalog &catalog)
{
    faces.reserve(catalog.faces.size());
    for (const Face &face : catalog.faces) {
        if (counted(face))
            faces.insert(face.id, face);
    }
}

void CatalogIndex::buildPhotoFaces(const Catalog &catalog)
{
    const QList<Face> &all = catalog.faces;
    const Groups groups = groupBy(all.size(), [&](qsizetype i) {
        return counted(all[i]) ? CanonicalText::key(all[i].photo) : QString();
    });
    std::vector<QList<Face>> lists = gather(all, groups);
    photoFaces.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g)
        photoFaces.insert(groups.keys[g], std::move(lists[g]));
}

void CatalogIndex::buildStateTables(const Catalog &catalog)
{
    const QList<Face> &all = catalog.faces;
    const auto isIgnored = [](const Face &face) { return counted(face) && face.ignored == 1; };
    const auto isSuggested = [](const Face &face) {
        return counted(face) && face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson;
    };
    ignoredFaces.reserve(std::count_if(all.begin(), all.end(), isIgnored));
    suggestedFaces.reserve(std::count_if(all.begin(), all.end(), isSuggested));
    for (const Face &face : all) {
        if (isIgnored(face))
            ignoredFaces.append(face);
        if (isSuggested(face)) {
            suggestedFaces.append(face);
            ++pending[*face.suggestedPerson];
        }
    }

    const Groups confirmed = groupBy(all.size(), [&](qsizetype i) {
        const Face &face = all[i];
        return counted(face) && face.confirmed == 1 && face.ignored == 0 ? CanonicalText::key(face.person)
                                                                         : QString();
    });
    confirmedPhotos.reserve(confirmed.size());
    for (qsizetype g = 0; g < confirmed.size(); ++g) {
        IdSet photoIDs;
        for (qsizetype m = confirmed.start[g]; m < confirmed.start[g + 1]; ++m)
            photoIDs.insert(all[confirmed.members[m]].photo);
        confirmedPhotos.insert(confirmed.keys[g], photoIDs);
    }
}

void CatalogIndex::buildOwnerFaces(const Catalog &catalog)
{
    const QList<Face> &all = catalog.faces;
    Groups owners = groupBy(all.size(), [&](qsizetype i) {
        const Face &face = all[i];
        if (!counted(face) || face.ignored != 0)
            return QString();
        return CanonicalText::key(PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson));
    });
    for (qsizetype g = 0; g < owners.size(); ++g) {
        // Confirmed first; within one state, catalog order.
        std::stable_sort(owners.members.begin() + owners.start[g],
                         owners.members.begin() + owners.start[g + 1],
                         [&](qsizetype a, qsizetype b) { return all[a].confirmed > all[b].confirmed; });
    }
    std::vector<QList<Face>> lists = gather(all, owners);
    ownerFaces.reserve(owners.size());
    for (qsizetype g = 0; g < owners.size(); ++g)
        ownerFaces.insert(owners.keys[g], std::move(lists[g]));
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

    // Stable, so names the collation finds the same keep their order in activePeople.
    std::stable_sort(byName.begin(), byName.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].nameRank < entries[b].nameRank; });
    namedPeople.reserve(qsizetype(byName.size()));
    for (const qsizetype i : byName)
        namedPeople.append(active[i]);
}
