#include "model/ParallelTasks.h"

#include "model/KeyGroups.h"
#include "support/QtPrinters.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <vector>

namespace {

using GroupMap = std::map<QString, std::vector<qsizetype>>;

// A list to group, with what a single pass makes of it. Item i is in group i % 97; every fifth item is
// left out. Short lists are done in one part, long ones in four.
struct Keyed
{
    explicit Keyed(qsizetype count) : keys(count), items(count)
    {
        for (qsizetype i = 0; i < count; ++i) {
            if (i % 5 != 0) {
                keys[i] = QStringLiteral("k%1").arg(i % 97);
                groups[keys[i]].push_back(i);
            }
        }
        std::iota(items.begin(), items.end(), 0);
    }

    qsizetype size() const { return items.size(); }
    KeyGroups grouped() const
    {
        return KeyGroups::of(size(), [this](qsizetype i) { return keys[i]; });
    }

    std::vector<QString> keys;
    QList<qsizetype> items;
    GroupMap groups;
};

const Keyed &shortList()
{
    static const Keyed list(500);
    return list;
}

const Keyed &longList()
{
    static const Keyed list(ParallelTasks::parallelThreshold + 3);
    return list;
}

GroupMap groupsOf(const KeyGroups &groups)
{
    GroupMap result;
    for (qsizetype g = 0; g < groups.size(); ++g)
        result[groups.keys[g]] = {groups.members.begin() + groups.start[g],
                                  groups.members.begin() + groups.start[g + 1]};
    return result;
}

bool gatheredAsGrouped(const KeyGroups &groups, const QList<qsizetype> &items)
{
    const std::vector<QList<qsizetype>> lists = groups.gather(items);
    if (qsizetype(lists.size()) != groups.size())
        return false;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (!std::equal(lists[g].begin(), lists[g].end(), groups.members.begin() + groups.start[g],
                        groups.members.begin() + groups.start[g + 1]))
            return false;
    }
    return true;
}

// Every parallel helper on the long list, checked against a single pass.
bool helpersAgreeWithOnePass()
{
    const Keyed &list = longList();
    const KeyGroups groups = list.grouped();
    if (groupsOf(groups) != list.groups || !gatheredAsGrouped(groups, list.items))
        return false;
    if (!ParallelTasks::allOf(list.size(), [](int, qsizetype i) { return i >= 0; }))
        return false;
    // By i % 13 only: a stable sort keeps the items of one residue ascending.
    const auto byResidue = [](qsizetype a, qsizetype b) { return a % 13 < b % 13; };
    std::vector<qsizetype> sorted(list.items.begin(), list.items.end());
    ParallelTasks::stableSort(sorted.begin(), sorted.end(), byResidue);
    return std::is_sorted(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) {
        return byResidue(a, b) || (!byResidue(b, a) && a < b);
    });
}

} // namespace

TEST(KeyGroups, GroupsKeepTheItemsOrderAndLeaveNullKeysOut)
{
    for (const Keyed *list : {&shortList(), &longList()}) {
        const KeyGroups groups = list->grouped();
        EXPECT_EQ(groupsOf(groups), list->groups) << list->size();
        EXPECT_TRUE(gatheredAsGrouped(groups, list->items)) << list->size();
    }
    const KeyGroups none = KeyGroups::of(0, [](qsizetype) { return QStringLiteral("k"); });
    EXPECT_EQ(none.size(), 0);
    EXPECT_TRUE(none.gather(QList<qsizetype>()).empty());
}

TEST(ParallelTasks, AllOfFindsAFailureAnywhere)
{
    for (const qsizetype count : {shortList().size(), longList().size()}) {
        EXPECT_TRUE(ParallelTasks::allOf(count, [](int, qsizetype) { return true; })) << count;
        for (const qsizetype failing : {qsizetype(0), count / 4, count / 2 + 1, count - 1}) {
            EXPECT_FALSE(ParallelTasks::allOf(count, [&](int, qsizetype i) { return i != failing; }))
                << count << " " << failing;
        }
    }
    EXPECT_TRUE(ParallelTasks::allOf(0, [](int, qsizetype) { return false; }));
}

// Each parallel helper hands its parts to the pool and takes back what the pool has not started, so a
// part that itself calls the helpers while every thread of the pool is busy still finishes: the test
// ending is the check.
TEST(ParallelTasks, NestedCallsOnABusyPoolFinish)
{
    longList();              // made before the threads start
    constexpr int outer = 8; // more than the pool has threads
    std::vector<char> agreed(outer * 2, 0);
    std::vector<std::function<void()>> tasks;
    for (int t = 0; t < outer; ++t) {
        tasks.emplace_back([&agreed, t] {
            agreed[t * 2] = helpersAgreeWithOnePass();
            ParallelTasks::forEachPart(3, [&](int part) {
                if (part == 1)
                    agreed[t * 2 + 1] = helpersAgreeWithOnePass();
            });
        });
    }
    ParallelTasks::run(tasks);
    EXPECT_EQ(agreed, std::vector<char>(agreed.size(), 1));
}
