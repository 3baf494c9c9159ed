#include "sidebar/YearStripRules.h"

#include "model/PhotoYear.h"
#include "model/PlainTextOrder.h"

#include <QHash>
#include <algorithm>

QList<YearStripRules::Entry> YearStripRules::entries(const QList<Photo> &photos,
                                                     const std::optional<QString> &selected)
{
    // Nearly every date is a plain "yyyy…" text whose key is its first four characters; the
    // keys are few, so counting goes through a small table.
    QHash<QString, qint64> counts;
    for (const Photo &photo : photos)
        ++counts[PhotoYear::key(photo.shotDate)];
    const QString undated = PhotoYear::undated();
    QStringList keys = counts.keys();
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        if ((a == undated) != (b == undated))
            return b == undated;
        return PlainTextOrder::less(a, b);
    });
    QList<Entry> entries;
    entries.reserve(keys.size() + 1);
    entries.append({std::nullopt, QStringLiteral("Все годы · ") + QString::number(photos.size()),
                    qint64(photos.size()), !selected.has_value()});
    for (const QString &key : keys)
        entries.append({key, key + QStringLiteral(" · ") + QString::number(counts.value(key)),
                        counts.value(key), selected == key});
    return entries;
}
