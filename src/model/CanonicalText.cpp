#include "model/CanonicalText.h"

#include <algorithm>

bool CanonicalText::isComposedTrivially(QStringView text)
{
    // Below U+0300 there are no combining marks, no singletons and no characters that compose with
    // a following one, so such a text is already in composed form.
    // No early exit: a loop without branches is vectorised, and ids are short.
    const char16_t *units = text.utf16();
    char16_t highest = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i)
        highest = std::max(highest, units[i]);
    return highest < 0x300;
}

QString CanonicalText::key(const QString &text)
{
    if (isComposedTrivially(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

bool CanonicalText::equal(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isComposedTrivially(a) && isComposedTrivially(b))
        return false;
    return key(a) == key(b);
}
