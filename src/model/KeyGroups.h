#pragma once

#include "model/ParallelTasks.h"

#include <QList>
#include <QString>
#include <vector>

// Items grouped by a key, each group keeping the items' order; kept as offsets into one array so that
// every final list is made at its exact size. The groups come in no particular order.
struct KeyGroups
{
    QList<QString> keys;
    std::vector<qsizetype> start; // group g holds members[start[g]] … members[start[g + 1] - 1]
    std::vector<qsizetype> members;

    qsizetype size() const { return keys.size(); }

    // `keyOf(i)` gives the group key of item i below `count`, or a null text to leave the item out; it
    // is called on several threads at once.
    template <typename KeyOf> static KeyGroups of(qsizetype count, KeyOf keyOf)
    {
        const int parts = ParallelTasks::partsFor(count);
        std::vector<QString> keys(count);
        std::vector<size_t> hashes(count);
        ParallelTasks::forEachPart(parts, [&](int part) {
            const auto [first, second] = ParallelTasks::piece(count, parts, part);
            for (qsizetype i = first; i < second; ++i) {
                keys[i] = keyOf(i);
                hashes[i] = keys[i].isNull() ? 0 : qHash(keys[i]);
            }
        });
        return filed(keys, hashes, parts);
    }

    // The groups' lists of `items`. Items are copied in their own order, each read once where it lies,
    // and written to its place in its group; copying group by group would jump through memory for every
    // item.
    template <typename T> std::vector<QList<T>> gather(const QList<T> &items) const
    {
        std::vector<QList<T>> lists(size());
        std::vector<T *> target(items.size(), nullptr);
        for (qsizetype g = 0; g < size(); ++g) {
            lists[g].resize(start[g + 1] - start[g]);
            T *slots = lists[g].data();
            for (qsizetype m = start[g]; m < start[g + 1]; ++m)
                target[members[m]] = slots + (m - start[g]);
        }
        const int parts = ParallelTasks::partsFor(items.size());
        ParallelTasks::forEachPart(parts, [&](int part) {
            const auto [first, second] = ParallelTasks::piece(items.size(), parts, part);
            for (qsizetype i = first; i < second; ++i) {
                if (target[i])
                    *target[i] = items[i];
            }
        });
        return lists;
    }

private:
    // Each of `parts` threads files the keys whose hash falls to it, so no key is ever seen by two.
    static KeyGroups filed(const std::vector<QString> &keys, const std::vector<size_t> &hashes, int parts);
};
