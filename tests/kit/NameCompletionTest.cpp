/*
 * Checks name completion on two levels: a model without widgets that holds names, text, focus and
 * highlight, and the line edit that shows the model's rows in a list. The model filters the names
 * by the text and answers each key with consumed, submit or notHandled, which tells the caller
 * whether the key is used up. Return therefore has two meanings: it picks while the list is open
 * and submits once it is closed. The widget test follows the same path with real key events.
 */
#include "kit/NameCompletion.h"

#include "kit/NameAutocomplete.h"
#include "support/WidgetTestApplication.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Key = NameCompletion::Key;
using Result = NameCompletion::KeyResult;

// Focus is set as well as text, because a completion without the focus shows no list even when
// names match.
NameCompletion focusedWith(const QStringList &names, const QString &text)
{
    NameCompletion completion;
    completion.setNames(names);
    completion.setFocused(true);
    completion.setText(text);
    return completion;
}

TEST(NameCompletionTest, MatchesHoldTheTrimmedComposedTextAnywhereInTheCandidatesOrder)
{
    const QStringList names{"Анна Петрова", "Иван", "Марианна", "Йоко"};
    struct Case
    {
        QString text;
        QStringList rows;
    };
    for (const Case &c : {Case{"  анна ", {"Анна Петрова", "Марианна"}}, Case{"   ", {}},
                          Case{"иван", {"Иван"}}, Case{"ИВАН", {"Иван"}}, Case{"zz", {}},
                          // A decomposed й matches the composed one.
                          Case{QStringLiteral("и") + QChar(0x306), {"Йоко"}}}) {
        // Case and outer spaces do not count, and the text may stand anywhere: "  анна " finds
        // "Марианна" too. Text of spaces alone finds nothing.
        const NameCompletion completion = focusedWith(names, c.text);
        EXPECT_EQ(completion.matches(), c.rows) << c.text.toStdString();
        EXPECT_EQ(completion.showsList(), !c.rows.isEmpty());
    }
    NameCompletion unprepared;
    // With false the names arrive unprepared: the blank one and the duplicate are dropped and the
    // rest is sorted.
    unprepared.setNames({" ", "Яна", "Анна", "Яна"}, false);
    EXPECT_EQ(unprepared.allNames(), (QStringList{"Анна", "Яна"}));
}

TEST(NameCompletionTest, KeysMoveTheHighlightWithinTheRowsPickAndClose)
{
    NameCompletion completion = focusedWith({"Анна", "Жанна", "Снежана"}, "на");
    // Up on the first row is still consumed although the highlight stays at 0, so the key does not
    // leak to the window.
    EXPECT_EQ(completion.key(Key::up), Result::consumed);
    EXPECT_EQ(completion.highlighted(), 0);
    completion.key(Key::down);
    completion.key(Key::down);
    completion.key(Key::down);
    // All three names contain "на", so the last row is 2 and the third Down has no effect.
    EXPECT_EQ(completion.highlighted(), 2);
    // Return picks and closes the list; the second Return submits.
    EXPECT_EQ(completion.key(Key::returnKey), Result::consumed);
    EXPECT_EQ(completion.text(), QStringLiteral("Снежана"));
    EXPECT_FALSE(completion.showsList());
    EXPECT_EQ(completion.key(Key::returnKey), Result::submit);
    // Without a list the arrows and Escape belong to the window.
    EXPECT_EQ(completion.key(Key::down), Result::notHandled);
    EXPECT_EQ(completion.key(Key::escape), Result::notHandled);
    // Typing again opens it, Escape closes it until the text changes.
    completion.setText(QStringLiteral("ан"));
    EXPECT_TRUE(completion.showsList());
    EXPECT_EQ(completion.key(Key::escape), Result::consumed);
    EXPECT_FALSE(completion.showsList());
    completion.setText(QStringLiteral("а"));
    EXPECT_TRUE(completion.showsList());
    completion.setFocused(false);
    EXPECT_FALSE(completion.showsList());
}

TEST(NameCompletionTest, TheChevronOpensEveryNameAndTypingReturnsToTheMatches)
{
    NameCompletion completion = focusedWith({"Анна", "Иван"}, "   ");
    // The text is only spaces, so nothing matches and the list stays closed until the chevron is
    // used.
    EXPECT_FALSE(completion.showsList());
    completion.toggleAll();
    EXPECT_EQ(completion.matches(), (QStringList{"Анна", "Иван"}));
    completion.setText(QStringLiteral("ив"));
    EXPECT_FALSE(completion.showsAll());
    EXPECT_EQ(completion.matches(), (QStringList{"Иван"}));
    NameCompletion empty;
    EXPECT_FALSE(empty.chevronEnabled());
}

TEST(NameCompletionTest, TheListIsSixRowsHighAtMost)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names.append(QStringLiteral("Анна ") + QString::number(i));
    EXPECT_EQ(focusedWith(names, "Анна 3").listHeight(), 36);
    // A row is 36 high. All ten names match, but the height stops at 6 * 36 = 216.
    EXPECT_EQ(focusedWith(names, "Анна").listHeight(), 216);
    // A highlight beyond a list that shrank is clamped when Return picks.
    NameCompletion completion = focusedWith(names, "Анна");
    // Nine steps from row 0 reach row 9, the last of ten. The new names then leave one row, so the
    // pick must fall back to row 0.
    for (int i = 0; i < 9; ++i)
        completion.key(Key::down);
    completion.setNames({"Анна 1"});
    completion.key(Key::returnKey);
    EXPECT_EQ(completion.text(), QStringLiteral("Анна 1"));
}

TEST(NameAutocompleteTest, TheFieldShowsTheListPicksByKeyboardAndSubmitsOnTheSecondReturn)
{
    QWidget window;
    auto *field = new NameAutocomplete(&window, true);
    field->setNames({"Anna", "Marianna"});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->lineEdit()->setFocus();
    QSignalSpy submitted(field, &NameAutocomplete::submitted);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("anna"));
    ASSERT_TRUE(field->list());
    EXPECT_EQ(field->list()->count(), 2);
    // Two rows make 72, and the frame adds its width at the top and at the bottom.
    EXPECT_EQ(field->list()->height(), 2 * 36 + 2 * field->list()->frameWidth());
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("Marianna"));
    // list() gives null while no list is open, so the pointer itself serves as the check.
    EXPECT_FALSE(field->list());
    EXPECT_EQ(submitted.count(), 0);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    field->chevron()->click();
    ASSERT_TRUE(field->list());
    // The text is now "Marianna", which matches one name; two rows prove that the chevron lists
    // them all.
    EXPECT_EQ(field->list()->count(), 2);
    // A name taken closes the list; a text the caller sets (the person's stored name) opens none.
    field->closeList();
    EXPECT_FALSE(field->list());
    field->setText(QStringLiteral("Anna"));
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(field->list());
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    ASSERT_TRUE(field->list());
    // Backspace leaves "Ann", which both names contain.
    EXPECT_EQ(field->list()->count(), 2);
    // New names refresh the shown list; with none shown they open none (the name just confirmed).
    field->setNames({"Anna", "Annette", "Marianna"});
    ASSERT_TRUE(field->list());
    EXPECT_EQ(field->list()->count(), 3);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("xx"));
    EXPECT_FALSE(field->list());
    // "Annxx" now matches a name, yet the closed list stays closed because the text was not
    // edited.
    field->setNames({"Anna", "Annxx"});
    EXPECT_FALSE(field->list());
}

} // namespace
