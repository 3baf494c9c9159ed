#pragma once

#include "model/ParallelTasks.h"

#include <QList>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// The records of a new list that differ from the old one where they stand, keeping their ids: the
// shape in which a whole new catalog after one command carries its few changes, so that the tables
// of the old list can be patched at those places instead of built anew.
class ChangedInPlace
{
public:
    // How many changed records a patch of a list of `count` takes on; past that a fresh build costs
    // about as much.
    static qsizetype limitFor(qsizetype count) { return 100 + count / 100; }

    // The places, ascending, at which the records both lists have differ (`identical` false), when
    // each of them keeps its id and no more than `limit` differ; nothing otherwise. The quarters are
    // compared at the same time, each giving up at a changed id or past the limit.
    template <typename Record, typename Identical>
    static std::optional<std::vector<qsizetype>>
    places(const QList<Record> &before, const QList<Record> &after, qsizetype limit, Identical identical)
    {
        std::array<std::vector<qsizetype>, ParallelTasks::maxParts> changedParts;
        const qsizetype common = std::min(before.size(), after.size());
        const bool inPlace = ParallelTasks::allOf(common, [&](int part, qsizetype i) {
            if (identical(before[i], after[i]))
                return true;
            changedParts[part].push_back(i);
            return before[i].id == after[i].id && qsizetype(changedParts[part].size()) <= limit;
        });
        if (!inPlace)
            return std::nullopt;
        std::vector<qsizetype> changed;
        for (const std::vector<qsizetype> &part : changedParts)
            changed.insert(changed.end(), part.begin(), part.end());
        if (qsizetype(changed.size()) > limit)
            return std::nullopt;
        return changed;
    }
};
