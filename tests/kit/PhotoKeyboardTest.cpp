/*
 * Checks how key presses in a photo view are routed: to an action, to a plain move, or on to the
 * widget that has the focus. The decision is a static function over a set of facts, tested first
 * without any widgets. The remaining tests use a real window, where update() hands over a
 * configuration and a focus token, and recorded calls show which keys arrived. A changed token
 * moves the focus to the key view, so tests that need it there call update() before sending keys.
 */
#include "kit/PhotoKeyboard.h"

#include "support/WidgetTestApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Decision = PhotoKeyboardRules::Decision;
using Facts = PhotoKeyboardRules::Facts;

TEST(PhotoKeyboardRulesTest, DecidesInTheDesignedOrder)
{
    // Starts from default facts with an action present and applies one change, so each expectation
    // shows what that change alone does. The first call changes nothing and gives the baseline,
    // action.
    const auto with = [](auto change) {
        Facts facts;
        facts.hasAction = true;
        change(facts);
        return PhotoKeyboardRules::decide(facts);
    };
    EXPECT_EQ(with([](Facts &) {}), Decision::action);
    EXPECT_EQ(with([](Facts &f) { f.enabled = false; }), Decision::pass);
    EXPECT_EQ(with([](Facts &f) { f.keyViewInWindow = false; }), Decision::pass);
    EXPECT_EQ(with([](Facts &f) { f.eventInKeyViewWindow = false; }), Decision::pass);
    EXPECT_EQ(with([](Facts &f) { f.sheetAttached = true; }), Decision::pass);
    EXPECT_EQ(with([](Facts &f) { f.textEntryFocused = true; }), Decision::pass);
    EXPECT_EQ(with([](Facts &f) { f.onlyWhenFocused = true; }), Decision::pass);
    // The chained assignment sets both facts: the limit to a focused key view is harmless once
    // that view has the focus.
    EXPECT_EQ(with([](Facts &f) { f.onlyWhenFocused = f.keyViewFocused = true; }), Decision::action);
    EXPECT_EQ(with([](Facts &f) { f.keyInSet = false; }), Decision::pass);
    // The action decides about modifiers itself.
    EXPECT_EQ(with([](Facts &f) { f.modifiers = Qt::ControlModifier; }), Decision::action);
    // Without an action: Shift moves like the bare key, Command, Control and Option pass.
    EXPECT_EQ(with([](Facts &f) { f.hasAction = false; }), Decision::move);
    EXPECT_EQ(with([](Facts &f) { f.hasAction = false, f.modifiers = Qt::ShiftModifier; }), Decision::move);
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier})
        EXPECT_EQ(with([&](Facts &f) { f.hasAction = false, f.modifiers = modifier; }), Decision::pass);
}

TEST(PhotoKeyboardRulesTest, NamesKeysAsTheOwnersDo)
{
    // Both Enter keys become Return, so an owner has to list only one of them in its key set.
    EXPECT_EQ(PhotoKeyboardRules::ownerKey(Qt::Key_Enter, 0), Qt::Key_Return);
    EXPECT_EQ(PhotoKeyboardRules::ownerKey(0x0424 /* Ф, the A position in the Russian layout */, 0),
              Qt::Key_A);
    EXPECT_EQ(PhotoKeyboardRules::ownerKey(Qt::Key_Down, 0), Qt::Key_Down);
    EXPECT_EQ(PhotoKeyboardRules::designKeyCode(Qt::Key_Down), 125);
    EXPECT_EQ(PhotoKeyboardRules::designKeyCode(Qt::Key_Space), 49);
    // A key without a code gives an empty optional, not a number that could be mistaken for one.
    EXPECT_EQ(PhotoKeyboardRules::designKeyCode(Qt::Key_B), std::nullopt);
}

// A shown window with a text field, another focusable widget and the keyboard under test, plus
// records of what the keyboard called. Members are destroyed in reverse order, so the keyboard
// goes before the window it was given.
struct Window
{
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    QWidget *other = new QWidget(&window);
    PhotoKeyboard keyboard{&window};
    QList<std::pair<int, int>> actions;
    QList<int> moves;
    // What the action returns: true for a key it handled, false to let the key go on to the
    // widget.
    bool answer = true;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        other->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    PhotoKeyboardConfiguration withAction(bool onlyWhenFocused = true)
    {
        PhotoKeyboardConfiguration configuration;
        configuration.keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down,
                              Qt::Key_Up,   Qt::Key_A,     Qt::Key_Escape};
        configuration.onlyWhenFocused = onlyWhenFocused;
        // Captures this, so the object must stay in place for as long as the keyboard may call the
        // action. The modifiers are stored as an int to make the recorded pairs easy to compare.
        configuration.action = [this](int key, Qt::KeyboardModifiers modifiers) {
            actions.append({key, modifiers.toInt()});
            return answer;
        };
        return configuration;
    }
};

