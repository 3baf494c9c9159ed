/*
 * Checks the viewer's keyboard rules as plain function calls: a key, its modifiers and a situation
 * go in and an action comes out, with no widget or event loop involved. Tables hold the expected
 * answers for single key presses and for walking through the faces. A separate test compares the
 * key sets of the sheet and of inline use, which decide whether a key is taken there in the first
 * place.
 */
#include "viewer/PreviewKeyRules.h"

#include "kit/PhotoKeyboard.h"

#include <gtest/gtest.h>

namespace {

using Kind = PreviewKeyAction::Kind;
using Situation = PreviewKeyRules::Situation;

} // namespace

TEST(PreviewKeyRulesTest, WhatEachKeyDoesByUseDrawingAndBusy)
{
    const Qt::KeyboardModifiers none;
    const Situation sheet{};
    const Situation inlineUse{.inlineUse = true};
    const Situation drawing{.inlineUse = true, .drawing = true};
    const Situation sheetBusy{.busy = true};
    // Rows that expect {} stand for keys the rules leave alone. The number in an action is the
    // direction, 1 for on and -1 for back; actions without a direction keep its default.
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Situation situation;
        PreviewKeyAction action;
    } cases[] = {
        {"right steps on", Qt::Key_Right, none, sheet, {Kind::step, 1}},
        {"left steps back", Qt::Key_Left, none, sheet, {Kind::step, -1}},
        {"up steps back inline", Qt::Key_Up, none, inlineUse, {Kind::step, -1}},
        {"down steps on inline", Qt::Key_Down, none, inlineUse, {Kind::step, 1}},
        {"shift does not matter", Qt::Key_Left, PhotoKeys::shift, sheet, {Kind::step, -1}},
        {"a busy store still steps", Qt::Key_Right, none, sheetBusy, {Kind::step, 1}},
        {"Command goes to the window", Qt::Key_Right, PhotoKeys::command, sheet, {}},
        {"Control goes to the window", Qt::Key_Left, PhotoKeys::control, inlineUse, {}},
        {"Command wins over Option", Qt::Key_Right, PhotoKeys::command | PhotoKeys::option, sheet, {}},
        {"Option-left walks the faces back", Qt::Key_Left, PhotoKeys::option, sheet, {Kind::walkFaces, -1}},
        {"Option-right walks the faces on",
         Qt::Key_Right,
         PhotoKeys::option,
         inlineUse,
         {Kind::walkFaces, 1}},
        {"Option-up is no face key", Qt::Key_Up, PhotoKeys::option, inlineUse, {}},
        {"no face walk while busy", Qt::Key_Right, PhotoKeys::option, sheetBusy, {}},
        {"no face walk while drawing", Qt::Key_Right, PhotoKeys::option, drawing, {}},
        {"Return names the reached face", Qt::Key_Return, none, sheet, {Kind::nameReachedFace}},
        {"no naming while busy", Qt::Key_Return, none, sheetBusy, {}},
        {"no naming while drawing", Qt::Key_Return, none, drawing, {}},
        {"Escape closes the inline viewer", Qt::Key_Escape, none, inlineUse, {Kind::close}},
        {"Escape ends drawing first", Qt::Key_Escape, none, drawing, {Kind::stopDrawing}},
        {"no step while drawing", Qt::Key_Right, none, drawing, {}},
    };
    // The row's name is printed on failure, since the line number is the same for each row.
    for (const auto &c : cases)
        EXPECT_EQ(PreviewKeyRules::action(c.key, c.modifiers, c.situation), c.action) << c.name;
}

TEST(PreviewKeyRulesTest, TheSheetTakesNeitherUpDownNorEscape)
{
    const QSet<int> sheet = PreviewKeyRules::keys(false);
    const QSet<int> inlineUse = PreviewKeyRules::keys(true);
    // These keys do have actions in the table above, so the sheet is kept from them by its key set
    // alone.
    for (const int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape}) {
        EXPECT_FALSE(sheet.contains(key)) << key;
        EXPECT_TRUE(inlineUse.contains(key)) << key;
    }
    for (const int key : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right})
        EXPECT_TRUE(sheet.contains(key) && inlineUse.contains(key)) << key;
}

// Position -1 means that no face is reached yet. With three faces a step of 1 then lands on 0 and
// a step of -1 on 2; from 2 a step of 1 wraps to 0. A single face leads back to itself.
TEST(PreviewKeyRulesTest, AFaceWalkWrapsAndStartsAtTheEndItGoesTowards)
{
    const struct
    {
        qsizetype count;
        qsizetype position;
        int step;
        qsizetype walked;
    } cases[] = {
        {3, -1, 1, 0}, {3, -1, -1, 2}, {3, 0, 1, 1}, {3, 2, 1, 0}, {3, 0, -1, 2}, {1, 0, 1, 0}, {1, 0, -1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewKeyRules::walked(c.count, c.position, c.step), c.walked)
            << c.count << " from " << c.position << " by " << c.step;
}
