/*
 * Applies one ordering rule in two ways, which must stay in agreement. PhotoOrdering::precedes()
 * prepares texts for a single pair and hands them to decide(), while PhotoSortTable turns a whole
 * list into integer ranks. The table sorts once by name and id, and sortedPositions() rearranges
 * that result for the other orders without comparing texts again. The date labels stand apart from
 * the sorting.
 */
#include "model/PhotoOrdering.h"

#include "model/CanonicalText.h"
#include "model/GraphemeClusters.h"
#include "model/LocalizedCollator.h"
#include "model/ParallelTasks.h"
#include "model/PlainTextOrder.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace {

// An empty date counts as undated, like an absent one.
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
            // Equal dates, like two undated photos, fall through to the names.
            const int dates = PlainTextOrder::compare(aDate, bDate);
            if (dates != 0)
                return ascending ? dates < 0 : dates > 0;
        }
    }
    // The direction turns names only when sorting by name; the ids below stay ascending in every
    // order.
    if (nameOrder != 0)
        return (byDate || ascending) ? nameOrder < 0 : nameOrder > 0;
    return PlainTextOrder::less(aId, bId);
}

} // namespace

// Trailing slashes are skipped, so "a/b//" gives "b", and a path of slashes alone gives "/".
// Without any slash the search returns -1 and the whole text is taken.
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

bool PhotoOrdering::precedes(const SortPhoto &a, const SortPhoto &b, PhotoOrder order)
{
    // Each thread keeps its own collator, so repeated calls neither build a new one nor share one
    // between threads.
    thread_local const LocalizedCollator collator;
    const bool aDated = isDated(a.shotDate);
    const bool bDated = isDated(b.shotDate);
    const QString aDate = aDated ? CanonicalText::key(*a.shotDate) : QString();
    const QString bDate = bDated ? CanonicalText::key(*b.shotDate) : QString();
    // The id keys live until this statement ends, which covers the views decide() takes of them.
    return decide(aDated, aDate, CanonicalText::key(a.id), bDated, bDate, CanonicalText::key(b.id),
                  collator.compare(a.name, b.name), sortsByDate(order), sortsAscending(order));
}

std::vector<qsizetype> PhotoOrdering::sortedPositions(const QList<SortPhoto> &photos, PhotoOrder order)
{
    return PhotoSortTable(photos).sortedPositions(order);
}

QString PhotoOrdering::undatedLabel()
{
    return QStringLiteral("Без даты съёмки");
}

QString PhotoOrdering::dateLabel(const std::optional<QString> &shotDate)
{
    if (!shotDate)
        return undatedLabel();
    // "2019" becomes "2019 г." and "2019-07-04T10:00" becomes "04.07.2019". "2019-07" has seven
    // characters, neither four nor at least ten, and gets the undated label.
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
    const qsizetype count = photos.size();
    QList<int> nameRanks;
    std::vector<int> dateRanks(count, -1);
    // Sized before the tasks start, because rankDates writes the ids in place.
    m_entries.resize(count);
    // This task writes `nameRanks` alone, and rankDates writes the ids and `dateRanks`. Keep the
    // two apart, since they may run at the same time.
    const auto rankNames = [&] {
        QList<QString> names;
        names.reserve(count);
        for (const SortPhoto &photo : photos)
            names.append(photo.name);
        nameRanks = LocalizedCollator().ranks(names);
    };
    const auto rankDates = [&] {
        // Photos share few distinct dates; rank those instead of comparing texts while sorting.
        QHash<QString, int> dateSlots;
        QList<QString> dates;
        for (qsizetype i = 0; i < count; ++i) {
            // Set before undated photos are skipped, as they need their id for ties too.
            m_entries[i].id = CanonicalText::key(photos[i].id);
            if (!isDated(photos[i].shotDate))
                continue;
            const QString date = CanonicalText::key(*photos[i].shotDate);
            auto slot = dateSlots.constFind(date);
            if (slot == dateSlots.cend()) {
                slot = dateSlots.insert(date, int(dates.size()));
                dates.append(date);
            }
            dateRanks[i] = slot.value();
        }
        // Slots number dates as first met, and this turns them into sorted ranks. Dates 2021,
        // 2019, 2021 get slots 0, 1, 0; sorting the slots gives 1, 0, so the photos end with ranks
        // 1, 0, 1.
        std::vector<int> dateOrder(dates.size());
        std::iota(dateOrder.begin(), dateOrder.end(), 0);
        std::sort(dateOrder.begin(), dateOrder.end(),
                  [&](int a, int b) { return PlainTextOrder::less(dates[a], dates[b]); });
        std::vector<int> rankOfSlot(dates.size());
        for (size_t rank = 0; rank < dateOrder.size(); ++rank)
            rankOfSlot[dateOrder[rank]] = int(rank);
        for (int &rank : dateRanks) {
            if (rank >= 0)
                rank = rankOfSlot[rank];
        }
    };
    // Small lists, such as one person's faces, are not worth a second thread.
    if (count < ParallelTasks::parallelThreshold) {
        rankNames();
        rankDates();
    } else {
        ParallelTasks::run({rankNames, rankDates});
    }
    // Relies on both tasks having finished, as it merges what they wrote.
    for (qsizetype i = 0; i < count; ++i) {
        m_entries[i].nameRank = nameRanks[i];
        m_entries[i].dateRank = dateRanks[i];
    }

    m_byName.resize(count);
    std::iota(m_byName.begin(), m_byName.end(), 0);
    // Stable, so entries with equal name and id keep the order of the input.
    ParallelTasks::stableSort(m_byName.begin(), m_byName.end(), [&](qsizetype a, qsizetype b) {
        const Entry &x = m_entries[a];
        const Entry &y = m_entries[b];
        if (x.nameRank != y.nameRank)
            return x.nameRank < y.nameRank;
        return PlainTextOrder::less(x.id, y.id);
    });
}