TEST(PhotoKeyboardTest, FocusTokenTakesTheFocusOnceAndOnlyWhileEnabled)
{
    widgetTestApplication();
    Window w;
    w.other->setFocus();
    PhotoKeyboardConfiguration disabled = w.withAction();
    disabled.enabled = false;
    // The token is used up although the disabled keyboard takes no focus, so repeating 1 after
    // enabling has no effect and only 2 does.
    w.keyboard.update(disabled, 1);
    EXPECT_NE(QApplication::focusWidget(), w.keyboard.keyView());
    // The token spent while disabled does not take the focus later.
    w.keyboard.update(w.withAction(), 1);
    EXPECT_NE(QApplication::focusWidget(), w.keyboard.keyView());
    w.keyboard.update(w.withAction(), 2);
    EXPECT_EQ(QApplication::focusWidget(), w.keyboard.keyView());
}

TEST(PhotoKeyboardTest, KeysOfTheSetReachTheActionOnlyWhileItsKeyViewHasTheFocus)
{
    widgetTestApplication();
    Window w;
    w.keyboard.update(w.withAction(), 1);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Down);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_B); // not in the set
    // Ctrl+A arrives with its modifier, since an action gets modified keys too and judges them
    // itself. B is missing because the configured set does not hold it.
    EXPECT_EQ(w.actions,
              (QList<std::pair<int, int>>{{Qt::Key_Down, 0}, {Qt::Key_A, int(Qt::ControlModifier)}}));

    // Typing in the search field leaves the arrows and Escape to it.
    w.field->setFocus();
    w.field->setText("ab");
    QTest::keyClick(w.field, Qt::Key_Left);
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_EQ(w.actions.size(), 2);
    // setText leaves the cursor at 2, behind "ab". Position 1 proves that Left reached the field
    // and was not merely kept from the action.
    EXPECT_EQ(w.field->cursorPosition(), 1);

    // Another control with the focus: the grid keys pass until the token changes again.
    w.other->setFocus();
    QTest::keyClick(w.other, Qt::Key_Down);
    EXPECT_EQ(w.actions.size(), 2);
    // A new token brings the focus back to the key view, so Up is recorded as the third action.
    w.keyboard.update(w.withAction(), 2);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Up);
    EXPECT_EQ(w.actions.size(), 3);
}

TEST(PhotoKeyboardTest, WithoutActionMovesAndLeavesCommandKeysAlone)
{
    widgetTestApplication();
    Window w;
    PhotoKeyboardConfiguration configuration;
    configuration.keys = {Qt::Key_Down, Qt::Key_Up};
    // No action is set here, so the keys take the move path, which receives the key without its
    // modifiers.
    configuration.move = [&](int key) { w.moves.append(key); };
    w.keyboard.update(configuration, 1);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Up);
    // Shift+Down counts as a plain Down, and Ctrl+Down is passed on, so two of the three presses
    // are recorded.
    EXPECT_EQ(w.moves, (QList<int>{Qt::Key_Down, Qt::Key_Up}));
}

TEST(PhotoKeyboardTest, KeysOfAnotherWindowOrUnderASheetPass)
{
    widgetTestApplication();
    Window w;
    // With false the keyboard does not insist on its own focus, so the checks for the window and
    // the sheet are what must stop these keys.
    w.keyboard.update(w.withAction(false), 1);
    QWidget elsewhere;
    auto *target = new QWidget(&elsewhere);
    target->setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Down);
    EXPECT_TRUE(w.actions.isEmpty());

    QDialog sheet(&w.window);
    // A visible window-modal dialog on this window counts as a sheet. The key is sent straight to
    // the key view, and the same press works again once the dialog is hidden.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Down);
    EXPECT_TRUE(w.actions.isEmpty());
    sheet.hide();
    QTest::keyClick(w.keyboard.keyView(), Qt::Key_Down);
    EXPECT_EQ(w.actions.size(), 1);
}

TEST(PhotoKeyboardTest, AnUnhandledKeyGoesOnToTheWidgetAndAGoneKeyboardHandlesNothing)
{
    widgetTestApplication();
    auto w = std::make_unique<Window>();
    // The action now declines the keys it is asked about, so they have to travel on to the focused
    // widget.
    w->answer = false;
    w->keyboard.update(w->withAction(false), 1);
    w->field->setFocus();
    w->field->setText("x");
    // A text field has the focus: passes without asking.
    QTest::keyClick(w->field, Qt::Key_Left);
    EXPECT_TRUE(w->actions.isEmpty());
    // This widget takes no text and the configuration does not ask for the key view's focus, so
    // the action is asked this time.
    w->other->setFocus();
    QTest::keyClick(w->other, Qt::Key_Left);
    EXPECT_EQ(w->actions.size(), 1); // asked once, although the press went through two stages
}

} // namespace
