/*
 * Checks how ActionFlowLines arranges sized items in lines of a given width, with titles, groups,
 * reserved room and a height limit. Small builders make the items, tables pair them with expected
 * results, and place or narrowest is called on each row. Placement without a limit is compared
 * frame by frame; the collapse test uses such a placement as the reference for what a limited one
 * keeps. Items carry only sizes and flags, so no widgets are needed.
 */
#include "mainwindow/ActionFlowLines.h"

#include <gtest/gtest.h>

namespace {

using Item = ActionFlowLines::Item;

// The sums below mix these names with written-out numbers such as 88 = 80 + 8 + 0 and 188 = 80 + 8
// + 100, which take the item spacing as 8. A change to that constant needs those numbers changed
// as well.
constexpr int item = ActionFlowLines::itemSpacing;
constexpr int group = ActionFlowLines::groupSpacing;
constexpr int line = ActionFlowLines::lineSpacing;

Item button(int width, bool startsGroup = false)
{
    return Item{.size = QSize(width, 32), .startsGroup = startsGroup};
}
// Keeps with the next item, so a line break falls before the title rather than between it and its
// control, except where a group that keeps reserved room is too wide for the line. It starts a
// group by default, which puts the wider gap before it.
Item title(int width, bool startsGroup = true)
{
    return Item{.size = QSize(width, 20), .startsGroup = startsGroup, .keepsWithNext = true};
}
// Stands for a control whose room is kept while it is hidden. If its group cannot stand whole on a
// line, the hidden one gets a null frame and takes no room, while a shown one wraps like a button.
Item reserved(int width, bool hidden = true)
{
    return Item{.size = QSize(width, 32), .reserved = true, .hidden = hidden};
}

struct FlowCase
{
    // Also becomes the test's name through the generator at the end of the suite, so it has to be
    // unique and hold only letters, digits or underscores.
    const char *name;
    QList<Item> items;
    int width;
    // One frame for each item in the same order; an item that gets no room has a null QRect here
    // rather than being left out.
    QList<QRect> frames;
    int height;
};

class ActionFlowLinesPlacement : public testing::TestWithParam<FlowCase>
{
};

TEST_P(ActionFlowLinesPlacement, PlacesEveryItem)
{
    const FlowCase &c = GetParam();
    // No height limit is passed, so nothing collapses. Of the total size only the height is
    // compared; the width is left unchecked.
    const ActionFlowLines::Placement placement = ActionFlowLines::place(c.items, c.width);
    EXPECT_EQ(placement.frames, c.frames);
    EXPECT_EQ(placement.size.height(), c.height);
}

// A title of 20 points is centred on a line of 32-point buttons: 6 points down.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionFlowLinesPlacement,
    testing::Values(
        FlowCase{"GroupsFollowOnALineFurtherApartThanItems",
                 {title(80, false), button(100), title(60), button(90)},
                 1000,
                 {QRect(0, 6, 80, 20), QRect(80 + item, 0, 100, 32), QRect(188 + group, 6, 60, 20),
                  QRect(188 + group + 60 + item, 0, 90, 32)},
                 32},
        FlowCase{"ATitleWrapsWithTheControlItNames",
                 // The second title would fit at the end of the first line, its button would not.
                 {title(80, false), button(100), title(60), button(200)},
                 400,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(0, 32 + line + 6, 60, 20),
                  QRect(68, 32 + line, 200, 32)},
                 32 + line + 32},
        FlowCase{"AGroupWiderThanTheLineWrapsInside",
                 {title(80, false), button(150), button(150), button(150)},
                 400,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 150, 32), QRect(246, 0, 150, 32),
                  QRect(0, 32 + line, 150, 32)},
                 32 + line + 32},
        FlowCase{"AnItemWiderThanTheLineStandsAloneAtItsWidth",
                 {button(100), button(500), button(50)},
                 300,
                 {QRect(0, 0, 100, 32), QRect(0, 32 + line, 500, 32), QRect(0, 2 * (32 + line), 50, 32)},
                 3 * 32 + 2 * line},
        FlowCase{"ReservedRoomKeepsItsGroupWholeOnALine",
                 // Without the room the second group would end the first line (188 + 22 + 118 <= 350).
                 {title(80, false), button(100), title(60), button(50), reserved(120)},
                 350,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(0, 32 + line + 6, 60, 20),
                  QRect(68, 32 + line, 50, 32), QRect(126, 32 + line, 120, 32)},
                 32 + line + 32},
        FlowCase{"AShownReservedControlKeepsItsGroupWholeOnALineToo",
                 {title(80, false), button(100), title(60), button(50), reserved(120, false)},
                 350,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(0, 32 + line + 6, 60, 20),
                  QRect(68, 32 + line, 50, 32), QRect(126, 32 + line, 120, 32)},
                 32 + line + 32},
        FlowCase{"ReservedRoomIsGivenUpByAGroupWiderThanALine",
                 {title(80, false), button(100), reserved(150)},
                 300,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect()},
                 32},
        FlowCase{"AShownControlOfAGroupWiderThanALineFlowsLikeAnyOther",
                 {title(80, false), button(100), reserved(150, false)},
                 300,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(0, 32 + line, 150, 32)},
                 32 + line + 32},
        FlowCase{"AGroupKeepingRoomTooWideForALineEndsTheLineBeforeWithItsTitle",
                 // The group needs 296 points, its controls alone 228: the title ends the first line
                 // (188 + 22 + 60 <= 280) and the controls stand whole on the second, room kept.
                 {title(80, false), button(100), title(60), button(100), reserved(120)},
                 280,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(188 + group, 6, 60, 20),
                  QRect(0, 32 + line, 100, 32), QRect(100 + item, 32 + line, 120, 32)},
                 32 + line + 32},
        FlowCase{"AShownControlOfSuchAGroupStandsWithTheOthersOnTheNextLine",
                 {title(80, false), button(100), title(60), button(100), reserved(120, false)},
                 280,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(188 + group, 6, 60, 20),
                  QRect(0, 32 + line, 100, 32), QRect(100 + item, 32 + line, 120, 32)},
                 32 + line + 32},
        FlowCase{"SuchAGroupWhoseTitleHasNoRoomOnTheLineBeforeFlowsLikeAnyOther",
                 // 188 + 22 + 60 > 265: the title wraps with its control, and the room is given up.
                 {title(80, false), button(100), title(60), button(100), reserved(120)},
                 265,
                 {QRect(0, 6, 80, 20), QRect(88, 0, 100, 32), QRect(0, 32 + line + 6, 60, 20),
                  QRect(68, 32 + line, 100, 32), QRect()},
                 32 + line + 32},
        FlowCase{"NothingToPlace", {}, 300, {}, 0}),
    [](const testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

// Within a height limit the lines past it collapse, from the end back, all but the first and those
// up to an item that stays in sight; what is kept stands where it stands without a limit.
TEST(ActionFlowLinesCollapse, TheLinesPastTheLimitCollapseButThoseThatStay)
{
    // Sits third in its case, where two buttons fill a line of 250 (100 + 8 + 100 = 208, a third
    // needs 316). It therefore stands on the second line and keeps that line in spite of a limit
    // of 32.
    Item staying = button(100);
    staying.staysInSight = true;
    const struct
    {
        const char *name;
        QList<Item> items;
        int width;
        int limit;
        // Index of the first item that is collapsed, or -1 when all lines are kept. Five buttons
        // at two to a line make three lines; a limit of two lines leaves items 0 to 3 and
        // collapses from 4.
        qsizetype collapsedFrom;
        // Height of the lines that are kept, which can exceed the limit: the first line stays 32
        // high under a limit of 10.
        int height;
    } cases[] = {
        {"everything fits", {button(100), button(100)}, 250, 32, -1, 32},
        {"the last line goes",
         {button(100), button(100), button(100), button(100), button(100)},
         250,
         32 + line + 32,
         4,
         32 + line + 32},
        {"a title goes with its control",
         {title(80, false), button(100), title(60), button(100)},
         300,
         32,
         2,
         32},
        {"the first line stays however low", {button(100), button(100), button(100)}, 250, 10, 2, 32},
        {"the lines up to an item in sight stay",
         {button(100), button(100), staying, button(100), button(100)},
         250,
         32,
         4,
         32 + line + 32},
        {"an item in sight on the first line keeps no more",
         {staying, button(100), button(100)},
         250,
         32,
         2,
         32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ActionFlowLines::Placement placement = ActionFlowLines::place(c.items, c.width, c.limit);
        EXPECT_EQ(placement.collapsedFrom, c.collapsedFrom);
        EXPECT_EQ(placement.size.height(), c.height);
        // Stops the test here on a wrong count, since the loop below indexes the frames by item.
        ASSERT_EQ(placement.frames.size(), c.items.size());
        // The same items without a limit, to show that collapsing later lines does not move the
        // items that stay.
        const ActionFlowLines::Placement whole = ActionFlowLines::place(c.items, c.width);
        for (qsizetype i = 0; i < c.items.size(); ++i) {
            // The test for -1 is needed: without it each index would count as collapsed in the
            // case where everything fits.
            if (c.collapsedFrom >= 0 && i >= c.collapsedFrom)
                EXPECT_TRUE(placement.frames[i].isNull()) << i;
            else
                EXPECT_EQ(placement.frames[i], whole.frames[i]) << i;
        }
    }
}

// The least width holds the widest shown item with the items it keeps with, and no hidden one.
TEST(ActionFlowLinesNarrowest, TheWidestRunOfItemsThatKeepTogether)
{
    const struct
    {
        const char *name;
        QList<Item> items;
        // The widest run that may not be broken, gaps included. Chained titles add up, 40 + 8 + 30
        // + 8 + 100 = 186, while buttons that can wrap count one by one. A hidden item adds
        // neither its width nor a gap, so the last case comes to 80 + 8 + 100 = 188.
        int width;
    } cases[] = {
        {"nothing", {}, 0},
        {"the widest button", {button(100), button(140), button(90)}, 140},
        {"a title with its control", {title(80, false), button(100), button(150)}, 80 + item + 100},
        {"a title with its control across a group's gap",
         {title(40, false), button(100, true)},
         40 + group + 100},
        {"titles chained to the control after them",
         {title(40, false), title(30, false), button(100)},
         40 + item + 30 + item + 100},
        {"a hidden item counts for nothing", {button(100), reserved(300)}, 100},
        {"a title keeps with the shown item after a hidden one",
         {title(80, false), reserved(300), button(100)},
         80 + item + 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActionFlowLines::narrowest(c.items), c.width);
    }
}

} // namespace
