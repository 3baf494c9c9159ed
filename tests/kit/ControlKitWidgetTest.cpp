/*
 * Exercises the small controls with real widgets: the button style, the height fitting of sheets,
 * the segmented choice and the plain tooltip. The tests paint into images, run the event loop or
 * send clicks and keys, then read back sizes, pixels or text. Button state lives on the button and
 * is reached through the static functions of ClassicButtonStyle, which the segmented choice also
 * uses to mark its chosen segment. Tooltip texts are judged by what Qt makes of the returned
 * markup, not by the markup itself.
 */
#include "kit/ClassicButtonStyle.h"
#include "kit/PlainToolTip.h"
#include "kit/SegmentedChoice.h"
#include "kit/SheetHeightFit.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Makes sure the application exists before a test builds a widget. The tooltip tests do without
// the fixture and make the same call themselves.
class ControlKitTest : public testing::Test
{
protected:
    void SetUp() override { widgetTestApplication(); }
};

TEST_F(ControlKitTest, ButtonStyleSizesButtonsAndKeepsTheirFlags)
{
    ClassicButtonStyle style;
    QPushButton button(QStringLiteral("Сбросить год"));
    button.setStyle(&style);
    EXPECT_GE(button.sizeHint().height(), 32);
    // The 28 is 14 pixels of padding on each side, the same 14 that the arrow test below leaves
    // outside its strip.
    EXPECT_GE(button.sizeHint().width(), button.fontMetrics().horizontalAdvance(button.text()) + 28);
    ClassicButtonStyle::setSelected(&button, true);
    ClassicButtonStyle::setDestructive(&button, true);
    EXPECT_TRUE(ClassicButtonStyle::isSelected(&button));
    EXPECT_TRUE(ClassicButtonStyle::isDestructive(&button));
    // Painting every state must work with the style installed.
    button.resize(button.sizeHint());
    // Grabbing runs the style's paint code at once, without showing the button on screen.
    for (bool enabled : {true, false}) {
        button.setEnabled(enabled);
        EXPECT_FALSE(button.grab().isNull());
    }
    // QWidget::setStyle does not take ownership, so the button lets go of the local style before
    // that style is destroyed.
    button.setStyle(nullptr);
}

// A push button with a menu shows its arrow in the strip beside the label, in either direction.
TEST_F(ControlKitTest, ButtonStyleDrawsTheMenuArrowOfAButtonWithAMenu)
{
    ClassicButtonStyle style;
    QMenu menu;
    menu.addAction(QStringLiteral("Анна"));
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // No text, so the arrow is all that may differ between the two.
        QPushButton plain;
        QPushButton withMenu;
        for (QPushButton *button : {&plain, &withMenu}) {
            button->setStyle(&style);
            button->setLayoutDirection(direction);
        }
        withMenu.setMenu(&menu);
        // Both buttons get the same size, so their images can be compared pixel by pixel.
        const QSize size(120, 32);
        plain.resize(size);
        withMenu.resize(size);
        const QImage without = plain.grab().toImage();
        const QImage with = withMenu.grab().toImage();
        // The arrow's strip: the menu indicator's width inside the padding on the trailing side.
        const int indicator = style.pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &withMenu);
        // With a width of 120 the strip ends before x = 106, leaving the padding on the right
        // untouched.
        const int stripEnd = size.width() - 14;
        int differing = 0;
        for (int x = stripEnd - indicator; x < stripEnd; ++x) {
            // For right to left the column is mirrored: x = 105 becomes 120 - 1 - 105 = 14, just
            // inside the left padding.
            const int column = direction == Qt::LeftToRight ? x : size.width() - 1 - x;
            for (int y = 0; y < size.height(); ++y)
                differing += with.pixel(column, y) != without.pixel(column, y);
        }
        // More than four differing pixels are asked for, so a stray pixel does not pass as an
        // arrow.
        EXPECT_GT(differing, 4) << "no arrow drawn, direction " << int(direction);
        plain.setStyle(nullptr);
        withMenu.setStyle(nullptr);
    }
}

TEST_F(ControlKitTest, ASheetGrowsWhenAWrappedTextGrowsAfterItWasShown)
{
    QDialog sheet;
    auto *layout = new QVBoxLayout(&sheet);
    auto *list = new QWidget;
    // A fixed height cannot give way, so a sheet that stays too low would push the text over this
    // widget.
    list->setFixedHeight(250);
    layout->addWidget(list);
    auto *text = new QLabel(QStringLiteral("Одна строка."));
    text->setWordWrap(true);
    layout->addWidget(text);
    sheet.setMinimumWidth(400);
    SheetHeightFit::install(sheet);
    sheet.show();
    QCoreApplication::processEvents();

    // Twelve copies at a width near 400 need many lines, far more than the one line the sheet was
    // first fitted to.
    text->setText(QStringLiteral("Длинный текст, который займёт несколько строк. ").repeated(12));
    // The new text only posts a layout request. The first round delivers it, and the second
    // handles events that the resize posts in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The height is compared with what the layout needs at the current width, since wrapped text
    // gets taller as it gets narrower.
    EXPECT_GE(sheet.height(), layout->totalHeightForWidth(sheet.width()));
    // Nothing is squeezed over the fixed-height list.
    EXPECT_EQ(list->height(), 250);
    EXPECT_GE(text->y(), list->y() + list->height());
}

