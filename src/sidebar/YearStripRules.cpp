/*
 * Turns a list of photos into the entries of the year strip in two steps: counts() tallies and
 * orders the year keys, and entriesOf() adds the titles and the chosen mark. The keys 2021, 2019,
 * 2021 give a total of 3 with 2019 at 1 and 2021 at 2, and so the titles "Все годы · 3", "2019 ·
 * 1" and "2021 · 2". entries() runs both steps at once.
 */
#include "sidebar/YearStripRules.h"

#include "model/PhotoYear.h"
#include "model/PlainTextOrder.h"

#include <QHash>
#include <algorithm>

YearStripRules::Counts YearStripRules::counts(const QList<Photo> &photos)
{
    // Nearly every date is a plain "yyyy…" text whose key is its first four characters; the
    // keys are few, so counting goes through a small table.
    QHash<QString, qint64> table;
    for (const Photo &photo : photos)
        ++table[PhotoYear::key(photo.shotDate)];
    const QString undated = PhotoYear::undated();
    Counts counts{photos.size(), {}};
    counts.years.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        counts.years.append({it.key(), it.value()});
    std::sort(counts.years.begin(), counts.years.end(), [&](const auto &a, const auto &b) {
        // When exactly one of the two is the undated key, the other goes first; otherwise the text
        // order decides.
        if ((a.first == undated) != (b.first == undated))
            return b.first == undated;
        return PlainTextOrder::less(a.first, b.first);
    });
    return counts;
}

QList<YearStripRules::Entry> YearStripRules::entriesOf(const Counts &counts,
                                                       const std::optional<QString> &selected)
{
    QList<Entry> entries;
    entries.reserve(counts.years.size() + 1);
    entries.append({std::nullopt, QStringLiteral("Все годы · ") + QString::number(counts.total), counts.total,
                    !selected.has_value()});
    // A selected key that is absent from the counts leaves every entry unmarked, the all-years one
    // included.
    for (const auto &[key, count] : counts.years)
        entries.append({key, key + QStringLiteral(" · ") + QString::number(count), count, selected == key});
    return entries;
}

QList<YearStripRules::Entry> YearStripRules::entries(const QList<Photo> &photos,
                                                     const std::optional<QString> &selected)
{
    return entriesOf(counts(photos), selected);
}
