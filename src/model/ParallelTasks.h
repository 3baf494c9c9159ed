#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>

// Runs independent pieces of one computation at the same time and returns when all are done. The
// calling thread takes the last task itself and, when it is through, also every task the pool has
// not started yet, so a busy pool slows the work down but never stalls it.
class ParallelTasks
{
public:
    static void run(std::initializer_list<std::function<void()>> tasks)
    {
        run(std::span<const std::function<void()>>(tasks.begin(), tasks.size()));
    }
    static void run(std::span<const std::function<void()>> tasks);
    // body(part) for part = 0 … parts - 1, at the same time.
    static void forEachPart(int parts, const std::function<void(int)> &body);

    // Below this many items a second thread costs more than it saves.
    static constexpr qsizetype parallelThreshold = 20000;
    static constexpr int maxParts = 4;
    // How many parts a range of `count` items is worth cutting into: one for short ranges, else four.
    static int partsFor(qsizetype count) { return count < parallelThreshold ? 1 : maxParts; }

    // Whether holds(part, i) is true for every i below `count`, the parts (partsFor(count) of them) tried
    // at the same time; a part stops at its first failure. `part` lets a caller collect per part.
    template <typename Holds> static bool allOf(qsizetype count, Holds holds)
    {
        const int parts = partsFor(count);
        std::array<bool, maxParts> held{};
        held.fill(true);
        forEachPart(parts, [&](int part) {
            const auto [first, second] = piece(count, parts, part);
            for (qsizetype i = first; i < second && held[part]; ++i)
                held[part] = holds(part, i);
        });
        return std::all_of(held.begin(), held.end(), [](bool h) { return h; });
    }

    // std::stable_sort, with the four quarters of a long range sorted at the same time and then merged.
    template <typename Iterator, typename Less>
    static void stableSort(Iterator first, Iterator last, Less less)
    {
        const auto count = last - first;
        if (count < parallelThreshold) {
            std::stable_sort(first, last, less);
            return;
        }
        const std::array<Iterator, 5> bounds{first, first + count / 4, first + count / 2,
                                             first + count * 3 / 4, last};
        forEachPart(4, [&](int part) { std::stable_sort(bounds[part], bounds[part + 1], less); });
        forEachPart(2, [&](int half) {
            std::inplace_merge(bounds[half * 2], bounds[half * 2 + 1], bounds[half * 2 + 2], less);
        });
        std::inplace_merge(bounds[0], bounds[2], bounds[4], less);
    }

    // The range 0 … count cut into `parts` pieces of about one size: piece `part` is [first, second).
    static std::pair<qsizetype, qsizetype> piece(qsizetype count, int parts, int part)
    {
        return {count * part / parts, count * (part + 1) / parts};
    }
};
