/*
 * Checks the decision HugePageHeap::step makes from two environment values and the text of the
 * huge page setting: start again with a tunable added, restore the environment, or carry on. The
 * step works on values passed in, so a test can feed the environment of one step into the next
 * without starting a process.
 */
#include "platform/HugePageHeap.h"

#include <gtest/gtest.h>

namespace {

using Environment = HugePageHeap::Environment;
using Kind = HugePageHeap::Step::Kind;

// The word in brackets is the setting in force.
const std::string madvise = "always [madvise] never\n";

} // namespace

TEST(HugePageHeapTest, TheFirstStartAddsTheTunableAndSavesWhatWasThere)
{
    struct Case
    {
        const char *name;
        Environment now;
        // The second value saves the old tunables, with a leading = when the variable was set:
        // unset is saved as an empty string, set but empty as =. Without that mark the two could
        // not be told apart on the way back.
        Environment next;
    };
    const std::string added(HugePageHeap::heapTunables);
    const Case cases[] = {
        {"unset", {}, {added, ""}},
        {"empty", {"", std::nullopt}, {added, "="}},
        {"other tunables",
         {"glibc.malloc.arena_max=2", std::nullopt},
         {"glibc.malloc.arena_max=2:" + added, "=glibc.malloc.arena_max=2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HugePageHeap::Step step = HugePageHeap::step(c.now, madvise);
        EXPECT_EQ(step.kind, Kind::executeAgain);
        EXPECT_EQ(step.environment, c.next);
        // The second start gives back exactly what the first one had.
        const HugePageHeap::Step second = HugePageHeap::step(step.environment, std::string());
        // An empty setting text gives carryOn in the next test, so restore here shows that the
        // saved value outweighs the setting.
        EXPECT_EQ(second.kind, Kind::restore);
        EXPECT_EQ(second.environment, c.now);
    }
}

TEST(HugePageHeapTest, NoSecondStartWhenItWouldGainNothingOrWasChosenAlready)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> tunables;
        std::string thpSetting;
    };
    const Case cases[] = {
        {"huge pages for everything", std::nullopt, "[always] madvise never\n"},
        {"no huge pages", std::nullopt, "always madvise [never]\n"},
        {"no such setting", std::nullopt, ""},
        {"switched off by the user", "glibc.malloc.hugetlb=0", madvise},
        {"chosen among others", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", madvise},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No saved value makes each case a first start; a hugetlb choice already made, even 0,
        // stands wherever it is in the colon-separated list.
        EXPECT_EQ(HugePageHeap::step({c.tunables, std::nullopt}, c.thpSetting).kind, Kind::carryOn);
    }
}

TEST(HugePageHeapTest, TheSecondStartNeverStartsAThird)
{
    // Even with the tunable gone from the environment, the saved value marks the second start.
    const HugePageHeap::Step step = HugePageHeap::step({std::nullopt, "=x=1"}, madvise);
    EXPECT_EQ(step.kind, Kind::restore);
    EXPECT_EQ(step.environment, (Environment{"x=1", std::nullopt}));
}
