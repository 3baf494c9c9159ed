#include "model/PhotoTextSearch.h"

QString PhotoTextSearch::normalized(const QString &text)
{
    // Most texts are plain ASCII paths: nothing to compose and a trivial case mapping.
    bool hasUpper = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return text.normalized(QString::NormalizationForm_C).toLower();
        hasUpper = hasUpper || (u >= 'A' && u <= 'Z');
    }
    return hasUpper ? text.toLower() : text;
}
