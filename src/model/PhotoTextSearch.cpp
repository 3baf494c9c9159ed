#include "model/PhotoTextSearch.h"

namespace {

// The lower case of a character whose mapping is one-to-one and which cannot take part in
// composition: ASCII, Latin-1 letters and basic Cyrillic, the bulk of what paths, names and places
// hold here. Zero for every other character.
char16_t simpleLower(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xA0 && c <= 0xFF)
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    if (c >= 0x400 && c <= 0x45F) {
        if (c <= 0x40F)
            return c + 0x50;
        if (c <= 0x42F)
            return c + 0x20;
        return c;
    }
    return 0;
}

} // namespace

QString PhotoTextSearch::normalized(const QString &text)
{
    QString result(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t lower = c == 0 ? 0 : simpleLower(c);
        if (lower == 0 && c != 0)
            return text.normalized(QString::NormalizationForm_C).toLower();
        out[i] = lower;
        changed = changed || lower != c;
    }
    return changed ? result : text;
}
