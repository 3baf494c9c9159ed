#pragma once

#include "model/Face.h"
#include "model/Person.h"
#include "people/CardPart.h"

#include <QList>

// The header of an open person's faces awaiting an answer: the count and the buttons that confirm the
// ticked faces under the heading's name or send the remaining proposals back to the unnamed groups.
// Only a named person with such faces has one.
class PendingHeaderRules
{
public:
    static bool shown(const Person &person, const QList<Face> &ownerFaces);
    // In one row when it fits the width, else title above buttons.
    static CardContent content(qint64 pendingCount, bool busy, const QString &name, double width);
};
