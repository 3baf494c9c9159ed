#pragma once

#include <QStringView>

// The plain order of texts: by Unicode code points, no locale, no case folding. UTF-16 code units
// compare in that order except that supplementary characters (stored as surrogates) must come after
// U+E000…U+FFFF, which a raw code-unit comparison gets wrong.
class PlainTextOrder
{
public:
    // Negative, zero or positive.
    static int compare(QStringView a, QStringView b);
    static bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }
};
