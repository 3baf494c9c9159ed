/*
 * Works out which entries of the face tables a list change affects, so that they can be patched
 * instead of rebuilt. Leaving faces are gathered first, arriving places are then checked against
 * them for id clashes, and only an accepted change is spread over the keys of each table.
 */
#include "model/FacePatchPlan.h"

#include "model/FaceFiling.h"

#include <algorithm>

std::optional<FacePatchPlan> FacePatchPlan::of(const RecordTable<Face> &previous, const QList<Face> &before,
                                               const FaceListChange &change, const QList<Face> &after)
{
    // The id table holds one entry per id, so a smaller size means that counted faces share an id
    // and removal by id would be ambiguous.
    if (previous.size() != std::count_if(before.begin(), before.end(), FaceFiling::counted))
        return std::nullopt;
    FacePatchPlan plan;
    IdSet leaving;
    const auto leave = [&](qsizetype old) {
        if (FaceFiling::counted(before[old])) {
            leaving.insert(before[old].id);
            plan.gone.append(before[old]);
        }
    };
    for (const qsizetype old : change.removed)
        leave(old);
    // A replaced face leaves in its old state and arrives in its new one. All departures must be
    // known before the first arrival, or its own id would look taken.
    for (const auto &[old, place] : change.replaced)
        leave(old);

    IdSet arrived;
    // False when the face would take an id that stays or that another face took.
    const auto arrive = [&](qsizetype place) {
        const Face &face = after[place];
        if (!FaceFiling::counted(face))
            return true;
        if (arrived.contains(face.id) || (previous.contains(face.id) && !leaving.contains(face.id)))
            return false;
        arrived.insert(face.id);
        plan.arriving.append(place);
        return true;
    };
    for (const auto &[old, place] : change.replaced) {
        if (!arrive(place))
            return std::nullopt;
    }
    for (qsizetype place = change.appendedFrom; place < after.size(); ++place) {
        if (!arrive(place))
            return std::nullopt;
    }

    // Old states mark the keys that lose a face, new states those that gain one: when a face's
    // owner changes from P to Q, both are touched, but only Q has an incoming place.
    for (const Face &face : std::as_const(plan.gone))
        plan.touch(face);
    for (const qsizetype place : std::as_const(plan.arriving))
        plan.file(after[place], place);
    return plan;
}

void FacePatchPlan::touch(const Face &face)
{
    photos.touched.insert(face.photo);
    ignored.touched = ignored.touched || FaceFiling::ignored(face);
    suggested.touched = suggested.touched || FaceFiling::suggested(face);
    // An ignored face still marks its photo, but belongs to no owner's group.
    if (!FaceFiling::owned(face))
        return;
    owners.touched.insert(FaceFiling::owner(face));
    if (face.confirmed == 1)
        confirmedPeople.insert(face.person);
    if (face.confirmed == 0 && face.suggestedPerson)
        proposedPeople.insert(*face.suggestedPerson);
}

void FacePatchPlan::file(const Face &face, qsizetype place)
{
    touch(face);
    photos.incoming[face.photo].append(place);
    if (FaceFiling::ignored(face))
        ignored.incoming.append(place);
    if (FaceFiling::suggested(face))
        suggested.incoming.append(place);
    if (FaceFiling::owned(face))
        owners.incoming[FaceFiling::owner(face)].append(place);
}
