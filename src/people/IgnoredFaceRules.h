#pragma once

#include "model/Face.h"
#include "people/CardPart.h"

// A tile of the ignored faces: the dimmed thumbnail opens the face's photo; "Вернуть к распознаванию"
// and "Это не человек" answer for the one face.
class IgnoredFaceRules
{
public:
    static CardContent content(const Face &face, bool busy, double width, double size);
};
