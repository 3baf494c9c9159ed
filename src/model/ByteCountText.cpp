#include "model/ByteCountText.h"

#include <array>
#include <cmath>
#include <cstdlib>

QString byteCountText(qint64 bytes)
{
    if (std::llabs(bytes) < 1000) {
        // "2 байта", "22 байта", but "12 байт" and "5 байт".
        const qint64 units = std::llabs(bytes) % 10;
        const qint64 tens = std::llabs(bytes) % 100;
        const bool few = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
        return QString::number(bytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
    }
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
    while (std::fabs(value) >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    QString number = QString::number(value, 'f', units[unit].decimals);
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    number.replace(u'.', u',');
    return number + u' ' + QString::fromUtf16(units[unit].name);
}
