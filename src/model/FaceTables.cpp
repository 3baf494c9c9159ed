#include "model/FaceTables.h"

#include "model/KeyGroups.h"
#include "model/ParallelTasks.h"
#include "model/PeopleGrouping.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace {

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

// Each group's members, which are places in the list the groups were made of.
IdMap<QList<qsizetype>> placesOf(const KeyGroups &groups)
{
    IdMap<QList<qsizetype>> places;
    places.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g)
        places.insert(groups.keys[g], QList<qsizetype>(groups.members.begin() + groups.start[g],
                                                       groups.members.begin() + groups.start[g + 1]));
    return places;
}

// A face that takes the place of an old one; `place` is that old face's place in the old list.
struct PlacedFace
{
    qsizetype place;
    Face face;
};

// Where the faces of some lists of the previous tables stood in the old face list, found by one walk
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

// A list of the previous tables without the faces whose ids are in `removed`, with the faces changed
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

FaceTables::FaceTables(const QList<Face> &faces, const FaceTables *previous) : m_source(faces)
{
    if (!previous || !update(faces, *previous))
        build(faces);
}

void FaceTables::build(const QList<Face> &faces)
{
    ParallelTasks::run({
        [&] { buildFaceMap(faces); },
        [&] { buildPhotoFaces(faces); },
        [&] { buildStateTables(faces); },
        [&] { buildOwnerFaces(faces); },
    });
}

void FaceTables::buildFaceMap(const QList<Face> &faces)
{
    IdMap<qsizetype> places;
    places.reserve(faces.size());
    for (qsizetype place = 0; place < faces.size(); ++place) {
        if (counted(faces.at(place)))
            places.insert(faces.at(place).id, place);
    }
    m_faces = RecordTable<Face>(faces, std::move(places));
}

void FaceTables::buildPhotoFaces(const QList<Face> &faces)
{
    const KeyGroups groups = KeyGroups::of(faces.size(), [&](qsizetype i) {
        return counted(faces[i]) ? CanonicalText::key(faces[i].photo) : QString();
    });
    m_photoFaces = FaceGroups(faces, placesOf(groups));
}

void FaceTables::buildStateTables(const QList<Face> &faces)
{
    const auto isIgnored = [](const Face &face) { return counted(face) && face.ignored == 1; };
    const auto isSuggested = [](const Face &face) {
        return counted(face) && face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson;
    };
    m_ignoredFaces.reserve(std::count_if(faces.begin(), faces.end(), isIgnored));
    m_suggestedFaces.reserve(std::count_if(faces.begin(), faces.end(), isSuggested));
    for (const Face &face : faces) {
        if (isIgnored(face))
            m_ignoredFaces.append(face);
        if (isSuggested(face)) {
            m_suggestedFaces.append(face);
            ++m_pending[*face.suggestedPerson];
        }
    }

    const KeyGroups confirmed = KeyGroups::of(faces.size(), [&](qsizetype i) {
        const Face &face = faces[i];
        return counted(face) && face.confirmed == 1 && face.ignored == 0 ? CanonicalText::key(face.person)
                                                                         : QString();
    });
    m_confirmedPhotos.reserve(confirmed.size());
    for (qsizetype g = 0; g < confirmed.size(); ++g) {
        IdSet photoIDs;
        for (qsizetype m = confirmed.start[g]; m < confirmed.start[g + 1]; ++m)
            photoIDs.insert(faces[confirmed.members[m]].photo);
        m_confirmedPhotos.insert(confirmed.keys[g], photoIDs);
    }
}

void FaceTables::buildOwnerFaces(const QList<Face> &faces)
{
    KeyGroups owners = KeyGroups::of(faces.size(), [&](qsizetype i) {
        const Face &face = faces[i];
        if (!counted(face) || face.ignored != 0)
            return QString();
        return CanonicalText::key(ownerOf(face));
    });
    for (qsizetype g = 0; g < owners.size(); ++g) {
        // Confirmed first; within one state, list order.
        std::stable_sort(owners.members.begin() + owners.start[g],
                         owners.members.begin() + owners.start[g + 1],
                         [&](qsizetype a, qsizetype b) { return faces[a].confirmed > faces[b].confirmed; });
    }
    m_ownerFaces = FaceGroups(faces, placesOf(owners));
}

