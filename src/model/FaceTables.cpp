/*
 * Builds lookup tables over one face list and, given the tables of an earlier list, patches those
 * when the change is small enough. The tables hold places in the list rather than faces, so a
 * patch must both renumber the places and bind each table to the new list. Construction tries the
 * patch first and falls back to a full build. Both ways run their work as parallel tasks that
 * write separate members; the tables about people are patched after the owner groups they read.
 */
#include "model/FaceTables.h"

#include "model/FaceFiling.h"
#include "model/FaceListChange.h"
#include "model/FacePatchPlan.h"
#include "model/KeyGroups.h"
#include "model/ParallelTasks.h"
#include "model/PlaceShift.h"

#include <algorithm>
#include <optional>

namespace {

// Each group's members, which are places in the list the groups were made of.
IdMap<QList<qsizetype>> placesOf(const KeyGroups &groups)
{
    // Group g covers the members from start[g] up to, but not including, start[g + 1]: with starts
    // 0, 2, 5, group 1 has members 2, 3 and 4. The starts therefore need one entry more than there
    // are groups.
    IdMap<QList<qsizetype>> places;
    places.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g)
        places.insert(groups.keys[g], QList<qsizetype>(groups.members.begin() + groups.start[g],
                                                       groups.members.begin() + groups.start[g + 1]));
    return places;
}

// Confirmed first; within one state, list order.
void putConfirmedFirst(const QList<Face> &faces, auto first, auto last)
{
    // Stability is what keeps list order within a state: places 3, 5, 8, 9 with confirmed values
    // 0, 1, 0, 1 become 5, 9, 3, 8.
    std::stable_sort(first, last,
                     [&](qsizetype a, qsizetype b) { return faces[a].confirmed > faces[b].confirmed; });
}

RecordTable<Face> patchedFaceMap(const RecordTable<Face> &previous, const FacePatchPlan &plan,
                                 const PlaceShift &shift, const QList<Face> &after)
{
    IdMap<qsizetype> byID = previous.places();
    if (!shift.stands()) {
        for (auto it = byID.begin(); it != byID.end(); ++it)
            it.value() = shift.moved(it.value());
    }
    // Removal must come before insertion: a face replaced under the same id is in both lists, and
    // the other order would delete its new entry.
    for (const Face &face : plan.gone)
        byID.remove(face.id);
    for (const qsizetype place : plan.arriving)
        byID.insert(after[place].id, place);
    return RecordTable<Face>(after, std::move(byID));
}

// The groups of the keys the change touches are made again from the places they keep and those that
// come in, in the order of a full build; the other groups only move with the list.
FaceGroups patchedGroups(const FaceGroups &previous, const FacePatchPlan::Groups &plan,
                         const PlaceShift &shift, const QList<Face> &after, bool confirmedFirst)
{
    IdMap<QList<qsizetype>> table = previous.places();
    if (!shift.stands()) {
        for (auto it = table.begin(); it != table.end(); ++it)
            shift.move(it.value());
    }
    for (const QString &key : plan.touched) {
        // The old places are read from the previous groups, not from the table, whose places may
        // already have been moved.
        QList<qsizetype> group = shift.regrouped(previous.placesOf(key), plan.incoming.find(key));
        if (confirmedFirst)
            putConfirmedFirst(after, group.begin(), group.end());
        // A key left without faces loses its entry, so that contains() is false for it.
        if (group.isEmpty())
            table.remove(key);
        else
            table.insert(key, group);
    }
    return FaceGroups(after, std::move(table));
}

FaceGroup patchedList(const FaceGroup &previous, const FacePatchPlan::List &plan, const PlaceShift &shift,
                      const QList<Face> &after)
{
    if (plan.touched)
        return FaceGroup(after, shift.regrouped(&previous.places(), &plan.incoming));
    // Even an untouched list is bound to the new faces, since its old places would otherwise keep
    // reading the old list. Places behind a removed face have to move: once place 2 is taken out,
    // place 5 becomes 4.
    QList<qsizetype> places = previous.places();
    shift.move(places);
    return FaceGroup(after, places);
}

} // namespace

FaceTables::FaceTables(const QList<Face> &faces, const FaceTables *previous) : m_source(faces)
{
    // A refused update has written no table, so the build starts from empty ones; the pending
    // counts depend on that, as they are only incremented.
    if (!previous || !update(faces, *previous))
        build(faces);
}

void FaceTables::build(const QList<Face> &faces)
{
    // The tasks share only the face list, which they read, and each writes members no other task
    // uses, so their order does not matter.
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
        // Faces that do not count are skipped without closing the gap: places index the whole
        // list, in this table as in the others.
        if (FaceFiling::counted(faces.at(place)))
            places.insert(faces.at(place).id, place);
    }
    m_faces = RecordTable<Face>(faces, std::move(places));
}

