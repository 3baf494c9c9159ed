/*
 * Scales a size by thousands until it fits a unit, then trims the printed number.
 */
#include "model/ByteCountText.h"

#include "model/CountText.h"

#include <array>
#include <cmath>
#include <cstdlib>

QString byteCountText(qint64 bytes)
{
    if (std::llabs(bytes) < 1000)
        return countText(bytes, Nouns::bytes);
    struct Unit
    {
        const char16_t *name;
        int decimals;
    };
    static constexpr std::array<Unit, 5> units = {{
        {u"КБ", 0},
        {u"МБ", 1},
        {u"ГБ", 2},
        {u"ТБ", 2},
        {u"ПБ", 2},
    }};
    double value = double(bytes) / 1000.0;
    size_t unit = 0;
    // 999 500 bytes give 999.5, which would print as 1000 КБ, so they become 0.9995 and print as 1
    // МБ; the last unit takes whatever is left.
    while (std::fabs(value) >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    QString number = QString::number(value, 'f', units[unit].decimals);
    // Without this check a whole 500 КБ would lose its zeros and read 5.
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    number.replace(u'.', u',');
    return number + u' ' + QString::fromUtf16(units[unit].name);
}
