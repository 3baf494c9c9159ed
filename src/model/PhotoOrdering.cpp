#include "model/PhotoOrdering.h"

#include "model/CanonicalText.h"
#include "model/GraphemeClusters.h"
#include "model/LocalizedCollator.h"
#include "model/PlainTextOrder.h"

#include <algorithm>
#include <numeric>

namespace {

bool isDated(const std::optional<QString> &shotDate)
{
    return shotDate && !shotDate->isEmpty();
}

// The rule once the names' collation order is known; `nameOrder` is negative when a's name comes
// first. Dates and ids are composed texts.
bool decide(bool aDated, QStringView aDate, QStringView aId, bool bDated, QStringView bDate, QStringView bId,
            int nameOrder, bool byDate, bool ascending)
{
    if (byDate) {
        if (aDated != bDated)
            return aDated;
        if (aDated) {
            const int dates = PlainTextOrder::compare(aDate, bDate);
            if (dates != 0)
                return ascending ? dates < 0 : dates > 0;
        }
    }
    if (nameOrder != 0)
        return (byDate || ascending) ? nameOrder < 0 : nameOrder > 0;
    return PlainTextOrder::less(aId, bId);
}

} // namespace

QString SortPhoto::fileName(const QString &rel)
{
    qsizetype end = rel.size();
    while (end > 1 && rel[end - 1] == u'/')
        --end;
    if (end == 1 && rel[0] == u'/')
        return rel.first(1);
    const qsizetype slash = rel.lastIndexOf(u'/', end - 1);
    return rel.mid(slash + 1, end - slash - 1);
}

bool PhotoOrdering::precedes(const SortPhoto &a, const SortPhoto &b, bool byDate, bool ascending)
{
    thread_local const LocalizedCollator collator;
    const bool aDated = isDated(a.shotDate);
    const bool bDated = isDated(b.shotDate);
    const QString aDate = aDated ? CanonicalText::key(*a.shotDate) : QString();
    const QString bDate = bDated ? CanonicalText::key(*b.shotDate) : QString();
    return decide(aDated, aDate, CanonicalText::key(a.id), bDated, bDate, CanonicalText::key(b.id),
                  collator.compare(a.name, b.name), byDate, ascending);
}

std::vector<qsizetype> PhotoOrdering::sortedPositions(const QList<SortPhoto> &photos, bool byDate,
                                                      bool ascending)
{
    return PhotoSortTable(photos).sortedPositions(byDate, ascending);
}

QString PhotoOrdering::undatedLabel()
{
    return QStringLiteral("Без даты съёмки");
}

QString PhotoOrdering::dateLabel(const std::optional<QString> &shotDate)
{
    if (!shotDate)
        return undatedLabel();
    const QList<QStringView> characters = GraphemeClusters::leading(*shotDate, 10);
    if (characters.size() == 4)
        return *shotDate + QStringLiteral(" г.");
    if (characters.size() < 10)
        return undatedLabel();
    QString label;
    for (const int i : {8, 9})
        label += characters[i];
    label += u'.';
    for (const int i : {5, 6})
        label += characters[i];
    label += u'.';
    for (const int i : {0, 1, 2, 3})
        label += characters[i];
    return label;
}

PhotoSortTable::PhotoSortTable(const QList<SortPhoto> &photos)
{
    QList<QString> names;
    names.reserve(photos.size());
    for (const SortPhoto &photo : photos)
        names.append(photo.name);
    const QList<int> ranks = LocalizedCollator().ranks(names);

    m_entries.reserve(photos.size());
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const SortPhoto &photo = photos[i];
        const bool dated = isDated(photo.shotDate);
        m_entries.push_back({CanonicalText::key(photo.id),
                             dated ? CanonicalText::key(*photo.shotDate) : QString(), dated, ranks[i]});
    }
}

bool PhotoSortTable::precedes(qsizetype a, qsizetype b, bool byDate, bool ascending) const
{
    const Entry &x = m_entries[a];
    const Entry &y = m_entries[b];
    return decide(x.dated, x.date, x.id, y.dated, y.date, y.id, x.nameRank - y.nameRank, byDate, ascending);
}

std::vector<qsizetype> PhotoSortTable::sortedPositions(bool byDate, bool ascending) const
{
    std::vector<qsizetype> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return precedes(a, b, byDate, ascending); });
    return order;
}
