#pragma once

#include "model/Person.h"

#include <QList>
#include <QString>
#include <utility>

// The letters of the alphabet rail beside the people list: a name's letter, and the first person of
// the list for each letter that occurs.
class PeopleAlphabet
{
public:
    // "Ё" is a letter of its own.
    static const QList<QString> &russian();
    static const QList<QString> &latin();

    // The first user-perceived character of the trimmed, composed name, upper-cased; "#" when it is
    // not a letter (a digit, a sign, an empty name).
    static QString initial(const QString &name);
    // Each letter that occurs with the first person having it, in order of first occurrence.
    static QList<std::pair<QString, QString>> destinations(const QList<Person> &people);
    // The letters of `destinations` in neither alphabet, in their order.
    static QList<QString> extraLetters(const QList<std::pair<QString, QString>> &destinations);
};
