/*
 * Checks how clicks, keys and rubber-band drags change the grid's selection. A selection object
 * works on a state it is given, so the tests set up that state, make calls and read back the
 * checked ids, the selected photo, the anchor and the focus token. The list of shown ids gives
 * ranges and arrow moves their order, and the card frames tell a band which cards it touches. A
 * band is a sequence: its first change settles the base and the mode, later ones are worked out
 * from that base again, and its end clears the drag.
 */
#include "grid/PhotoGridSelection.h"

#include <gtest/gtest.h>

namespace {

using State = PhotoGridSelectionState;

// With three columns the rows are a b c, d e f and g h, so the last row is one short.
const QStringList shown = {"a", "b", "c", "d", "e", "f", "g", "h"};
// Three columns of 100-point cards.
constexpr double width = 32 + 3 * 100 + 2 * 18;
constexpr double size = 100;

QSet<QString> set(std::initializer_list<const char *> ids)
{
    QSet<QString> result;
    for (const char *id : ids)
        result.insert(QString::fromLatin1(id));
    return result;
}

constexpr Qt::KeyboardModifiers none = {};
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
// On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier.
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;

TEST(PhotoGridSelectionTest, PlainClickChecksOnlyTheCardAndMakesItAnchorAndSelected)
{
    State state{.checkedPhotos = set({"a", "b"}), .selectionAnchor = "a", .gridFocusToken = 4};
    PhotoGridSelection(state).clickPhoto(shown, "d", none);
    EXPECT_EQ(state.checkedPhotos, set({"d"}));
    EXPECT_EQ(state.selectionAnchor, "d");
    EXPECT_EQ(state.selectedPhotoID, "d");
    EXPECT_EQ(state.gridFocusToken, 5);
}

TEST(PhotoGridSelectionTest, ShiftClickRangesFromTheAnchorAndKeepsIt)
{
    State state;
    PhotoGridSelection selection(state);
    selection.clickPhoto(shown, "b", none);
    selection.clickPhoto(shown, "e", command); // Command click moves the anchor to e
    selection.clickPhoto(shown, "c", shift);
    // The range runs from the anchor e back to c and replaces what was checked, so b drops out.
    // The anchor stays at e, and the next Shift click starts from there again.
    EXPECT_EQ(state.checkedPhotos, set({"c", "d", "e"}));
    EXPECT_EQ(state.selectionAnchor, "e");
    EXPECT_EQ(state.selectedPhotoID, "c");

    // Shift with Command adds the range to what is checked.
    state.checkedPhotos = set({"h"});
    selection.clickPhoto(shown, "f", shift | command);
    EXPECT_EQ(state.checkedPhotos, set({"e", "f", "h"}));
}

TEST(PhotoGridSelectionTest, ShiftClickWithoutAnchorUsesTheSelectedPhotoOrTheCardItself)
{
    State fromSelected{.selectedPhotoID = "b"};
    PhotoGridSelection(fromSelected).clickPhoto(shown, "d", shift);
    EXPECT_EQ(fromSelected.checkedPhotos, set({"b", "c", "d"}));
    // Without an anchor the card becomes one, although Shift was held.
    EXPECT_EQ(fromSelected.selectionAnchor, "d");

    // With neither an anchor nor a selected photo the range is the card alone.
    State fromNothing;
    PhotoGridSelection(fromNothing).clickPhoto(shown, "d", shift);
    EXPECT_EQ(fromNothing.checkedPhotos, set({"d"}));
    EXPECT_EQ(fromNothing.selectionAnchor, "d");
}

TEST(PhotoGridSelectionTest, CommandClickOnTheOnlyCheckedPhotoUnchecksButSelectsIt)
{
    State state{.checkedPhotos = set({"c"}), .selectedPhotoID = "a"};
    PhotoGridSelection(state).clickPhoto(shown, "c", command);
    // The click takes c out of the checked set, yet c still becomes selected and anchor, so later
    // keys and ranges start from it.
    EXPECT_TRUE(state.checkedPhotos.isEmpty());
    EXPECT_EQ(state.selectedPhotoID, "c");
    EXPECT_EQ(state.selectionAnchor, "c");
}

TEST(PhotoGridSelectionTest, CheckBoxTogglesOneCardAndSelectsItEvenWhenUnchecking)
{
    State state{.checkedPhotos = set({"a", "b"})};
    PhotoGridSelection selection(state);
    selection.checkPhoto("c", true);
    EXPECT_EQ(state.checkedPhotos, set({"a", "b", "c"}));
    selection.checkPhoto("a", false);
    EXPECT_EQ(state.checkedPhotos, set({"b", "c"}));
    EXPECT_EQ(state.selectedPhotoID, "a");
    EXPECT_EQ(state.selectionAnchor, "a");
    // One step for each of the two check box changes.
    EXPECT_EQ(state.gridFocusToken, 2);
}

TEST(PhotoGridSelectionTest, SelectAllKeepsTheSelectedPhotoAndEscapeClearsEverything)
{
    State state{.selectedPhotoID = "c"};
    PhotoGridSelection selection(state);
    EXPECT_TRUE(selection.handleGridKey(shown, Qt::Key_A, command, width, size));
    EXPECT_EQ(state.checkedPhotos.size(), shown.size());
    EXPECT_EQ(state.selectedPhotoID, "c");
    // The anchor goes to the photo that was already selected. With none selected, as in the next
    // state, both go to the first photo.
    EXPECT_EQ(state.selectionAnchor, "c");

    State fresh;
    PhotoGridSelection(fresh).selectAllPhotos(shown);
    EXPECT_EQ(fresh.selectedPhotoID, "a");
    EXPECT_EQ(fresh.selectionAnchor, "a");

    // This is the first state again, where Command-A has already raised the token once.
    EXPECT_TRUE(selection.handleGridKey(shown, Qt::Key_Escape, none, width, size));
    // Escape resets the rest of the state but not the token, which has now counted both keys.
    EXPECT_EQ(state, (State{.gridFocusToken = 2}));
}

TEST(PhotoGridSelectionTest, KeysWithControlOptionOrOtherCommandShortcutsAreLeftToTheMenus)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
    } cases[] = {
        {Qt::Key_A, Qt::MetaModifier, false},   // Control-A
        {Qt::Key_Left, Qt::AltModifier, false}, // Option-arrow
        {Qt::Key_Down, command, false},         // Command-arrow
        {Qt::Key_A, none, false},               // A alone
        {Qt::Key_Return, none, false},
        {Qt::Key_Down, shift, true},
        {Qt::Key_A, command | shift, true},
    };
    for (const auto &c : cases) {
        State state;
        EXPECT_EQ(PhotoGridSelection(state).handleGridKey(shown, c.key, c.modifiers, width, size), c.handled)
            << c.key << " " << c.modifiers.toInt();
        if (!c.handled) {
            // A key that is left to others must not touch the state, not even the focus token.
            EXPECT_EQ(state, State());
        }
    }
}

