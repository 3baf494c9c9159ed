#include "model/CanonicalText.h"

bool CanonicalText::isComposedTrivially(QStringView text)
{
    // Below U+0300 there are no combining marks, no singletons and no characters that compose with
    // a following one, so such a text is already in composed form.
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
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
