/*
 * Keeps one fixed table that ties each level's backend key to its label, and searches it in order
 * to turn a key into text.
 */
#include "duplicates/DuplicateLevels.h"

#include "store/BackendProtocol.h"

const QList<DuplicateLevel> &DuplicateLevels::all()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const QList<DuplicateLevel> levels = {
        {Argument::exact, QStringLiteral("Только точные")},
        {Argument::strict, QStringLiteral("Очень похожие")},
        {Argument::similar, QStringLiteral("Похожие")},
        {Argument::wide, QStringLiteral("Шире")},
    };
    return levels;
}

QString DuplicateLevels::defaultLevel()
{
    return Argument::similar;
}

QString DuplicateLevels::label(const QString &level)
{
    for (const DuplicateLevel &known : all())
        if (known.key == level)
            return known.label;
    // Repeats the label of `defaultLevel`; a change to either has to be made here too.
    return QStringLiteral("Похожие");
}
