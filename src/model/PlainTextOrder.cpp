/*
 * Compares two texts unit by unit up to the first difference, remapping units only when both are
 * 0xD800 or above; with no difference the shorter text comes first.
 */
#include "model/PlainTextOrder.h"

#include <algorithm>

namespace {

// 0xD800 to 0xDFFF moves up to 0xF800 to 0xFFFF, and 0xE000 to 0xFFFF down to 0xD800 to 0xF7FF, so
// surrogates rank last.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

} // namespace

int PlainTextOrder::compare(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y) {
            if (x >= 0xD800 && y >= 0xD800)
                return int(codePointRank(x)) - int(codePointRank(y));
            return int(x) - int(y);
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
