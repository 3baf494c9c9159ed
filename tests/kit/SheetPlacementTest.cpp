/*
 * Runs SheetPlacement::frame over a table of parent rectangles and sheet sizes against one fixed
 * work area. The sheet keeps its size in each case, even when larger than the work area; only its
 * position gives way. Plain rectangles go in and come out, so the test opens no window.
 */
#include "kit/SheetPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetPlacementTest, OpensOverItsParentBelowItsTitleBarAndWhollyOnTheWorkArea)
{
    // A work area under a 30-point top panel.
    const QRect workArea(0, 30, 1280, 870);
    struct Case
    {
        const char *what;
        QRect parentContent;
        QSize frame;
        QRect placed;
    };
    // Limits apply after centring: the sheet near the bottom would centre at 700 + (600 - 300) / 2
    // = 850 and end at 1150, past the work area's end at 900, so it moves up to 900 - 300 = 600.
    const Case cases[] = {
        {"a small sheet: centred over the parent", {100, 100, 800, 600}, {400, 300}, {300, 250, 400, 300}},
        {"nearly as tall as the parent: centred over its content",
         {40, 58, 1200, 842},
         {1040, 816},
         {120, 71, 1040, 816}},
        {"taller than the parent: hangs from under its title bar",
         {100, 300, 800, 400},
         {400, 500},
         {300, 300, 400, 500}},
        {"a parent near the bottom: pulled up onto the work area",
         {100, 700, 800, 600},
         {400, 300},
         {300, 600, 400, 300}},
        {"a parent off the right edge: pulled in", {1000, 100, 800, 600}, {400, 300}, {880, 250, 400, 300}},
        {"taller than the work area: its title bar on it",
         {40, 58, 1200, 842},
         {1040, 1000},
         {120, 30, 1040, 1000}},
        {"wider than the work area: its left edge on it",
         {0, 30, 1280, 870},
         {1500, 400},
         {0, 265, 1500, 400}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetPlacement::frame(c.parentContent, c.frame, workArea), c.placed) << c.what;
}

} // namespace
