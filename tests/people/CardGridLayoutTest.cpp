/*
 * Checks how a grid of cards is measured and searched. The width and the least card width give the
 * column count, a callback gives the height of an item at its width, and the layout turns these
 * into frames that the lookups by point and by vertical band must agree with. An optional second
 * callback marks items that span the columns.
 */
#include "people/CardGridLayout.h"

#include <gtest/gtest.h>

namespace {

const CardGridLayout::Spacing faces{.padding = 24, .column = 18, .row = 22};

struct ColumnCase
{
    double width;
    double minimum;
    int columns;
};

class CardGridColumnsTest : public testing::TestWithParam<ColumnCase>
{
};

// Columns fit while n · minimum + (n − 1) · 18 stays within the width less 48 of padding. At 1000
// with a minimum of 120 there are 952 points: seven columns take 948, eight would take 1086. One
// point short of two columns gives one, and a minimum of zero also gives one.
TEST_P(CardGridColumnsTest, FitsAsManyColumnsAsTheWidthHoldsAndAtLeastOne)
{
    const ColumnCase c = GetParam();
    EXPECT_EQ(CardGridLayout::columns(c.width, c.minimum, faces), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Widths, CardGridColumnsTest,
                         testing::Values(ColumnCase{100, 190, 1}, ColumnCase{48 + 190, 190, 1},
                                         ColumnCase{48 + 2 * 190 + 18, 190, 2},
                                         ColumnCase{48 + 2 * 190 + 17, 190, 1}, ColumnCase{1000, 120, 7},
                                         ColumnCase{1000, 0, 1}));

TEST(CardGridLayoutTest, CardsFlowByColumnsAndRowsTakeTheirTallestCard)
{
    // Two columns of (500 − 48 − 18) / 2 = 217 points; heights 100, 150, 80.
    const double heights[] = {100, 150, 80};
    const CardGridLayout layout(500, 190, faces, 3, [&](qsizetype i, double) { return heights[i]; });
    ASSERT_EQ(layout.columnCount(), 2);
    EXPECT_DOUBLE_EQ(layout.columnWidth(), 217);
    EXPECT_EQ(layout.frame(0), (ViewRect{24, 24, 217, 100}));
    EXPECT_EQ(layout.frame(1), (ViewRect{24 + 217 + 18, 24, 217, 150}));
    EXPECT_EQ(layout.frame(2), (ViewRect{24, 24 + 150 + 22, 217, 80}));
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 24 + 150 + 22 + 80 + 24);
    // An index past the last item yields the null rectangle.
    EXPECT_TRUE(layout.frame(3).isNull());
}

TEST(CardGridLayoutTest, AWideItemTakesARowOfItsOwnAcrossTheColumns)
{
    // Cards 0 and 1, the header 2, cards 3 to 5 (a row of two and one more).
    const CardGridLayout layout(
        500, 190, faces, 6, [](qsizetype i, double width) { return i == 2 ? 40 : width / 2; },
        [](qsizetype i) { return i == 2; });
    // Cards are 108.5 high, so the header starts at 154.5, card 3 at 216.5 and card 5 at 347.
    const double card = 217.0 / 2;
    EXPECT_EQ(layout.frame(2), (ViewRect{24, 24 + card + 22, 2 * 217 + 18, 40}));
    EXPECT_EQ(layout.frame(3), (ViewRect{24, 24 + card + 22 + 40 + 22, 217, card}));
    EXPECT_EQ(layout.frame(5).y, 24 + 2 * (card + 22) + 40 + 22);
    // The band of the header's row holds the header alone.
    EXPECT_EQ(layout.itemsBetween(24 + card + 25, 24 + card + 30), (std::pair<qsizetype, qsizetype>{2, 3}));
    // The pair is half-open: the first item and one past the last.
    EXPECT_EQ(layout.itemsBetween(0, 100000), (std::pair<qsizetype, qsizetype>{0, 6}));
}

TEST(CardGridLayoutTest, FindsTheItemUnderAPointAndNothingBetweenCards)
{
    const CardGridLayout layout(500, 190, faces, 3, [](qsizetype, double) { return 100; });
    EXPECT_EQ(layout.itemAt({30, 30}), 0);
    EXPECT_EQ(layout.itemAt({24 + 217 + 20, 120}), 1);
    EXPECT_EQ(layout.itemAt({24 + 217 + 5, 30}), std::nullopt);  // between the columns
    EXPECT_EQ(layout.itemAt({30, 24 + 100 + 10}), std::nullopt); // between the rows
    // The second row spans 146 to 246, so y = 151 is inside it, but its second column holds no
    // item.
    EXPECT_EQ(layout.itemAt({400, 24 + 122 + 5}), std::nullopt); // empty end of the last row
    EXPECT_EQ(layout.itemAt({5, 5}), std::nullopt);
}

TEST(CardGridLayoutTest, AnEmptyGridIsItsPadding)
{
    const CardGridLayout layout(500, 190, faces, 0, [](qsizetype, double) { return 100; });
    // Padding above and below, 24 + 24, with no row gap added.
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 48);
    EXPECT_EQ(layout.itemsBetween(0, 1000), (std::pair<qsizetype, qsizetype>{0, 0}));
    EXPECT_EQ(layout.itemAt({30, 30}), std::nullopt);
}

} // namespace
