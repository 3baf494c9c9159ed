/*
 * Converts between the stored shooting date and the two text fields of an editor. Reading splits
 * at "T" and rearranges the date part; writing passes the typed date on in its own order, checking
 * only its length.
 */
#include "model/ShotDateText.h"

#include <QStringList>

namespace {

QStringList pieces(const QString &shotDate)
{
    return shotDate.split(u'T', Qt::SkipEmptyParts);
}

} // namespace

namespace ShotDateText {

QString date(const QString &shotDate)
{
    const QStringList split = pieces(shotDate);
    if (split.isEmpty())
        return {};
    const QStringList parts = split.first().split(u'-', Qt::SkipEmptyParts);
    // "2021-07-04" gives three parts and becomes "04.07.2021"; "2021-07" gives two and, being
    // seven characters long, ends as an empty string below.
    if (parts.size() == 3)
        return parts[2] + u'.' + parts[1] + u'.' + parts[0];
    return split.first().size() == 4 ? split.first() : QString();
}

QString time(const QString &shotDate)
{
    const QStringList split = pieces(shotDate);
    return split.size() >= 2 ? split[1] : QString();
}

QString value(const QString &date, const QString &time)
{
    const QString trimmed = date.trimmed();
    if (trimmed.size() == 4)
        return trimmed;
    return trimmed + u' ' + (time.trimmed().isEmpty() ? QStringLiteral("00:00:00") : time);
}

} // namespace ShotDateText
