/*
 * Checks the rectangle arithmetic of ViewRect by plain values, without a widget or window. Null
 * and zero rectangles are both empty yet unequal, negative sizes are turned round before edges are
 * read, and a point on the right or bottom edge is outside. Intersection builds on the same rules,
 * so a change to one of them shows in several tests.
 */
#include "model/ViewRect.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ViewRect, NullIsEmptyButDistinctFromZero)
{
    EXPECT_TRUE(ViewRect::null().isNull());
    EXPECT_TRUE(ViewRect::null().isEmpty());
    EXPECT_FALSE(ViewRect::zero().isNull());
    EXPECT_TRUE(ViewRect::zero().isEmpty());
    EXPECT_NE(ViewRect::null(), ViewRect::zero());
    EXPECT_TRUE((ViewRect{5, 5, 0, 10}.isEmpty()));
    EXPECT_TRUE((ViewRect{5, 5, 10, 0}.isEmpty()));
    EXPECT_FALSE((ViewRect{5, 5, -1, -1}.isEmpty()));
}

TEST(ViewRect, NegativeSizesAreStandardised)
{
    // A negative width runs leftwards from x: 10 − 4 = 6 is the left edge and 10 the right one,
    // and likewise 14 and 20 vertically. So the point given as the origin is not inside.
    const ViewRect r{10, 20, -4, -6};
    EXPECT_EQ(r.standardized(), (ViewRect{6, 14, 4, 6}));
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_TRUE(r.contains({6, 14}));
    EXPECT_FALSE(r.contains({10, 17}));
}

TEST(ViewRect, ContainsTakesLeftAndTopEdgesOnly)
{
    const ViewRect r{0, 0, 10, 10};
    const struct
    {
        ViewPoint p;
        bool inside;
    } cases[] = {
        {{0, 0}, true},       {{9.999, 9.999}, true}, {{10, 5}, false},  {{5, 10}, false},
        {{-0.001, 5}, false}, {{5, 5}, true},         {{NAN, 5}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE((ViewRect{3, 3, 0, 0}.contains({3, 3})));
    EXPECT_FALSE(ViewRect::null().contains({0, 0}));
}

TEST(ViewRect, Intersection)
{
    const struct
    {
        ViewRect a;
        ViewRect b;
        ViewRect expected;
        bool overlaps;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {20, 0, 5, 5}, ViewRect::null(), false},
        // Touching edges meet in a line: not null, but empty.
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false},
        {{0, 0, 10, 10}, ViewRect::null(), ViewRect::null(), false},
        // A negative size is standardised before intersecting.
        {{0.5, 0.5, -0.2, -0.2}, {0, 0, 1, 1}, {0.3, 0.3, 0.2, 0.2}, true},
        {{2, 2, 0, 0}, {0, 0, 10, 10}, {2, 2, 0, 0}, false},
    };
    for (const auto &c : cases) {
        const ViewRect r = c.a.intersected(c.b);
        if (c.expected.isNull()) {
            EXPECT_TRUE(r.isNull());
        } else {
            // Sums such as 0.5 − 0.2 are not exact in binary, hence the tolerance.
            EXPECT_NEAR(r.x, c.expected.x, 1e-12);
            EXPECT_NEAR(r.y, c.expected.y, 1e-12);
            EXPECT_NEAR(r.width, c.expected.width, 1e-12);
            EXPECT_NEAR(r.height, c.expected.height, 1e-12);
        }
        // Overlap needs a shared area and must not depend on which rectangle asks.
        EXPECT_EQ(c.a.intersects(c.b), c.overlaps);
        EXPECT_EQ(c.b.intersects(c.a), c.overlaps);
    }
}
