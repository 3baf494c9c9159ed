#pragma once

#include "model/Face.h"
#include "model/PeopleGrouping.h"

#include <QString>

// Which of the face tables a face is filed in. A face marked as not a person counts nowhere.
class FaceFiling
{
public:
    static bool counted(const Face &face) { return !face.isNotPerson.value_or(false); }
    static bool ignored(const Face &face) { return counted(face) && face.ignored == 1; }
    // Neither ignored nor confirmed, with a suggested person.
    static bool suggested(const Face &face)
    {
        return counted(face) && face.ignored == 0 && face.confirmed == 0 && face.suggestedPerson.has_value();
    }
    // Counted for its owner: any state of exclusion keeps a face out of every person's faces.
    static bool owned(const Face &face) { return counted(face) && face.ignored == 0; }
    static QString owner(const Face &face)
    {
        return PeopleGrouping::owner(face.person, face.confirmed, face.suggestedPerson);
    }
    // One of the faces that put its photo among its person's photos.
    static bool confirmed(const Face &face) { return owned(face) && face.confirmed == 1; }
};
