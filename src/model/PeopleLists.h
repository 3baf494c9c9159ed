#pragma once

#include "model/FaceTables.h"
#include "model/Person.h"

#include <QList>
#include <QString>

// Who the people pane shows and in what order, and the names offered when a face is named.
struct PeopleLists
{
    // People that own at least one counted face: pending suggestions first, then named, by name, by id.
    QList<Person> active;
    // The names offered when a face is named.
    QList<QString> nameChoices;
    // The named among `active`, by name.
    QList<Person> named;

    static PeopleLists of(const QList<Person> &people, const FaceTables &faces);
};