// The same rule as decide(), on ranks. The arguments are positions in the list the table was built
// from.
bool PhotoSortTable::precedes(qsizetype a, qsizetype b, PhotoOrder order) const
{
    const bool byDate = sortsByDate(order);
    const bool ascending = sortsAscending(order);
    const Entry &x = m_entries[a];
    const Entry &y = m_entries[b];
    if (byDate) {
        const bool xDated = x.dateRank >= 0;
        if (xDated != (y.dateRank >= 0))
            return xDated;
        // Two undated photos both hold -1 and go on to the names.
        if (x.dateRank != y.dateRank)
            return ascending ? x.dateRank < y.dateRank : x.dateRank > y.dateRank;
    }
    if (x.nameRank != y.nameRank)
        return (byDate || ascending) ? x.nameRank < y.nameRank : x.nameRank > y.nameRank;
    return PlainTextOrder::less(x.id, y.id);
}

std::vector<qsizetype> PhotoSortTable::sortedPositions(PhotoOrder order) const
{
    if (order == PhotoOrder::NameAscending)
        return m_byName;
    const bool byDate = sortsByDate(order);
    const bool ascending = sortsAscending(order);

    std::vector<qsizetype> result;
    result.reserve(m_byName.size());
    if (!byDate) {
        // Runs of equal names in reverse, each run keeping its ids ascending.
        size_t end = m_byName.size();
        // Name ranks 0, 1, 1, 2 for positions p, q, r, s give s, q, r, p. Reversing the whole list
        // would put r before q and turn their ids around.
        while (end > 0) {
            size_t start = end - 1;
            while (start > 0 &&
                   m_entries[m_byName[start - 1]].nameRank == m_entries[m_byName[end - 1]].nameRank)
                --start;
            result.insert(result.end(), m_byName.begin() + qsizetype(start),
                          m_byName.begin() + qsizetype(end));
            end = start;
        }
        return result;
    }

    // A counting sort by date rank over the order by name keeps names ascending within each date.
    int dateCount = 0;
    // Becomes the number of distinct dates, or 0 when no photo is dated, since -1 adds nothing.
    for (const Entry &entry : m_entries)
        dateCount = std::max(dateCount, entry.dateRank + 1);
    // Counts go one slot further on, so the running sum leaves each date's first position in its
    // own slot and the dated total in the last. Two photos of rank 0 and one of rank 1, ascending,
    // give 0, 2, 1 and then 0, 2, 3. Descending mirrors the ranks first.
    std::vector<qsizetype> firstOfDate(size_t(dateCount) + 1, 0);
    for (const Entry &entry : m_entries) {
        if (entry.dateRank >= 0)
            ++firstOfDate[size_t(ascending ? entry.dateRank : dateCount - 1 - entry.dateRank) + 1];
    }
    std::partial_sum(firstOfDate.begin(), firstOfDate.end(), firstOfDate.begin());
    const qsizetype datedCount = firstOfDate.back();
    result.resize(m_byName.size());
    qsizetype undated = datedCount;
    // Walking by name and advancing the date's next free position fills each date in name order.
    // Undated photos go behind all dated ones, also by name.
    for (const qsizetype i : m_byName) {
        const int rank = m_entries[i].dateRank;
        if (rank < 0)
            result[undated++] = i;
        else
            result[firstOfDate[size_t(ascending ? rank : dateCount - 1 - rank)]++] = i;
    }
    return result;
}
