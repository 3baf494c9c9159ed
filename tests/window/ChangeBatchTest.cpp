/*
 * Drives a ChangeBatch by hand and through its Scope objects, counting how often its callback
 * runs. A change outside a batch ends at once; inside, it waits until the outermost batch closes,
 * and a batch without a change ends silently.
 */
#include "window/ChangeBatch.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(ChangeBatchTest, AChangeEndsAtOnceOrWithTheOutermostBatchThatSawOne)
{
    // Steps: '[' opens a batch, ']' closes one, 'c' is a change. `after` holds how many times the
    // batch had ended after each step.
    struct Case
    {
        const char *steps;
        const char *after;
    };
    // For "[[c]c]" the counter stays 0 through five steps and becomes 1 at the last bracket, hence
    // 000001: both changes share one end.
    const Case cases[] = {
        {"c", "1"},           {"cc", "12"},       {"[cc]", "0001"},     {"[]", "00"},     {"[[c]]", "00001"},
        {"[[c]c]", "000001"}, {"[[]c]", "00001"}, {"[c][c]", "001112"}, {"[c]c", "0012"}, {"[c]", "001"},
    };
    for (const Case &c : cases) {
        int ended = 0;
        ChangeBatch batch([&ended] { ++ended; });
        QString after;
        for (const char *step = c.steps; *step; ++step) {
            if (*step == '[')
                batch.begin();
            else if (*step == ']')
                batch.end();
            else
                batch.changed();
            after += QString::number(ended);
        }
        EXPECT_EQ(after, QString::fromLatin1(c.after)) << c.steps;
    }
}

TEST(ChangeBatchTest, ScopesNestAndEndWithTheirBlocks)
{
    int ended = 0;
    ChangeBatch batch([&ended] { ++ended; });
    {
        ChangeBatch::Scope outer(batch);
        {
            // Destroyed first, at the inner brace, while the outer scope still holds the change
            // back.
            ChangeBatch::Scope inner(batch);
            batch.changed();
        }
        EXPECT_EQ(ended, 0) << "the inner scope's change waits for the outer one";
    }
    EXPECT_EQ(ended, 1);
}

} // namespace
