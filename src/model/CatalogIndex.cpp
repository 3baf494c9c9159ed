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

// Photo equality over two whole lists, the quarters compared at the same time.
bool samePhotoLists(const QList<Photo> &a, const QList<Photo> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.isSharedWith(b))
        return true;
    const int parts = ParallelTasks::partsFor(a.size());
    std::array<bool, 4> equal{true, true, true, true};
    ParallelTasks::forEachPart(parts, [&](int part) {
        const auto [first, second] = ParallelTasks::piece(a.size(), parts, part);
        equal[part] = std::equal(a.begin() + first, a.begin() + second, b.begin() + first);
    });
    return std::all_of(equal.begin(), equal.end(), [](bool e) { return e; });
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

template <typename T> bool sharedWith(const std::optional<QList<T>> &a, const std::optional<QList<T>> &b)
{
    return a && b && a->isSharedWith(*b);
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

    const bool samePhotos = previous && samePhotoLists(previous->m_sourcePhotos, catalog.photos);
    bool ordersDone = true;
    // The parts below read only the catalog and the previous index and write fields of their own.
    ParallelTasks::run({
        [&] { buildPhotoMap(catalog, previous, samePhotos); },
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

void CatalogIndex::buildPhotoMap(const Catalog &catalog, const CatalogIndex *previous, bool samePhotos)
{
    // The very same list as last time (a face decision merged into a copy of the catalog): same map.
    if (previous && previous->m_sourcePhotos.isSharedWith(catalog.photos)) {
        photos = previous->photos;
        m_placeOf = previous->m_placeOf;
        return;
    }
    photos.reserve(catalog.photos.size());
    for (const Photo &photo : catalog.photos)
        photos.insert(photo.id, photo);
    if (samePhotos) {
        m_placeOf = previous->m_placeOf;
        return;
    }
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

    if (previous && sharedWith(previous->m_locationList, catalog.locations)) {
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
        // kept, the rest of the old list was taken out, the rest of the new list was added.
        std::vector<qsizetype> removed;
        qsizetype kept = 0;
        const qsizetype limit = 100 + after.size() / 100;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (kept < after.size() && sameFace(before[i], after[kept])) {
                ++kept;
            } else {
                removed.push_back(i);
                if (qsizetype(removed.size()) > limit)
                    return false;
            }
        }
        if (after.size() - kept > limit)
            return false;
        return patchFaceTables(previous, removed, kept, after);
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

bool CatalogIndex::patchFaceTables(const CatalogIndex &previous, const std::vector<qsizetype> &removed,
                                   qsizetype kept, const QList<Face> &after)
{
    const QList<Face> &before = previous.m_sourceFaces;
    // Faces leave the lists by id, so ids must single faces out, before and after.
    const qsizetype countedBefore = std::count_if(before.begin(), before.end(), counted);
    if (previous.faces.size() != countedBefore)
        return false;
    IdSet removedIDs;
    QList<Face> gone;
    for (const qsizetype i : removed) {
        if (counted(before[i])) {
            removedIDs.insert(before[i].id);
            gone.append(before[i]);
        }
    }
    QList<Face> added;
    IdSet addedIDs;
    for (qsizetype i = kept; i < after.size(); ++i) {
        const Face &face = after[i];
        if (!counted(face))
            continue;
        if (addedIDs.contains(face.id) || (previous.faces.contains(face.id) && !removedIDs.contains(face.id)))
            return false;
        addedIDs.insert(face.id);
        added.append(face);
    }

    faces = previous.faces;
    for (const Face &face : gone)
        faces.remove(face.id);
    for (const Face &face : added)
        faces.insert(face.id, face);

    const auto isIgnored = [](const Face &face) { return face.ignored == 1; };
    const auto isSuggested = [](const Face &face) {
        return face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson.has_value();
    };
    QList<Face> addedIgnored;
    QList<Face> addedSuggested;
    std::copy_if(added.begin(), added.end(), std::back_inserter(addedIgnored), isIgnored);
    std::copy_if(added.begin(), added.end(), std::back_inserter(addedSuggested), isSuggested);
    const bool touchesIgnored = !addedIgnored.isEmpty() || std::any_of(gone.begin(), gone.end(), isIgnored);
    const bool touchesSuggested =
        !addedSuggested.isEmpty() || std::any_of(gone.begin(), gone.end(), isSuggested);
    ignoredFaces =
        touchesIgnored ? patched(previous.ignoredFaces, removedIDs, addedIgnored) : previous.ignoredFaces;
    suggestedFaces = touchesSuggested ? patched(previous.suggestedFaces, removedIDs, addedSuggested)
                                      : previous.suggestedFaces;

    // The added faces by photo and by owner, in list order; which keys the change touches.
    IdMap<QList<Face>> addedByPhoto;
    IdMap<QList<Face>> addedByOwner;
    IdSet touchedPhotos;
    IdSet touchedOwners;
    IdSet touchedPeople;
    IdSet touchedSuggestions;
    for (const QList<Face> *list : {&gone, &added}) {
        for (const Face &face : *list) {
            touchedPhotos.insert(face.photo);
            if (list == &added)
                addedByPhoto[face.photo].append(face);
            if (face.ignored != 0)
                continue;
            touchedOwners.insert(ownerOf(face));
            if (list == &added)
                addedByOwner[ownerOf(face)].append(face);
            if (face.confirmed == 1)
                touchedPeople.insert(face.person);
            if (face.confirmed == 0 && face.suggestedPerson)
                touchedSuggestions.insert(*face.suggestedPerson);
        }
    }

    photoFaces = previous.photoFaces;
    for (const QString &photo : touchedPhotos) {
        const QList<Face> list =
            patched(previous.photoFaces.value(photo), removedIDs, addedByPhoto.value(photo));
        if (list.isEmpty())
            photoFaces.remove(photo);
        else
            photoFaces.insert(photo, list);
    }

    // Added faces come after every kept one in the list, so a stable sort of the patched list by state
    // gives confirmed first and list order within each state, as a full build does.
    ownerFaces = previous.ownerFaces;
    for (const QString &owner : touchedOwners) {
        QList<Face> list = patched(previous.ownerFaces.value(owner), removedIDs, addedByOwner.value(owner));
        std::stable_sort(list.begin(), list.end(),
                         [](const Face &a, const Face &b) { return a.confirmed > b.confirmed; });
        if (list.isEmpty())
            ownerFaces.remove(owner);
        else
            ownerFaces.insert(owner, list);
    }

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
