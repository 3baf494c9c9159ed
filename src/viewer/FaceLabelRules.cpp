/*
 * Picks a face's caption by the first state that applies: ignored, confirmed, suggested, unnamed.
 */
#include "viewer/FaceLabelRules.h"

QString FaceLabelRules::label(const Face &face, const IdMap<Person> &people)
{
    static const QString unnamed = QStringLiteral("Указать имя");
    if (face.ignored == 1)
        return face.isNotPerson.value_or(false) ? QStringLiteral("Это не человек")
                                                : QStringLiteral("Не распознавать");
    // A confirmed face never falls through to its suggestion: with its person absent or nameless
    // it gets the call to name it.
    if (face.confirmed != 0) {
        const Person *person = people.find(face.person);
        return person && !person->name.isEmpty() ? person->name : unnamed;
    }
    if (face.suggestedPerson) {
        if (const Person *person = people.find(*face.suggestedPerson))
            return QStringLiteral("Это ") + person->name + u'?';
    }
    return unnamed;
}
