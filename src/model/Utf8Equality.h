#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>
#include <QUtf8StringView>
#include <string_view>

// Whether `text`, UTF-8 as the parser hands it over, spells the same code units as `string` once
// decoded as fromUtf8 decodes it. A decode against the catalog before asks this of nearly every text
// it reads, and nearly all of them are ASCII, where UTF-8 and Latin-1 agree and Qt compares many
// characters at a time; others go through Qt's UTF-8 comparison, one code point at a time.
inline bool equalsUtf8(QStringView string, std::string_view text)
{
    unsigned char bits = 0;
    for (const char c : text)
        bits |= static_cast<unsigned char>(c);
    if (bits < 0x80)
        return string.size() == qsizetype(text.size()) &&
               string == QLatin1StringView(text.data(), qsizetype(text.size()));
    return QAnyStringView::equal(string, QUtf8StringView(text.data(), qsizetype(text.size())));
}
