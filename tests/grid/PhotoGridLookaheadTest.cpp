/*
 * Checks which cards the grid asks for: the ones in view, then a screenful beyond them on the side
 * of the last scroll. The lookahead is told of scrolls, remembers what it last asked for and gives
 * no request while the same cards stand.
 */
#include "grid/PhotoGridLookahead.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Two columns of plain cards, 205.5 points a row.
PhotoGridLayout layout()
{
    return PhotoGridLayout(500, 190, std::vector<bool>(200, false));
}

// Far enough from both ends for a full screenful of cards above and below.
const ViewRect visible{0, 2000, 500, 600};

TEST(PhotoGridLookaheadTest, AsksForTheCardsInViewThenAScreenfulTheWayItLastScrolled)
{
    struct Case
    {
        const char *name;
        std::vector<int> scrolls;
        bool aheadAbove;
    };
    const Case cases[] = {
        {"not scrolled yet: below", {}, false},
        {"scrolled down (content moved up)", {-40}, false},
        {"scrolled up (content moved down)", {40}, true},
        {"a sideways scroll keeps the direction", {40, 0}, true},
        {"the last direction counts", {40, -1}, false},
    };
    const PhotoGridLayout cards = layout();
    for (const Case &c : cases) {
        PhotoGridLookahead lookahead;
        for (int dy : c.scrolls)
            lookahead.scrolled(dy);
        const std::optional<PhotoGridLookahead::Request> request = lookahead.next(cards, visible, false);
        ASSERT_TRUE(request) << c.name;
        // With rows 205.5 apart, 2000 to 2600 meets rows 9 to 12, cards 18 up to 26. The screenful
        // below is cards 24 up to 32 and the one above 12 up to 20, so a row cut by the edge is in
        // both ranges.
        EXPECT_EQ(request->shown, cards.cardsBetween(2000, 2600)) << c.name;
        EXPECT_EQ(request->ahead,
                  c.aheadAbove ? cards.cardsBetween(1400, 2000) : cards.cardsBetween(2600, 3200))
            << c.name;
        EXPECT_NE(request->shown, request->ahead) << c.name;
    }
}

TEST(PhotoGridLookaheadTest, AsksAgainOnlyForOtherCardsUnlessToldOrAfterForgetting)
{
    const PhotoGridLayout cards = layout();
    // One object for the whole test: it compares with its last request, so the order of the calls
    // below matters.
    PhotoGridLookahead lookahead;
    ASSERT_TRUE(lookahead.next(cards, visible, false));
    EXPECT_FALSE(lookahead.next(cards, visible, false)) << "the same cards";
    EXPECT_FALSE(lookahead.next(cards, {0, 2001, 500, 600}, false))
        << "a point's scroll shows the same cards";
    EXPECT_TRUE(lookahead.next(cards, visible, true)) << "told the pictures may be other";
    lookahead.scrolled(40);
    EXPECT_TRUE(lookahead.next(cards, visible, false)) << "the cards ahead turned round";
    lookahead.forget();
    EXPECT_TRUE(lookahead.next(cards, visible, false)) << "after a hide";
    EXPECT_TRUE(lookahead.next(cards, {0, 2600, 500, 600}, false)) << "a screenful further";
}

} // namespace
