/*
 * Orders texts by a case-insensitive collator that compares digits as numbers. For lists, ranks()
 * makes one sort key per text, sorts indexes by those keys and turns the sorted order into dense
 * ranks; stableOrder() then sorts by these integers alone.
 */
#include "model/LocalizedCollator.h"

#include "model/ParallelTasks.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

LocalizedCollator::LocalizedCollator() : m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int LocalizedCollator::compare(QStringView a, QStringView b) const
{
    return m_collator.compare(a, b);
}

QList<int> LocalizedCollator::ranks(const QList<QString> &texts) const
{
    // Long lists make their sort keys on several threads, each with a collator of its own.
    const qsizetype count = texts.size();
    const int parts = ParallelTasks::partsFor(count);
    // A sort key cannot be default-constructed, so the slots start out with the key of an empty
    // text and are overwritten below.
    std::vector<QCollatorSortKey> keys(count, m_collator.sortKey(QString()));
    ParallelTasks::forEachPart(parts, [&](int part) {
        const LocalizedCollator own;
        // The caller's own collator serves the part that runs on the calling thread.
        const QCollator &collator = part == parts - 1 ? m_collator : own.m_collator;
        const auto [first, second] = ParallelTasks::piece(count, parts, part);
        // Each part writes only the keys of its own piece, so the threads share the vector without
        // locking.
        for (qsizetype i = first; i < second; ++i)
            keys[i] = collator.sortKey(texts[i]);
    });
    std::vector<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted and the keys stay in place, so keys[i] still belongs to texts[i]
    // afterwards.
    ParallelTasks::stableSort(order.begin(), order.end(),
                              [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });

    QList<int> result(count, 0);
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank grows only where neighbours differ: "b", "a", "A" sort as "a", "A", "b" and get
        // ranks 1, 0, 0.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        result[order[i]] = rank;
    }
    return result;
}

QList<qsizetype> LocalizedCollator::stableOrder(const QList<QString> &texts) const
{
    const QList<int> rank = ranks(texts);
    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    // Stability keeps texts of equal rank in list order: ranks 1, 0, 0 give the places 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rank[a] < rank[b]; });
    return order;
}
