/*
 * Checks a row-wrapping layout worked out from plain sizes, with no widgets involved. measure
 * gives the size the flow needs for an optional width, and place gives one frame per item, in item
 * order, inside a rectangle. Both must break rows at the same points, or the measured height would
 * not fit the placed items.
 */
#include "kit/ClassicActionFlow.h"

#include <gtest/gtest.h>

TEST(ClassicActionFlow, WrapsWhenTheNextItemWouldPassTheWidth)
{
    const QList<QSize> buttons(3, QSize(100, 32));
    // Two buttons take 100 + 8 + 100 = 208. A third would need 316, more than 300, so it starts a
    // second row.
    EXPECT_EQ(ClassicActionFlow::measure(buttons, 300, 8), QSize(300, 32 + 8 + 32));
    const QList<QRect> frames = ClassicActionFlow::place(buttons, QRect(10, 20, 300, 200), 8);
    EXPECT_EQ(frames,
              (QList<QRect>{QRect(10, 20, 100, 32), QRect(118, 20, 100, 32), QRect(10, 60, 100, 32)}));
}

TEST(ClassicActionFlow, AnItemWiderThanTheWidthStandsAlone)
{
    const QList<QSize> items{QSize(400, 30), QSize(50, 20)};
    EXPECT_EQ(ClassicActionFlow::place(items, QRect(0, 0, 300, 100), 8),
              (QList<QRect>{QRect(0, 0, 400, 30), QRect(0, 38, 50, 20)}));
    // The result keeps the proposed width of 300 although the first item is 400 wide.
    EXPECT_EQ(ClassicActionFlow::measure(items, 300, 8), QSize(300, 30 + 8 + 20));
}

TEST(ClassicActionFlow, WithoutAProposedWidthEverythingStandsInOneRow)
{
    const QList<QSize> items{QSize(100, 32), QSize(60, 40), QSize(80, 20)};
    EXPECT_EQ(ClassicActionFlow::measure(items, std::nullopt, 8), QSize(100 + 8 + 60 + 8 + 80, 40));
}

TEST(ClassicActionFlow, ItemsOfARowShareTheirTopAndTheRowIsAsHighAsItsTallest)
{
    const QList<QSize> items{QSize(50, 20), QSize(50, 44), QSize(50, 10)};
    const QList<QRect> frames = ClassicActionFlow::place(items, QRect(0, 0, 110, 500), 4);
    EXPECT_EQ(frames[0].top(), frames[1].top());
    EXPECT_EQ(frames[2].topLeft(), QPoint(0, 44 + 4));
    // Exactly fitting items stay in the row: 50 + 4 + 50 = 104 <= 110, the third would need 158.
    EXPECT_EQ(frames[1].left(), 54);
}

TEST(ClassicActionFlow, EmptyFlowMeasuresNothing)
{
    EXPECT_EQ(ClassicActionFlow::measure({}, std::nullopt, 8), QSize(0, 0));
    // With no items a proposed width is still returned, with no height and no spacing.
    EXPECT_EQ(ClassicActionFlow::measure({}, 250, 8), QSize(250, 0));
}
