#include "model/PhotoLocation.h"

#include "model/JoinedTexts.h"

QString PhotoLocation::title() const
{
    return joinedNonEmpty({location.city, location.place, location.country}, QStringLiteral(", "));
}