struct MoveCase
{
    const char *name;
    // Selected before the key is pressed: empty for none, and "zz" for an id that is not in the
    // list.
    std::optional<QString> selected;
    int key;
    // The pane's width, which decides how far Up and Down go: three photos at 368 points, one at
    // 50.
    double width;
    QString target;
};

class PhotoGridMoveTest : public testing::TestWithParam<MoveCase>
{
};

TEST_P(PhotoGridMoveTest, MovesByColumnsClampedAtBothEnds)
{
    const MoveCase c = GetParam();
    State state{.selectedPhotoID = c.selected};
    // The false means that the move does not extend a range, so just the target ends up checked.
    PhotoGridSelection(state).movePhoto(shown, c.key, false, c.width, size);
    EXPECT_EQ(state.selectedPhotoID, c.target);
    EXPECT_EQ(state.checkedPhotos, QSet<QString>{c.target});
    EXPECT_EQ(state.selectionAnchor, c.target);
}

// By index: Down from b is 1 + 3 = 4, e; Up from c is 2 − 3, clamped to 0, a; Down from g is 6 +
// 3, clamped to 7, h. At 50 points not one column fits, and the step becomes a single photo.
INSTANTIATE_TEST_SUITE_P(
    Keys, PhotoGridMoveTest,
    testing::Values(MoveCase{"NothingSelectedGoesToFirstWhateverTheArrow", std::nullopt, Qt::Key_Up, width,
                             "a"},
                    MoveCase{"UnknownSelectedGoesToFirst", QString("zz"), Qt::Key_Down, width, "a"},
                    MoveCase{"Right", QString("b"), Qt::Key_Right, width, "c"},
                    MoveCase{"Left", QString("b"), Qt::Key_Left, width, "a"},
                    MoveCase{"DownByOneRow", QString("b"), Qt::Key_Down, width, "e"},
                    MoveCase{"UpInFirstRowClampsToFirst", QString("c"), Qt::Key_Up, width, "a"},
                    MoveCase{"DownInLastRowClampsToLast", QString("g"), Qt::Key_Down, width, "h"},
                    MoveCase{"RightAtEndStays", QString("h"), Qt::Key_Right, width, "h"},
                    MoveCase{"NarrowPaneDownMovesByOne", QString("b"), Qt::Key_Down, 50, "c"},
                    MoveCase{"NarrowPaneUpMovesByOne", QString("b"), Qt::Key_Up, 50, "a"}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST(PhotoGridSelectionTest, ShiftDownFromAnUnanchoredSelectionChecksARowAndOne)
{
    State state{.selectedPhotoID = "b"};
    PhotoGridSelection selection(state);
    EXPECT_TRUE(selection.handleGridKey(shown, Qt::Key_Down, shift, width, size));
    // Unlike a Shift click without an anchor, which anchors at its target, a Shift arrow anchors
    // at the photo it starts from.
    EXPECT_EQ(state.selectionAnchor, "b");
    // Down goes from index 1 to 4 and the range takes in both ends, hence four photos.
    EXPECT_EQ(state.checkedPhotos, set({"b", "c", "d", "e"}));
    EXPECT_EQ(state.selectedPhotoID, "e");
    // Shift-Left then shrinks the range toward the anchor.
    selection.handleGridKey(shown, Qt::Key_Left, shift, width, size);
    EXPECT_EQ(state.checkedPhotos, set({"b", "c", "d"}));

    State empty;
    // With no photos there is nowhere to move, and the state stays as it was, token included.
    PhotoGridSelection(empty).movePhoto({}, Qt::Key_Down, true, width, size);
    EXPECT_EQ(empty, State());
}

// Four cards of 10 points on one row, 18 apart: a, b, c, d.
struct Line
{
    // Members are initialized in the order they are declared, and that order is needed here: the
    // layout reads the photos, and the frames read both.
    QList<Photo> photos = {Photo{.id = "a"}, Photo{.id = "b"}, Photo{.id = "c"}, Photo{.id = "d"}};
    // 126 points, exactly the room for four cards of size 10, so the columns are 10 wide and start
    // at 16, 44, 72 and 100.
    PhotoGridLayout layout = PhotoGridLayout::of(32 + 4 * 10 + 3 * 18, 10, photos);
    PhotoCardFrames frames{layout, photos};
    ViewRect card(qsizetype index) const { return layout.cardFrame(index); }
    // Below the row, between a and b.
    ViewPoint belowGap() const { return {card(1).x - 5, card(1).y + card(1).height + 5}; }
    ViewPoint inside(qsizetype index) const { return {card(index).x + 5, card(index).y + 5}; }
};
const QStringList line = {"a", "b", "c", "d"};

TEST(PhotoGridSelectionTest, RubberBandChecksTheCardsItTouchesAndEndsOnTheLastOne)
{
    const Line cards;
    ASSERT_EQ(cards.layout.columnCount(), 4);
    State state{.checkedPhotos = set({"d"})};
    PhotoGridSelection selection(state);
    // The band runs from (39, 87.5), in empty space, to (77, 21), inside c. Its x range meets b
    // (44 to 54) and c (72 to 82) but not a, which ends at 26.
    const ViewPoint start = cards.belowGap();
    const ViewPoint end = cards.inside(2);
    ASSERT_TRUE(selection.beginOrUpdatePhotoRectangle(start, end, cards.frames, none));
    // The drag goes up and to the right, so the top of the rectangle is the end point's y, and
    // width and height stay positive.
    EXPECT_EQ(selection.selectionRectangle(), (ViewRect{start.x, end.y, end.x - start.x, start.y - end.y}));
    EXPECT_EQ(state.checkedPhotos, set({"b", "c"}));
    // What was checked before the drag is kept as the base, although a plain band replaces it.
    EXPECT_EQ(state.dragBase, set({"d"}));

    selection.endPhotoRectangle(line, cards.frames);
    EXPECT_EQ(state.selectedPhotoID, "c");
    // The first checked photo becomes the anchor and the last one is selected; the drag's own
    // fields are then cleared, ready for another band.
    EXPECT_EQ(state.selectionAnchor, "b");
    EXPECT_FALSE(state.dragStart);
    EXPECT_FALSE(state.dragEnd);
    EXPECT_TRUE(state.dragBase.isEmpty());
    EXPECT_FALSE(selection.selectionRectangle());
}

TEST(PhotoGridSelectionTest, RubberBandWithCommandTogglesAgainstTheStartAndRestoresOnTheWayBack)
{
    const Line cards;
    State state{.checkedPhotos = set({"b", "d"})};
    PhotoGridSelection selection(state);
    selection.beginOrUpdatePhotoRectangle(cards.belowGap(), cards.inside(2), cards.frames, command);
    // Command flips the touched cards against the base b, d: b goes off, c comes on, and d, which
    // is not touched, stays.
    EXPECT_EQ(state.checkedPhotos, set({"c", "d"}));
    // Back out of c: it returns to unchecked.
    selection.beginOrUpdatePhotoRectangle(cards.belowGap(), cards.inside(1), cards.frames,
                                          shift); // modifiers of later changes don't count
    // The band now meets b alone and is worked out from the base again: b off, c as it was before
    // the drag. If the later Shift counted, b would be checked.
    EXPECT_EQ(state.checkedPhotos, set({"d"}));

    State extending{.checkedPhotos = set({"d"})};
    PhotoGridSelection(extending).beginOrUpdatePhotoRectangle(cards.belowGap(), cards.inside(2), cards.frames,
                                                              shift);
    EXPECT_EQ(extending.checkedPhotos, set({"b", "c", "d"}));
}

TEST(PhotoGridSelectionTest, DragStartingOnACardNeverBecomesABand)
{
    const Line cards;
    State state{.checkedPhotos = set({"a"})};
    PhotoGridSelection selection(state);
    // The start point decides. Neither reaching other cards nor leaving for empty space turns this
    // drag into a band, and ending it changes nothing.
    EXPECT_FALSE(selection.beginOrUpdatePhotoRectangle(cards.inside(1), cards.inside(3), cards.frames, none));
    EXPECT_FALSE(
        selection.beginOrUpdatePhotoRectangle(cards.inside(1), cards.belowGap(), cards.frames, none));
    selection.endPhotoRectangle(line, cards.frames);
    EXPECT_EQ(state, (State{.checkedPhotos = set({"a"})}));
}

TEST(PhotoGridSelectionTest, BandEndSkipsCheckedPhotosWithoutAFrame)
{
    const Line cards;
    State state{.checkedPhotos = set({"a"})};
    PhotoGridSelection selection(state);
    const QStringList longer = {"a", "b", "c", "d", "z"};
    selection.beginOrUpdatePhotoRectangle(cards.belowGap(), cards.inside(1), cards.frames, shift);
    state.checkedPhotos.insert("z"); // checked but never laid out
    selection.endPhotoRectangle(longer, cards.frames);
    // z is last in the list but has no frame, so b is selected. The anchor is a, which was checked
    // before the drag and kept by Shift, though the band did not touch it.
    EXPECT_EQ(state.selectedPhotoID, "b");
    EXPECT_EQ(state.selectionAnchor, "a");
}

} // namespace
