/*
 * Checks orientation turning from two independent sides. The OrientationTable tests pin each row,
 * the inverse rule and the direction word with literal values, while the DisplayTransform tests
 * reach the same values by rotating and mirroring a transform, so an error in one of the two shows
 * up as a disagreement. Nothing here touches files or shared state, so the tests can run in any
 * order.
 */
#include "quillet/OrientationTable.h"

#include "quillet/DisplayTransform.h"

#include <gtest/gtest.h>

TEST(OrientationTable, EveryRowInBothDirections)
{
    // Values outside 1 to 8, here 0, 9, -1 and 65535, turn as if the current value were 1.
    const struct
    {
        int current, clockwise, counterClockwise;
    } rows[] = {{1, 6, 8}, {2, 7, 5}, {3, 8, 6}, {4, 5, 7}, {5, 2, 4},  {6, 3, 1},
                {7, 4, 2}, {8, 1, 3}, {0, 6, 8}, {9, 6, 8}, {-1, 6, 8}, {65535, 6, 8}};
    for (const auto &row : rows) {
        EXPECT_EQ(OrientationTable::turned(row.current, TurnDirection::Clockwise), row.clockwise)
            << row.current;
        EXPECT_EQ(OrientationTable::turned(row.current, TurnDirection::CounterClockwise),
                  row.counterClockwise)
            << row.current;
    }
}

TEST(OrientationTable, DirectionsAreInversesAndFourTurnsReturnEveryValue)
{
    for (int value = 1; value <= 8; ++value) {
        const int cw = OrientationTable::turned(value, TurnDirection::Clockwise);
        EXPECT_EQ(OrientationTable::turned(cw, TurnDirection::CounterClockwise), value);
        for (const TurnDirection direction : {TurnDirection::Clockwise, TurnDirection::CounterClockwise}) {
            int turned = value;
            // Clockwise, 1 goes to 6, 3, 8 and back to 1; the mirrored values form their own ring,
            // 2, 7, 4, 5, 2.
            for (int i = 0; i < 4; ++i)
                turned = OrientationTable::turned(turned, direction);
            EXPECT_EQ(turned, value);
        }
    }
}

TEST(OrientationTable, OnlyTheExactWordTurnsClockwise)
{
    EXPECT_EQ(OrientationTable::directionFromWord("clockwise"), TurnDirection::Clockwise);
    // No trimming or case folding: a trailing blank or a capital letter is enough to turn the
    // other way.
    for (const char *word :
         {"Clockwise", "CLOCKWISE", "cw", "clockwise ", "counterclockwise", "counter-clockwise", ""})
        EXPECT_EQ(OrientationTable::directionFromWord(word), TurnDirection::CounterClockwise) << word;
}

// The table agrees with geometry: a clockwise turn of the displayed image is the old transform
// followed by a quarter turn clockwise (three anti-clockwise quarter turns).
TEST(DisplayTransform, TableMatchesQuarterTurnsOfTheDisplayedImage)
{
    for (int value = 1; value <= 8; ++value) {
        const DisplayTransform current = DisplayTransform::forOrientation(value);
        EXPECT_EQ(current.orientation(), value);
        EXPECT_EQ(current.rotatedAntiClockwise(3).orientation(),
                  OrientationTable::turned(value, TurnDirection::Clockwise));
        EXPECT_EQ(current.rotatedAntiClockwise(1).orientation(),
                  OrientationTable::turned(value, TurnDirection::CounterClockwise));
    }
}

TEST(DisplayTransform, HeifPropertiesShowEveryOrientation)
{
    const struct
    {
        int orientation, quarterTurns;
        bool mirrored;
    } rows[] = {{1, 0, false}, {2, 0, true},  {3, 2, false}, {4, 2, true},
                {5, 3, true},  {6, 3, false}, {7, 1, true},  {8, 1, false}};
    for (const auto &row : rows) {
        const auto properties = DisplayTransform::forOrientation(row.orientation).heifProperties();
        EXPECT_EQ(properties.quarterTurns, row.quarterTurns) << row.orientation;
        EXPECT_EQ(properties.mirrored, row.mirrored) << row.orientation;
        // The turn has to come before the mirroring. For row 5, three quarter turns give 6 and
        // mirroring that gives 5; mirrored first, the same turns would lead from 2 to 7.
        DisplayTransform applied = DisplayTransform().rotatedAntiClockwise(properties.quarterTurns);
        if (properties.mirrored)
            applied = applied.mirrored(1);
        EXPECT_EQ(applied.orientation(), row.orientation);
    }
    // imir mode 0 flips top-bottom, mode 1 left-right.
    EXPECT_EQ(DisplayTransform().mirrored(0).orientation(), 4);
    EXPECT_EQ(DisplayTransform().mirrored(1).orientation(), 2);
}
