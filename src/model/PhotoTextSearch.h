#pragma once

#include <QString>

// The normal form texts are searched in: composed (NFC), then lower case without regard to locale.
// Needles and stored texts both go through it, so spelling variants and case never matter.
class PhotoTextSearch
{
public:
    static QString normalized(const QString &text);
};
