#include "model/PhotoLocation.h"

#include "model/JoinedTexts.h"

QString PhotoLocation::title() const
{
    return joinedNonEmpty({city, place, country}, QStringLiteral(", "));
}