void FaceTables::buildPhotoFaces(const QList<Face> &faces)
{
    // Grouping by the canonical key brings photo ids that differ only in composed or decomposed
    // spelling into one group.
    const KeyGroups groups = KeyGroups::of(faces.size(), [&](qsizetype i) {
        return FaceFiling::counted(faces[i]) ? CanonicalText::key(faces[i].photo) : QString();
    });
    m_photoFaces = FaceGroups(faces, placesOf(groups));
}

void FaceTables::buildStateTables(const QList<Face> &faces)
{
    QList<qsizetype> ignored;
    QList<qsizetype> suggested;
    for (qsizetype place = 0; place < faces.size(); ++place) {
        const Face &face = faces[place];
        if (FaceFiling::ignored(face))
            ignored.append(place);
        if (FaceFiling::suggested(face)) {
            suggested.append(place);
            // Counts faces, not photos: two suggested faces of one person on the same photo add 2.
            ++m_pending[*face.suggestedPerson];
        }
    }
    m_ignoredFaces = FaceGroup(faces, ignored);
    m_suggestedFaces = FaceGroup(faces, suggested);

    const KeyGroups confirmed = KeyGroups::of(faces.size(), [&](qsizetype i) {
        return FaceFiling::confirmed(faces[i]) ? CanonicalText::key(faces[i].person) : QString();
    });
    m_confirmedPhotos.reserve(confirmed.size());
    for (qsizetype g = 0; g < confirmed.size(); ++g) {
        // A set, so several confirmed faces of a person on one photo give that photo once.
        IdSet photoIDs;
        for (qsizetype m = confirmed.start[g]; m < confirmed.start[g + 1]; ++m)
            photoIDs.insert(faces[confirmed.members[m]].photo);
        m_confirmedPhotos.insert(confirmed.keys[g], photoIDs);
    }
}

void FaceTables::buildOwnerFaces(const QList<Face> &faces)
{
    KeyGroups owners = KeyGroups::of(faces.size(), [&](qsizetype i) {
        return FaceFiling::owned(faces[i]) ? CanonicalText::key(FaceFiling::owner(faces[i])) : QString();
    });
    // Sorts each group's range in place before the ranges are copied out; patchedGroups applies
    // the same order, so patched and built groups agree.
    for (qsizetype g = 0; g < owners.size(); ++g)
        putConfirmedFirst(faces, owners.members.begin() + owners.start[g],
                          owners.members.begin() + owners.start[g + 1]);
    m_ownerFaces = FaceGroups(faces, placesOf(owners));
}

bool FaceTables::update(const QList<Face> &after, const FaceTables &previous)
{
    const QList<Face> &before = previous.m_source;
    // Lists sharing their data cannot differ, so the previous tables are taken over whole without
    // comparing a single face.
    if (before.isSharedWith(after)) {
        *this = previous;
        return true;
    }
    const std::optional<FaceListChange> change = FaceListChange::between(before, after);
    if (!change)
        return false;
    // Every way of giving up lies before the first write to a table, which leaves the full build a
    // clean start.
    const std::optional<FacePatchPlan> plan = FacePatchPlan::of(previous.m_faces, before, *change, after);
    if (!plan)
        return false;
    const PlaceShift shift(*change, before.size());
    // Copying the large tables before changing them is most of the work: they are patched at once.
    ParallelTasks::run({
        [&] { m_faces = patchedFaceMap(previous.m_faces, *plan, shift, after); },
        [&] { m_photoFaces = patchedGroups(previous.m_photoFaces, plan->photos, shift, after, false); },
        [&] {
            m_ignoredFaces = patchedList(previous.m_ignoredFaces, plan->ignored, shift, after);
            m_suggestedFaces = patchedList(previous.m_suggestedFaces, plan->suggested, shift, after);
        },
        [&] {
            // These two steps stay in one task and in this order, because the people tables are
            // recounted from the new owner groups.
            m_ownerFaces = patchedGroups(previous.m_ownerFaces, plan->owners, shift, after, true);
            patchPeopleTables(previous, *plan);
        },
    });
    return true;
}

void FaceTables::patchPeopleTables(const FaceTables &previous, const FacePatchPlan &plan)
{
    // A person's confirmed faces all count for that person, and so do the faces proposed for a person.
    m_confirmedPhotos = previous.m_confirmedPhotos;
    for (const QString &person : plan.confirmedPeople) {
        IdSet photoIDs;
        // The set is made afresh rather than reduced by the faces that left: if one of two
        // confirmed faces on a photo goes, the other still keeps the photo in.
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
    for (const QString &person : plan.proposedPeople) {
        const FaceGroup owned = m_ownerFaces.value(person);
        // Recounting covers arrivals and departures alike: of three suggested faces, confirming
        // one leaves 2. At zero the entry goes, as a full build makes entries only for people with
        // a suggested face.
        const qint64 count = std::count_if(owned.begin(), owned.end(), FaceFiling::suggested);
        if (count == 0)
            m_pending.remove(person);
        else
            m_pending.insert(person, count);
    }
}
