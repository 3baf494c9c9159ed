#pragma once

#include "model/Face.h"
#include "model/IdMap.h"
#include "model/Person.h"

#include <QString>

// How a viewer labels a face: its person's name once confirmed, a question for a suggestion, what an
// ignored face was ignored as, else the call to name it.
class FaceLabelRules
{
public:
    static QString label(const Face &face, const IdMap<Person> &people);
    // Neither confirmed nor ignored: what "Не распознавать неопознанные лица" hides.
    static bool unknown(const Face &face) { return face.confirmed == 0 && face.ignored == 0; }
};
