#pragma once

#include "model/PhotoOrder.h"
#include "model/SortPhoto.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The order every photo list shares, and the label of a shooting date.
//
// By date: dated photos first in both directions, dates in the chosen direction, then names
// ascending. By name: names in the chosen direction. Ids break every remaining tie, ascending.
// Names compare as a file browser does (LocalizedCollator); dates and ids in plain text order of
// their composed forms.
class PhotoOrdering
{
public:
    // For single comparisons; sorting goes through sortedPositions(), which prepares every key once.
    static bool precedes(const SortPhoto &a, const SortPhoto &b, PhotoOrder order);

    // Positions into `photos` in the order above; a stable sort.
    static std::vector<qsizetype> sortedPositions(const QList<SortPhoto> &photos, PhotoOrder order);

    static QString dateLabel(const std::optional<QString> &shotDate);
    static QString undatedLabel();
};

// The keys of a list of photos, prepared once so that sorting does no collation and compares no
// texts: names become collation ranks, dates ranks of the distinct dates. All four orders come from
// one sort by name and id, since date ties always fall to names ascending.
class PhotoSortTable
{
public:
    explicit PhotoSortTable(const QList<SortPhoto> &photos);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool precedes(qsizetype a, qsizetype b, PhotoOrder order) const;
    // Positions in the order chosen.
    std::vector<qsizetype> sortedPositions(PhotoOrder order) const;

private:
    struct Entry
    {
        QString id; // composed
        int nameRank = 0;
        int dateRank = -1; // -1: undated
    };
    std::vector<Entry> m_entries;
    // By name ascending, then id: the order by name ascending, and the tie-break of every date order.
    std::vector<qsizetype> m_byName;
};
