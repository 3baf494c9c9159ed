#pragma once

#include "model/Face.h"
#include "model/Person.h"
#include "people/CardPart.h"

#include <QList>
#include <QString>

// What one card of the people list shows and offers: the portrait, the name and the number of faces
// with the badge of proposals awaiting an answer open the person; in the list of unnamed groups a
// group also carries "Не распознавать", "Это не человек" for its first face, "Открыть и проверить"
// for two faces or more, and the field that names a one-face group in place.
class PersonCardRules
{
public:
    struct State
    {
        Person person = {};
        // The faces that count for the person (confirmed first).
        QList<Face> faces = {};
        qint64 pending = 0;
        bool unnamedList = false;
        bool busy = false;
    };

    static CardContent content(const State &state, double width, double size);
    // "Нужно подтвердить лиц: N", or nothing for no proposals.
    static QString pendingBadgeText(qint64 count);
};
