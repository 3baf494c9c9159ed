#pragma once

#include "model/Face.h"
#include "model/IdMap.h"
#include "model/Person.h"

#include <QList>
#include <QString>
#include <optional>

// One face of the inspector's face list, with every text its row shows.
struct InspectorFaceRow
{
    Face face = {};
    // Position in the list, from 1.
    int number = 0;
    QString shownName = {};
    std::optional<QString> status = {};
    // An ignored face opens its photo; any other opens `personToOpen`.
    bool opensPhoto = false;
    QString personToOpen = {};
    QString thumbToolTip = {};
    QString thumbAccessibleName = {};
    QString renameAccessibleName = {};
};

namespace InspectorFaces {

// Named and confirmed 0, waiting for a name or a confirmation 1, ignored 2.
int rank(const Face &face, const IdMap<Person> &people);
// The name of the person the face counts for, or "Без имени".
QString shownName(const Face &face, const IdMap<Person> &people);
// The faces of one photo in the inspector's order (rank, top, left, id), as rows.
QList<InspectorFaceRow> rows(QList<Face> faces, const IdMap<Person> &people);

} // namespace InspectorFaces
