#pragma once

#include "model/Face.h"
#include "model/FaceListChange.h"
#include "model/IdMap.h"
#include "model/IdSet.h"
#include "model/RecordTable.h"

#include <QList>
#include <optional>

// What a change of a face list brings to each of the face tables: the faces that leave them, the
// places in the new list of those that come in, and the keys whose entries must be made again. The
// entries of every other key only move with the list.
struct FacePatchPlan
{
    // For a table of groups (by photo, by owner): the keys the change touches, and for each the
    // places of the faces that come into its group.
    struct Groups
    {
        IdSet touched;
        IdMap<QList<qsizetype>> incoming;
    };
    // For one list of faces (the ignored, the suggested).
    struct List
    {
        bool touched = false;
        QList<qsizetype> incoming;
    };

    // The faces that leave the tables, as they were in the old list.
    QList<Face> gone;
    // The places in the new list of the faces that come in: changed where they stood, or appended.
    QList<qsizetype> arriving;
    Groups photos;
    Groups owners;
    List ignored;
    List suggested;
    // The people whose confirmed faces the change touches, and the people whose proposed faces it does.
    IdSet confirmedPeople;
    IdSet proposedPeople;

    // The plan for `change`, which turns `before` (whose tables by id are `previous`) into `after`;
    // nothing when ids do not single the faces out, before and after: faces leave the tables by id.
    static std::optional<FacePatchPlan> of(const RecordTable<Face> &previous, const QList<Face> &before,
                                           const FaceListChange &change, const QList<Face> &after);

private:
    void touch(const Face &face);
    void file(const Face &face, qsizetype place);
};
