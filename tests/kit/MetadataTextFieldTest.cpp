/*
 * Checks a field made of a mode menu, a text editor and a label for the current value. The chosen
 * mode decides whether the editor is visible, while the text is kept apart from the mode. Changes
 * made by the user are reported through signals, and values set by the owner are not.
 */
#include "kit/MetadataTextField.h"

#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

class MetadataTextFieldTest : public testing::Test
{
protected:
    void SetUp() override { widgetTestApplication(); }
};

TEST_F(MetadataTextFieldTest, EditorOnlyInAddModeAndTypedTextSurvivesAModeSwitch)
{
    MetadataTextField field(QStringLiteral("Ключевые слова"),
                            QStringLiteral("Каждое слово или фраза с новой строки"));
    // isVisible() is false for a child of a hidden window, so the field is shown before visibility
    // is checked.
    field.show();
    QSignalSpy modes(&field, &MetadataTextField::modeEdited);
    QSignalSpy texts(&field, &MetadataTextField::textEdited);

    QComboBox *menu = field.modeMenu();
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(0), QStringLiteral("Не менять"));
    EXPECT_EQ(menu->itemText(2), QStringLiteral("Очистить"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Ключевые слова"));
    EXPECT_EQ(field.editor()->accessibleName(), QStringLiteral("Ключевые слова"));
    EXPECT_FALSE(field.editor()->isVisible());

    menu->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it.
    // The single modeEdited below shows that the index change alone reports nothing.
    Q_EMIT menu->activated(1);
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes.first().first().value<MetadataTextMode>(), MetadataTextMode::add);
    EXPECT_TRUE(field.editor()->isVisible());

    field.editor()->setFocus();
    typeText(field.editor(), QStringLiteral("море"));
    ASSERT_FALSE(texts.isEmpty());
    // Typing may report several times, so only the last report has to hold the whole word.
    EXPECT_EQ(texts.last().first().toString(), QStringLiteral("море"));

    // The menu's own index is still 1 here; the index carried by the signal hides the editor.
    Q_EMIT menu->activated(0);
    EXPECT_FALSE(field.editor()->isVisible());
    Q_EMIT menu->activated(1);
    EXPECT_TRUE(field.editor()->isVisible());
    EXPECT_EQ(field.text(), QStringLiteral("море"));
}

TEST_F(MetadataTextFieldTest, CurrentValueIsPlainTextAndHiddenWhenEmpty)
{
    MetadataTextField field(QStringLiteral("Описание"), QString());
    field.show();
    field.setCurrent(QStringLiteral("<b>жирный</b>"));
    EXPECT_TRUE(field.currentLabel()->isVisible());
    EXPECT_EQ(field.currentLabel()->textFormat(), Qt::PlainText);
    field.setCurrent(QString());
    EXPECT_FALSE(field.currentLabel()->isVisible());

    // Values the owner sets are shown without being reported back as edits.
    QSignalSpy texts(&field, &MetadataTextField::textEdited);
    field.setMode(MetadataTextMode::add);
    field.setText(QStringLiteral("Вечер"));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(field.modeMenu()->currentIndex(), 1);
}