bool FaceTables::update(const QList<Face> &after, const FaceTables &previous)
{
    const QList<Face> &before = previous.m_source;
    if (before.isSharedWith(after)) {
        *this = previous;
        return true;
    }
    // Walk the old list, matching it in order against the start of the new one: what matches was
    // kept, a face with the same id where the old one stood was changed in place (a whole new catalog
    // carries a change so), the rest of the old list was taken out, the rest of the new list was added.
    const qsizetype limit = 100 + after.size() / 100;
    if (const std::optional<ListChange> inPlace = changesInPlace(before, after, limit))
        return patch(previous, *inPlace, after);
    ListChange change;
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
    return patch(previous, change, after);
}

std::optional<FaceTables::ListChange> FaceTables::changesInPlace(const QList<Face> &before,
                                                                 const QList<Face> &after, qsizetype limit)
{
    const qsizetype common = std::min(before.size(), after.size());
    if (before.size() - common > limit || after.size() - common > limit)
        return std::nullopt;
    std::array<std::vector<qsizetype>, ParallelTasks::maxParts> changedParts;
    const bool inPlace = ParallelTasks::allOf(common, [&](int part, qsizetype i) {
        if (sameFace(before[i], after[i]))
            return true;
        changedParts[part].push_back(i);
        return sameText(before[i].id, after[i].id) && qsizetype(changedParts[part].size()) <= limit;
    });
    if (!inPlace)
        return std::nullopt;
    ListChange change;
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

bool FaceTables::patch(const FaceTables &previous, const ListChange &change, const QList<Face> &after)
{
    const QList<Face> &before = previous.m_source;
    // Faces leave the lists by id, so ids must single faces out, before and after.
    const qsizetype countedBefore = std::count_if(before.begin(), before.end(), counted);
    if (previous.m_faces.size() != countedBefore)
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
        if (addedIDs.contains(face.id) ||
            (previous.m_faces.contains(face.id) && !removedIDs.contains(face.id)))
            return false;
        addedIDs.insert(face.id);
        return true;
    };
    QList<PlacedFace> changed;
    // Where the changed and the added faces stand in the new list.
    QList<qsizetype> changedAt;
    for (const auto &[oldPlace, newPlace] : change.replaced) {
        const Face &face = after[newPlace];
        if (!counted(face))
            continue;
        if (!isNew(face))
            return false;
        changed.append({oldPlace, face});
        changedAt.append(newPlace);
    }
    QList<Face> added;
    QList<qsizetype> addedAt;
    for (qsizetype i = change.appendedFrom; i < after.size(); ++i) {
        const Face &face = after[i];
        if (!counted(face))
            continue;
        if (!isNew(face))
            return false;
        added.append(face);
        addedAt.append(i);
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
    // The places in the new list of the faces that come into a photo's or an owner's group.
    IdMap<QList<qsizetype>> toPhoto;
    IdMap<QList<qsizetype>> toOwner;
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
    const auto file = [&](const Face &face, qsizetype place, auto fileInto) {
        touch(face);
        toPhoto[face.photo].append(place);
        if (isIgnored(face))
            fileInto(toIgnored);
        if (isSuggested(face))
            fileInto(toSuggested);
        if (face.ignored == 0)
            toOwner[ownerOf(face)].append(place);
    };
    for (const Face &face : gone)
        touch(face);
    for (qsizetype c = 0; c < changed.size(); ++c)
        file(changed[c].face, changedAt[c], [&](Incoming &in) { in.changed.append(changed[c]); });
    for (qsizetype a = 0; a < added.size(); ++a)
        file(added[a], addedAt[a], [&](Incoming &in) { in.added.append(added[a]); });
    touchesIgnored = touchesIgnored || !toIgnored.changed.isEmpty() || !toIgnored.added.isEmpty();
    touchesSuggested = touchesSuggested || !toSuggested.changed.isEmpty() || !toSuggested.added.isEmpty();

    // Lists that take a face changed in place need the old places of the faces they keep.
    OldFacePlaces places;
    if (!changed.isEmpty()) {
        if (!toIgnored.changed.isEmpty())
            places.addFaces(previous.m_ignoredFaces);
        if (!toSuggested.changed.isEmpty())
            places.addFaces(previous.m_suggestedFaces);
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

    // The tables by place follow the faces into the new list: a face kept stands where it stood,
    // moved up by the faces taken out before it; the faces that left have no place.
    std::vector<qsizetype> placeAfter(size_t(before.size()));
    {
        std::vector<bool> left(size_t(before.size()), false);
        for (const qsizetype i : change.removed)
            left[size_t(i)] = true;
        qsizetype takenOut = 0;
        for (qsizetype i = 0; i < before.size(); ++i) {
            placeAfter[size_t(i)] = left[size_t(i)] ? -1 : i - takenOut;
            takenOut += left[size_t(i)] ? 1 : 0;
        }
        for (const auto &[oldPlace, newPlace] : change.replaced)
            placeAfter[size_t(oldPlace)] = -1;
    }
    const bool placesStand = change.removed.empty() || change.removed.front() >= change.appendedFrom;
    const auto moved = [&](qsizetype oldPlace) {
        return placesStand ? oldPlace : placeAfter[size_t(oldPlace)];
    };
    // The groups of the keys the change touches are made again from the places they keep and those
    // that come in, in the order of a full build; the other groups only move with the list.
    const auto patchGroups = [&](const FaceGroups &old, const IdSet &keys,
                                 const IdMap<QList<qsizetype>> &incoming, bool confirmedFirst) {
        IdMap<QList<qsizetype>> table = old.places();
        if (!placesStand) {
            // Read first: a group whose faces all stand before the first one taken out keeps its list.
            for (auto it = table.begin(); it != table.end(); ++it) {
                const QList<qsizetype> &places = std::as_const(it.value());
                if (std::any_of(places.cbegin(), places.cend(),
                                [&](qsizetype place) { return moved(place) != place; })) {
                    for (qsizetype &place : it.value())
                        place = moved(place);
                }
            }
        }
        for (const QString &key : keys) {
            QList<qsizetype> group;
            if (const QList<qsizetype> *kept = old.placesOf(key)) {
                for (const qsizetype place : *kept) {
                    if (placeAfter[size_t(place)] >= 0)
                        group.append(moved(place));
                }
            }
            if (const QList<qsizetype> *in = incoming.find(key))
                group.append(*in);
            std::sort(group.begin(), group.end());
            if (confirmedFirst) {
                std::stable_sort(group.begin(), group.end(), [&](qsizetype a, qsizetype b) {
                    return after[a].confirmed > after[b].confirmed;
                });
            }
            if (group.isEmpty())
                table.remove(key);
            else
                table.insert(key, group);
        }
        return FaceGroups(after, std::move(table));
    };
    // Copying the large tables before changing them is most of the work: they are patched at once.
    ParallelTasks::run({
        [&] {
            IdMap<qsizetype> byID = previous.m_faces.places();
            if (!placesStand) {
                for (auto it = byID.begin(); it != byID.end(); ++it)
                    it.value() = moved(it.value());
            }
            for (const Face &face : gone)
                byID.remove(face.id);
            for (qsizetype c = 0; c < changed.size(); ++c)
                byID.insert(changed[c].face.id, changedAt[c]);
            for (qsizetype a = 0; a < added.size(); ++a)
                byID.insert(added[a].id, addedAt[a]);
            m_faces = RecordTable<Face>(after, std::move(byID));
        },
        [&] { m_photoFaces = patchGroups(previous.m_photoFaces, touchedPhotos, toPhoto, false); },
        [&] {
            m_ignoredFaces = touchesIgnored ? patchedList(previous.m_ignoredFaces, toIgnored, false)
                                            : previous.m_ignoredFaces;
            m_suggestedFaces = touchesSuggested ? patchedList(previous.m_suggestedFaces, toSuggested, false)
                                                : previous.m_suggestedFaces;
        },
        [&] {
            m_ownerFaces = patchGroups(previous.m_ownerFaces, touchedOwners, toOwner, true);

            // A person's confirmed faces all count for that person, so both tables follow from the
            // owners' groups.
            m_confirmedPhotos = previous.m_confirmedPhotos;
            for (const QString &person : touchedPeople) {
                IdSet photoIDs;
                for (const Face &face : m_ownerFaces.value(person)) {
                    if (face.confirmed == 1)
                        photoIDs.insert(face.photo);
                }
                if (photoIDs.isEmpty())
                    m_confirmedPhotos.remove(person);
                else
                    m_confirmedPhotos.insert(person, photoIDs);
            }
            m_pending = previous.m_pending;
            for (const QString &suggested : touchedSuggestions) {
                const QList<Face> owned = m_ownerFaces.value(suggested);
                const qint64 count = std::count_if(owned.begin(), owned.end(), [](const Face &face) {
                    return face.confirmed == 0 && face.suggestedPerson.has_value();
                });
                if (count == 0)
                    m_pending.remove(suggested);
                else
                    m_pending.insert(suggested, count);
            }
        },
    });
    return true;
}
