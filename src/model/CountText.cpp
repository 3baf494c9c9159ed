/*
 * Chooses a Russian noun's form from the last two digits of a count; countText puts the number in
 * front.
 */
#include "model/CountText.h"

#include <cstdlib>

QString countedNoun(qint64 count, const CountedNoun &noun)
{
    // The last two digits decide, the sign does not: −1 is as 1.
    const qint64 tens = count < 0 ? -(count % 100) : count % 100;
    const qint64 units = tens % 10;
    // Tested before the units: 112 leaves 12, whose final 2 would otherwise select `few`.
    if (tens >= 11 && tens <= 14)
        return QString::fromUtf16(noun.many);
    if (units == 1)
        return QString::fromUtf16(noun.one);
    if (units >= 2 && units <= 4)
        return QString::fromUtf16(noun.few);
    return QString::fromUtf16(noun.many);
}

QString countText(qint64 count, const CountedNoun &noun)
{
    return QString::number(count) + u' ' + countedNoun(count, noun);
}
