/*
 * Works out selections as sets of ids from the arguments alone, keeping no state between calls. A
 * click with Shift goes through range, other clicks are settled in place, and a rubber band first
 * gathers the cards it touches and then combines them with the base.
 */
#include "model/PhotoSelectionRules.h"

#include <algorithm>

QSet<QString> PhotoSelectionRules::range(const QList<QString> &ordered, const std::optional<QString> &anchor,
                                         const QString &target)
{
    const qsizetype t = ordered.indexOf(target);
    if (t < 0)
        return {};
    // An absent anchor and one not in the list both end as -1, and the target then takes its
    // place.
    qsizetype a = anchor ? ordered.indexOf(*anchor) : -1;
    if (a < 0)
        a = t;
    QSet<QString> result;
    // With a, b, c, d shown, anchor d and target b, the indexes are 3 and 1 and the loop collects
    // b, c and d.
    for (qsizetype i = std::min(a, t); i <= std::max(a, t); ++i)
        result.insert(ordered[i]);
    return result;
}

QSet<QString> PhotoSelectionRules::click(const QList<QString> &ordered, const QSet<QString> &selected,
                                         const std::optional<QString> &anchor, const QString &target,
                                         bool extend, bool toggle)
{
    if (extend) {
        const QSet<QString> r = range(ordered, anchor, target);
        // With both keys the range is only added, so nothing already selected drops out.
        return toggle ? QSet<QString>(selected).unite(r) : r;
    }
    if (toggle) {
        QSet<QString> result = selected;
        if (!result.remove(target))
            result.insert(target);
        return result;
    }
    return {target};
}

QSet<QString> PhotoSelectionRules::rectangle(const ViewRect &band, const QHash<QString, ViewRect> &frames,
                                             const QSet<QString> &base, bool extend, bool toggle)
{
    QSet<QString> hits;
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        if (it.value().intersects(band))
            hits.insert(it.key());
    }
    if (toggle) {
        // Flipping starts from the base, so a card the band has left again regains its state from
        // before the drag.
        QSet<QString> flipped = base;
        for (const QString &id : hits) {
            if (!flipped.remove(id))
                flipped.insert(id);
        }
        return flipped;
    }
    if (extend)
        return QSet<QString>(base).unite(hits);
    return hits;
}
