#pragma once

#include "model/Face.h"
#include "model/FaceGroup.h"
#include "model/FaceGroups.h"
#include "model/IdMap.h"
#include "model/IdSet.h"
#include "model/RecordTable.h"

#include <QList>
#include <QString>

struct FacePatchPlan;

// The faces of a catalog by id, by photo, by owner and by state, and the photos of each person.
// Faces marked as not a person are in none of them. Every table holds places in the face list, not
// copies of faces.
//
// Built from a face list and, optionally, the tables of the list before it. When the new list is the
// old one with a few faces taken out, a few changed where they stand (same id: what a whole new catalog
// after a face command carries) and a few appended (what a merged decision leaves), the old tables are
// copied and only the touched photos, owners and people are patched; otherwise they are built in full.
// Either way the tables are those of a fresh build. A value: copies share their tables.
class FaceTables
{
public:
    FaceTables() = default;
    explicit FaceTables(const QList<Face> &faces, const FaceTables *previous = nullptr);

    // The faces that count by id: places in the face list, so no face is copied.
    const RecordTable<Face> &faces() const { return m_faces; }
    // Photo id to its faces; list order.
    const FaceGroups &photoFaces() const { return m_photoFaces; }
    // Owner id to the faces that count for it (not ignored), confirmed first, then list order.
    const FaceGroups &ownerFaces() const { return m_ownerFaces; }
    // Person id to the photos where a face is confirmed as that person and not ignored.
    const IdMap<IdSet> &confirmedPhotos() const { return m_confirmedPhotos; }
    // Neither ignored nor confirmed, with a suggested person; list order.
    const FaceGroup &suggestedFaces() const { return m_suggestedFaces; }
    const FaceGroup &ignoredFaces() const { return m_ignoredFaces; }
    // Person id to the number of unconfirmed, not ignored faces proposed for that person.
    const IdMap<qint64> &pending() const { return m_pending; }
    // The face list the tables were made of.
    const QList<Face> &source() const { return m_source; }

private:
    void build(const QList<Face> &faces);
    void buildFaceMap(const QList<Face> &faces);
    void buildPhotoFaces(const QList<Face> &faces);
    void buildStateTables(const QList<Face> &faces);
    void buildOwnerFaces(const QList<Face> &faces);
    // The tables of `previous` brought up to date, when `faces` is its list changed in a shape a patch
    // takes on (FaceListChange); false when it is not, and nothing is changed.
    bool update(const QList<Face> &faces, const FaceTables &previous);
    // The people's tables, which follow from the patched owners' groups, at the people `plan` touches.
    void patchPeopleTables(const FaceTables &previous, const FacePatchPlan &plan);

    RecordTable<Face> m_faces;
    FaceGroups m_photoFaces;
    FaceGroups m_ownerFaces;
    IdMap<IdSet> m_confirmedPhotos;
    FaceGroup m_suggestedFaces;
    FaceGroup m_ignoredFaces;
    IdMap<qint64> m_pending;
    // The list the tables were made of, what the next build compares against.
    QList<Face> m_source;
};
