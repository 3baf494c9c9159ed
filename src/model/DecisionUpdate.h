#pragma once

#include "model/Face.h"
#include "model/Person.h"

#include <QList>
#include <QString>
#include <optional>

// What one face decision changed; the store lays it over its catalog.
struct DecisionUpdate
{
    // When present, faces carries the complete face list of this photo.
    std::optional<QString> photoID = {};
    // New or changed faces and people; each replaces the one with the same id.
    QList<Face> faces = {};
    QList<Person> people = {};
    QString message = {};
    std::optional<QList<QString>> removedPeople = {};
    // The id a drawn face box was saved as.
    std::optional<QString> savedFaceID = {};
    std::optional<QList<QString>> removedFaces = {};
};
