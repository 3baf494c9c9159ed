#include "kit/PopupPlacement.h"

#include <gtest/gtest.h>

namespace {

using Align = PopupPlacement::Align;

TEST(PopupPlacementTest, HangsBelowItsAnchorAndStaysInTheWorkArea)
{
    // A work area under a 30-point top panel, on a second screen to the right of the first.
    const QRect screen(1280, 30, 1280, 870);
    const QSize popup(300, 200);
    struct Case
    {
        const char *what;
        QRect anchor;
        Align align;
        int gap;
        QPoint at;
    };
    const Case cases[] = {
        {"room all round: under the anchor, right edges in line",
         {1900, 300, 20, 20},
         Align::trailing,
         0,
         {1620, 320}},
        {"room all round: centred under it, past the gap",
         {1900, 300, 20, 20},
         Align::centre,
         4,
         {1760, 324}},
        {"at the right edge: pulled in", {2530, 300, 20, 20}, Align::centre, 4, {2260, 324}},
        {"at the left edge: pushed in", {1285, 300, 20, 20}, Align::trailing, 0, {1280, 320}},
        {"too little room below: above the anchor", {1900, 750, 20, 20}, Align::trailing, 4, {1620, 546}},
        {"at the bottom-right corner: above and pulled in",
         {2540, 880, 20, 20},
         Align::trailing,
         0,
         {2260, 680}},
        {"anchor under the top panel: never over it", {1900, 0, 20, 20}, Align::trailing, 0, {1620, 30}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PopupPlacement::position(c.anchor, popup, screen, c.align, c.gap), c.at) << c.what;

    // Taller than the room above and below a box in the middle: as low as the work area allows.
    EXPECT_EQ(PopupPlacement::position({1900, 400, 20, 20}, QSize(300, 600), screen, Align::trailing),
              QPoint(1620, 300));
    // Larger than the work area: its top-left corner stays on it.
    EXPECT_EQ(PopupPlacement::position({1900, 400, 20, 20}, QSize(1500, 1000), screen, Align::centre),
              QPoint(1280, 30));
}

} // namespace
