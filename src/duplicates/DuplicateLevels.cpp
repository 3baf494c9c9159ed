#include "duplicates/DuplicateLevels.h"

const QList<DuplicateLevel> &DuplicateLevels::all()
{
    static const QList<DuplicateLevel> levels = {
        {QStringLiteral("exact"), QStringLiteral("Только точные")},
        {QStringLiteral("strict"), QStringLiteral("Очень похожие")},
        {QStringLiteral("similar"), QStringLiteral("Похожие")},
        {QStringLiteral("wide"), QStringLiteral("Шире")},
    };
    return levels;
}

QString DuplicateLevels::label(const QString &level)
{
    for (const DuplicateLevel &known : all())
        if (known.key == level)
            return known.label;
    return QStringLiteral("Похожие");
}