TEST_F(ControlKitTest, SegmentedChoiceShowsTheChosenSegmentSelected)
{
    QDialog sheet;
    auto *column = new QVBoxLayout(&sheet);
    SegmentedChoice *choice = SegmentedChoice::mapStyle(&sheet);
    auto *field = new QLineEdit(&sheet);
    column->addWidget(choice);
    column->addWidget(field);
    QStringList chosen;
    QObject::connect(choice, &SegmentedChoice::chosen, [&](const QString &value) { chosen.append(value); });
    // Collects the labels of all segments marked as selected. Comparing with a list of one also
    // proves that the previous segment lost its mark.
    const auto selected = [&] {
        QStringList names;
        for (const QAbstractButton *button : choice->findChildren<QAbstractButton *>())
            if (ClassicButtonStyle::isSelected(button))
                names.append(button->text());
        return names;
    };

    choice->setValue(QStringLiteral("map"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Карта")});
    // A click takes the user's path, so it both moves the mark and emits chosen; setValue moves
    // the mark only.
    choice->findChild<QAbstractButton *>(QStringLiteral("Спутник"))->click();
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Спутник")});
    EXPECT_EQ(chosen, QStringList{QStringLiteral("satellite")});
    choice->setValue(QStringLiteral("map"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Карта")});
    EXPECT_EQ(chosen.size(), 1) << "a value shown is not reported";

    // Enter in the sheet's field presses no segment.
    sheet.show();
    field->setFocus();
    // In a dialog, Return in a field triggers the default button, and push buttons there can
    // become default by themselves. A segment caught that way would add a second entry to chosen.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chosen.size(), 1);
}

namespace {

// What a tooltip shows, without the zero-width spaces where its lines may break.
QString shownText(const QTextDocument &document)
{
    return document.toPlainText().remove(QChar(0x200B));
}

} // namespace

TEST(PlainToolTip, OutsideTextsShowAsTheyAre)
{
    widgetTestApplication();
    const QString texts[] = {
        QStringLiteral("<b>Отпуск</b> & море"),
        QStringLiteral("/фото/<img src=x>.jpg"),
        QStringLiteral("Tom &amp; Jerry"),
        QStringLiteral("  два  пробела  "),
        QStringLiteral("первая строка\nвторая"),
        QStringLiteral("обычный текст"),
        QStringLiteral("/home/семья/archive-of-the-family/summer-holidays-by-the-sea/Отпуск 2019"),
        QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
                       "\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"),
    };
    for (const QString &text : texts) {
        // What the tooltip shows: Qt renders any tooltip that looks like markup as rich text.
        const QString tip = plainToolTip(text);
        // Text that Qt does not take for markup would be shown literally, with its tags and
        // entities visible to the user.
        ASSERT_TRUE(Qt::mightBeRichText(tip)) << text.toStdString();
        QTextDocument shown;
        // Parsing the markup and reading it back as plain text is a round trip: angle brackets, a
        // literal "&amp;", double spaces and line breaks must all survive it.
        shown.setHtml(tip);
        EXPECT_EQ(shownText(shown), text) << text.toStdString();
    }
    EXPECT_EQ(plainToolTip(QString()), QString()) << "no text, no tooltip";
}

// A check's result names several files: its tooltip, the only place where it is read whole, wraps at a
// reading width instead of running past the screen as one line, and so does a long name without a
// space. What Qt's own tooltip shows is measured.
TEST(PlainToolTip, ALongTextWrapsAtAReadingWidthWithinTheScreen)
{
    widgetTestApplication();
    QString folders;
    // Six parts of 14 characters make 84, and the file name brings it to 95 without a single
    // space, longer than the reading width allowed below.
    for (int i = 0; i < 6; ++i)
        folders += QStringLiteral("/архив-семьи-%1").arg(i);
    const QString texts[] = {
        QStringLiteral(
            "Проверка файлов завершена. Изменённых: 2. Новых: 14. Не удалось прочитать: 7 файлов — "
            "«/home/anna/Фото/2019/Отпуск на море/IMG_0412.JPG», "
            "«/home/anna/Фото/2019/Отпуск на море/IMG_0413.JPG», "
            "«/media/anna/Карта памяти/DCIM/100CANON/повреждённый снимок.jpg» и ещё 4."),
        folders + QStringLiteral("/снимок.jpg"),
        QString(300, u'ж'),
    };
    QWidget anchor;
    anchor.resize(200, 100);
    anchor.show();
    const QRect screen = anchor.screen()->availableGeometry();
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), plainToolTip(text), &anchor);
        QLabel *tip = nullptr;
        // Qt shows the tooltip in a top-level label of its own, which can be found only by the
        // object name Qt gives it.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("qtooltip_label") && window->isVisible())
                tip = qobject_cast<QLabel *>(window);
        ASSERT_NE(tip, nullptr);
        const QFontMetrics metrics(tip->font());
        // The limit is 80 widths of the letter x in the tooltip's own font, plus 40 pixels for the
        // margins around the text.
        EXPECT_LE(tip->width(), 80 * metrics.horizontalAdvance(u'x') + 40);
        EXPECT_LE(tip->width(), screen.width());
        EXPECT_TRUE(screen.contains(tip->geometry())) << tip->geometry().x() << " " << tip->width();
        EXPECT_GT(tip->height(), 2 * metrics.height()) << "on one line";
        QToolTip::hideText();
    }
}
