/*
 * Checks how a button title is broken into lines, first through the static wrap() and then on a
 * real button, alone and in a layout. Widths are measured with the current font, so the
 * expectations do not depend on which font is installed.
 */
#include "details/WrappingPushButton.h"

#include "support/WidgetTestApplication.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(WrappingPushButton, WrapBreaksAtSpacesIntoLinesThatFit)
{
    // Fonts and their metrics need the application object.
    widgetTestApplication();
    const QFontMetrics metrics(QApplication::font());
    const auto wide = [&](const char *text) { return metrics.horizontalAdvance(QString::fromUtf8(text)); };
    struct Case
    {
        const char *text;
        int width;
        QStringList lines;
    };
    // A line takes as many words as fit: one pixel less than the full title moves only its last
    // word down. Doubled blanks become one, and an empty title still gives one empty line.
    const Case cases[] = {
        {"", 100, {QString()}},
        {"Открыть", 1, {QStringLiteral("Открыть")}}, // a word wider than the room keeps a line of its own
        {"Перечитать из файла", wide("Перечитать из файла"), {QStringLiteral("Перечитать из файла")}},
        {"Перечитать из файла",
         wide("Перечитать из файла") - 1,
         {QStringLiteral("Перечитать из"), QStringLiteral("файла")}},
        {"Перечитать из файла",
         wide("Перечитать"),
         {QStringLiteral("Перечитать"), QStringLiteral("из файла")}},
        {"Перечитать  из файла",
         wide("Перечитать из"),
         {QStringLiteral("Перечитать из"), QStringLiteral("файла")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrappingPushButton::wrap(QString::fromUtf8(c.text), metrics, c.width), c.lines);
    }
}

// From its narrowest to wider than its title the button shows every word, in lines that fit inside
// its frame, and grows taller exactly as it needs more lines.
TEST(WrappingPushButton, TheTitleIsWholeAtEveryWidthAndTheHeightFollowsItsLines)
{
    widgetTestApplication();
    WrappingPushButton button(QStringLiteral("Не распознавать неопознанные лица"));
    const QFontMetrics metrics = button.fontMetrics();
    // What the button adds around its text: a one-line hint of 300 with a text of 276 leaves 24.
    const int frame = button.sizeHint().width() - metrics.horizontalAdvance(button.text());
    const int narrowest = button.minimumSizeHint().width();
    const int oneLine = button.sizeHint().width();
    EXPECT_GE(button.linesAt(narrowest).size(), 3) << "the widest word alone takes the narrowest width";
    EXPECT_EQ(button.linesAt(oneLine).size(), 1);
    // Both starting values are one above the real ones, so the first pass compares true with true.
    qsizetype previousLines = button.linesAt(narrowest).size() + 1;
    int previousHeight = button.heightForWidth(narrowest) + 1;
    for (int width = narrowest; width <= oneLine + 40; width += 3) {
        SCOPED_TRACE(width);
        const QStringList lines = button.linesAt(width);
        EXPECT_EQ(lines.join(u' '), button.text());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width - frame) << line.toStdString();
        const int height = button.heightForWidth(width);
        // Compares two yes-or-no answers: the height may drop only when a line goes, and must drop
        // then.
        EXPECT_EQ(height < previousHeight, lines.size() < previousLines);
        previousLines = lines.size();
        previousHeight = height;
    }

    // In a narrow column the layout gives it the height its lines take.
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *held = new WrappingPushButton(button.text(), &column);
    layout->addWidget(held);
    // The stretch takes the spare height, which would otherwise go to the button.
    layout->addStretch(1);
    column.resize(narrowest, 400);
    column.show();
    // Applies the layout now, without waiting for the event loop.
    layout->activate();
    ASSERT_EQ(held->width(), narrowest);
    EXPECT_EQ(held->shownLines(), button.linesAt(narrowest));
    EXPECT_EQ(held->height(), held->heightForWidth(held->width()));
}
