/*
 * Builds the list of names to offer and narrows it by a typed fragment; suggestions() filters what
 * allNames() returns, so its matches are already composed, free of duplicates and sorted.
 */
#include "model/NameMatching.h"

#include "model/LocalizedCollator.h"

#include <QSet>
#include <algorithm>
#include <numeric>
#include <vector>

QList<QString> NameMatching::allNames(const QList<QString> &names)
{
    QList<QString> kept;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (name.trimmed().isEmpty())
            continue;
        // Composed before the lookup, so that an accented letter written as one character and as
        // letter plus combining mark count as the same name.
        const QString composed = name.normalized(QString::NormalizationForm_C);
        if (seen.contains(composed))
            continue;
        seen.insert(composed);
        kept.append(composed);
    }

    const QList<int> ranks = LocalizedCollator().ranks(kept);
    // Positions are sorted instead of names because ranks[i] belongs to kept[i]; names of equal
    // rank stay in input order.
    std::vector<qsizetype> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
    QList<QString> sorted;
    sorted.reserve(kept.size());
    for (const qsizetype i : order)
        sorted.append(kept[i]);
    return sorted;
}

QList<QString> NameMatching::suggestions(const QList<QString> &names, const QString &fragment)
{
    // Needs the same composed form as the names, or an accent typed as a combining mark would not
    // match.
    const QString needle = fragment.trimmed().normalized(QString::NormalizationForm_C).toLower();
    if (needle.isEmpty())
        return {};
    QList<QString> result;
    for (const QString &name : allNames(names)) {
        if (name.toLower().contains(needle))
            result.append(name);
    }
    return result;
}
