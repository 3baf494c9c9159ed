#pragma once

#include "model/Person.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class CatalogIndex;

// What the joint-people picker lists: the named people narrowed by a search, each with the picture of
// its first owned face and its number of confirmed photos, and the chips of the chosen people.
class JointPeopleRules
{
public:
    struct PersonEntry
    {
        Person person;
        // The thumbnail of the first face the person owns; none without a face.
        std::optional<QString> thumb;
        qint64 photoCount = 0;
        bool ticked = false;
    };

    static QList<PersonEntry> people(const CatalogIndex &index, const QString &search,
                                     const QSet<QString> &selection);
    // The chosen people that are named, in name order; chosen ids of anyone else get no chip.
    static QList<Person> chips(const CatalogIndex &index, const QSet<QString> &selection);
    static QString chosenTitle(const QSet<QString> &selection);
    static QString countText(const QSet<QString> &selection);
    static QSet<QString> ticked(QSet<QString> selection, const QString &personID, bool ticked);
};
