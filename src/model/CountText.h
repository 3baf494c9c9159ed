#pragma once

#include <QString>
#include <QtGlobal>

// A Russian noun in the three forms a count takes: "1 фотография", "3 фотографии", "11 фотографий".
struct CountedNoun
{
    const char16_t *one;
    const char16_t *few;
    const char16_t *many;
};

// The form of `noun` that follows `count`: "one" after 1, 21, 101…; "few" after 2–4, 22–24…; "many"
// after 0, 5–20, 25–30, 111–114….
QString countedNoun(qint64 count, const CountedNoun &noun);
// The count and its noun: "21 фотография".
QString countText(qint64 count, const CountedNoun &noun);

namespace Nouns {
inline constexpr CountedNoun photos{u"фотография", u"фотографии", u"фотографий"};
inline constexpr CountedNoun bytes{u"байт", u"байта", u"байт"};
inline constexpr CountedNoun copies{u"копия", u"копии", u"копий"};
// After "для": "для 1 копии", "для 3 копий".
inline constexpr CountedNoun copiesGenitive{u"копии", u"копий", u"копий"};
} // namespace Nouns
