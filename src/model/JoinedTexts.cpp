/*
 * Joins texts through one template that serves both the initializer list and the QList overload.
 */
#include "model/JoinedTexts.h"

namespace {

template <typename Texts> QString join(const Texts &texts, const QString &separator)
{
    QString out;
    for (const QString &text : texts) {
        if (text.isEmpty())
            continue;
        // Testing the output, not the position, avoids stray separators: "", "a", "", "b" with "-"
        // gives "a-b".
        if (!out.isEmpty())
            out += separator;
        out += text;
    }
    return out;
}

} // namespace

QString joinedNonEmpty(std::initializer_list<QString> texts, const QString &separator)
{
    return join(texts, separator);
}

QString joinedNonEmpty(const QList<QString> &texts, const QString &separator)
{
    return join(texts, separator);
}
