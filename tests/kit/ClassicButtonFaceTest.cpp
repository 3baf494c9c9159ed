/*
 * Checks how a button's state is turned into the colours, opacity and offsets it is painted with.
 * The face is a plain value computed from the state flags and the text colour, so the tests
 * compare fields and paint nothing. Selection and scheme pick the gradient and border, while
 * disabling and pressing change opacity, shadow and position.
 */
#include "kit/ClassicButtonFace.h"

#include "RgbF.h"

#include <gtest/gtest.h>

namespace {

// Differs from the other label colours tested here, so a label equal to it was passed through
// unchanged.
const QColor kPrimary(10, 10, 10);

// The flags are positional: selected, dark, enabled, pressed, destructive. Only the first two must
// be given; the rest default to an enabled, unpressed, ordinary button.
ClassicButtonFace faceOf(bool selected, bool dark, bool enabled = true, bool pressed = false,
                         bool destructive = false)
{
    ClassicButtonFace::State state;
    state.selected = selected;
    state.dark = dark;
    state.enabled = enabled;
    state.pressed = pressed;
    state.destructive = destructive;
    return ClassicButtonFace::of(state, kPrimary);
}

} // namespace

TEST(ClassicButtonFace, GradientAndBorderOfEachState)
{
    const struct
    {
        bool selected, dark;
        QColor top, bottom, border;
    } cases[] = {
        {false, false, rgbF(0.995, 0.99, 0.98), rgbF(0.92, 0.90, 0.87), rgbF(0, 0, 0, 0.32)},
        {true, false, rgbF(1.0, 0.84, 0.52), rgbF(0.98, 0.73, 0.34), rgbF(0.73, 0.45, 0.17)},
        {false, true, QColor(54, 50, 45), QColor(46, 43, 39), QColor(83, 78, 70)},
        {true, true, QColor(86, 58, 35), QColor(74, 51, 33), QColor(183, 136, 83)},
    };
    for (const auto &c : cases) {
        const ClassicButtonFace face = faceOf(c.selected, c.dark);
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " dark " << c.dark);
        EXPECT_EQ(face.gradientTop, c.top);
        EXPECT_EQ(face.gradientBottom, c.bottom);
        EXPECT_EQ(face.border, c.border);
        // The highlight follows the scheme only; selected and unselected rows expect the same
        // white.
        EXPECT_EQ(face.highlight, rgbF(1, 1, 1, c.dark ? 0.06 : 0.65));
    }
}

TEST(ClassicButtonFace, LabelColour)
{
    EXPECT_EQ(faceOf(false, false).label, kPrimary);
    EXPECT_EQ(faceOf(true, false).label, kPrimary); // selected in light mode keeps the text colour
    EXPECT_EQ(faceOf(true, true).label, QColor(255, 221, 164));
    // Destructive buttons are red, selected or not.
    EXPECT_EQ(faceOf(true, true, true, false, true).label.red(), 255);
    // Only full red and a low green are required, which leaves the exact shade free to change.
    EXPECT_LT(faceOf(true, true, true, false, true).label.green(), 100);
    EXPECT_EQ(faceOf(true, false, true, false, true).label, faceOf(false, false, true, false, true).label);
    // Disabled, they fade like any other button, without their red.
    for (const bool dark : {false, true}) {
        // Both sides are disabled and differ only in the destructive flag, so equal labels mean
        // the red is gone.
        EXPECT_EQ(faceOf(false, dark, false, false, true).label, faceOf(false, dark, false).label) << dark;
        EXPECT_DOUBLE_EQ(faceOf(false, dark, false, false, true).opacity, 0.45) << dark;
    }
}

TEST(ClassicButtonFace, DisabledSelectedButtonKeepsItsColoursFaded)
{
    const ClassicButtonFace enabled = faceOf(true, false);
    const ClassicButtonFace disabled = faceOf(true, false, false);
    // Fading is left to the opacity. If the colours changed as well, a disabled button would no
    // longer show that it is selected.
    EXPECT_EQ(disabled.gradientTop, enabled.gradientTop);
    EXPECT_EQ(disabled.border, enabled.border);
    EXPECT_DOUBLE_EQ(disabled.opacity, 0.45);
    EXPECT_DOUBLE_EQ(enabled.opacity, 1);
}

TEST(ClassicButtonFace, PressedFaceSinksAndItsShadowFades)
{
    const ClassicButtonFace up = faceOf(false, false);
    const ClassicButtonFace down = faceOf(false, false, true, true);
    EXPECT_DOUBLE_EQ(up.shadowOpacity, 0.10);
    EXPECT_DOUBLE_EQ(up.shadowOffsetY, 1);
    EXPECT_DOUBLE_EQ(up.faceOffsetY, 0);
    EXPECT_DOUBLE_EQ(down.shadowOpacity, 0.03);
    EXPECT_DOUBLE_EQ(down.shadowOffsetY, 0);
    // The face moves down half a pixel while its shadow moves up from 1 to 0, so the two close in
    // on each other.
    EXPECT_DOUBLE_EQ(down.faceOffsetY, 0.5);
}
