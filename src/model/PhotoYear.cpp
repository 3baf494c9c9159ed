/*
 * Turns a shooting date into the text its photo is grouped under. The leading four characters are
 * cut out, parsed as a number only to check their range, and returned as written; whatever fails
 * on the way ends in the undated key.
 */
#include "model/PhotoYear.h"

#include "model/GraphemeClusters.h"

namespace {

// A base-10 integer as the platform reads one: an optional sign, then ASCII digits only.
std::optional<int> integer(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Empty text and a lone sign hold no digits and are no number.
    if (i == text.size())
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        // Cannot overflow here: the caller passes four characters, so at most four digits are
        // read.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

QString PhotoYear::undated()
{
    return QStringLiteral("Без даты");
}

QString PhotoYear::key(const std::optional<QString> &shotDate)
{
    if (!shotDate)
        return undated();
    const QList<QStringView> characters = GraphemeClusters::leading(*shotDate, 4);
    if (characters.size() < 4)
        return undated();
    // A character may span several code units, so the cut is measured to the end of the fourth one
    // instead of taking four units.
    const QStringView year =
        QStringView(*shotDate).first(characters.last().data() - shotDate->data() + characters.last().size());
    const std::optional<int> value = integer(year);
    if (!value || *value < 1 || *value > 9999)
        return undated();
    // The text is kept, not the number, so "0950" stays "0950".
    return year.toString();
}
