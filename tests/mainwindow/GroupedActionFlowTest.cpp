#include "mainwindow/GroupedActionFlow.h"

#include "mainwindow/HeadingFilter.h"
#include "support/WidgetTestApplication.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Over real widgets: the collapsed controls are hidden and listed in order, the overflow control (which
// its owner places) shows only while any are, and a control its owner hides while it is collapsed is
// no longer listed.
TEST(GroupedActionFlowLayout, CollapsedControlsAreHiddenAndListedInOrder)
{
    QWidget host;
    auto *flow = new GroupedActionFlow(&host);
    QList<QPushButton *> buttons;
    for (const char *text : {"Первая", "Вторая", "Третья кнопка", "Четвёртая кнопка"}) {
        buttons.append(new QPushButton(QString::fromUtf8(text), &host));
        flow->addWidget(buttons.last(), false);
    }
    auto *more = new QPushButton(QStringLiteral("Ещё"), &host);
    flow->setOverflowControl(more);
    const int width =
        buttons[0]->sizeHint().width() + ActionFlowLines::itemSpacing + buttons[1]->sizeHint().width() + 2;
    host.resize(width, 300);
    host.show();
    flow->setGeometry(QRect(0, 0, width, 300));
    EXPECT_TRUE(flow->collapsed().isEmpty());
    EXPECT_FALSE(more->isVisible());

    const int oneLine = buttons[0]->sizeHint().height();
    flow->setHeightLimit([oneLine](int) { return oneLine; });
    flow->setGeometry(QRect(0, 0, width, 300));
    QList<QWidget *> collapsed;
    for (const GroupedActionFlow::Collapsed &control : flow->collapsed())
        collapsed.append(control.widget);
    EXPECT_EQ(collapsed, (QList<QWidget *>{buttons[2], buttons[3]}));
    EXPECT_TRUE(more->isVisible());
    EXPECT_FALSE(buttons[2]->isVisible());
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_EQ(flow->heightForWidth(width), buttons[0]->sizeHint().height());

    flow->setShown(buttons[2], false);
    flow->setGeometry(QRect(0, 0, width, 300));
    ASSERT_EQ(flow->collapsed().size(), 1);
    EXPECT_EQ(flow->collapsed().first().widget, buttons[3]);

    flow->setHeightLimit({});
    flow->setGeometry(QRect(0, 0, width, 300));
    EXPECT_TRUE(flow->collapsed().isEmpty());
    EXPECT_TRUE(buttons[3]->isVisible());
    EXPECT_FALSE(buttons[2]->isVisible()) << "its owner hid it";
    EXPECT_FALSE(more->isVisible());
}

// The layout over real widgets: a hidden reserved control keeps the lines where they are when it is
// shown, and the height asked for a width is the height the rows get.
TEST(GroupedActionFlowLayout, ShowingAReservedControlMovesNothing)
{
    QWidget host;
    auto *flow = new GroupedActionFlow(&host);
    auto *name = new QLabel(QStringLiteral("Отмечено: 0"), &host);
    auto *all = new QPushButton(QStringLiteral("Выделить все"), &host);
    auto *clear = new QPushButton(QStringLiteral("Снять выделение"), &host);
    flow->addWidget(name, true, true);
    flow->addWidget(all, false);
    flow->addWidget(clear, false);
    clear->hide();
    flow->setReserved(clear, true);
    const int wide = name->sizeHint().width() + all->sizeHint().width() + clear->sizeHint().width() + 40;
    host.resize(wide, 200);
    host.show();
    const int before = flow->heightForWidth(wide);
    const QRect allFrame = all->geometry();
    clear->show();
    flow->activate();
    EXPECT_EQ(flow->heightForWidth(wide), before);
    EXPECT_EQ(all->geometry(), allFrame);
    EXPECT_EQ(clear->geometry().top(), all->geometry().top());

    // Too narrow to keep the room: hidden, it costs nothing; shown, it takes a line.
    const int narrow = name->sizeHint().width() + ActionFlowLines::itemSpacing + all->sizeHint().width() + 4;
    clear->hide();
    const int narrowHidden = flow->heightForWidth(narrow);
    clear->show();
    EXPECT_GT(flow->heightForWidth(narrow), narrowHidden);
    EXPECT_GE(narrow, flow->minimumSize().width());
}

// Showing a control lays out the widgets that hold the flow at once, while Qt is still showing it. A
// control its owner shows where the limit leaves it no room waits in the menu, hidden, as every other
// collapsed control; and so does a height limit that follows the width the flow is placed at.
TEST(GroupedActionFlowLayout, AControlShownWhereThereIsNoRoomWaitsInTheMenu)
{
    widgetTestApplication();
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *flow = new GroupedActionFlow;
    column->addLayout(flow);
    QList<QPushButton *> buttons;
    for (const char *text : {"Первая", "Вторая", "Третья кнопка"}) {
        buttons.append(new QPushButton(QString::fromUtf8(text), &host));
        flow->addWidget(buttons.last(), false);
    }
    auto *more = new QPushButton(QStringLiteral("Ещё"), &host);
    flow->setOverflowControl(more);
    flow->setShown(buttons[2], false);
    const int oneLine = buttons[0]->sizeHint().height();
    // Room for the first two on one line, under a limit that follows the width.
    const int width =
        buttons[0]->sizeHint().width() + ActionFlowLines::itemSpacing + buttons[1]->sizeHint().width() + 2;
    flow->setHeightLimit([oneLine](int) { return oneLine; });
    const QMargins margins = column->contentsMargins();
    host.resize(width + margins.left() + margins.right(), 200);
    host.show();
    QApplication::processEvents();
    ASSERT_TRUE(buttons[1]->isVisible());
    ASSERT_FALSE(more->isVisible());

    flow->setShown(buttons[2], true);
    const auto collapsed = [&] {
        QList<QWidget *> widgets;
        for (const GroupedActionFlow::Collapsed &control : flow->collapsed())
            widgets.append(control.widget);
        return widgets;
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "at once" : "once laid out");
        EXPECT_EQ(collapsed(), QList<QWidget *>{buttons[2]});
        EXPECT_FALSE(buttons[2]->isVisible()) << "shown although it waits in the menu";
        EXPECT_TRUE(more->isVisible());
        EXPECT_TRUE(buttons[1]->isVisible());
        QApplication::processEvents();
    }
}

// A filter's name longer than the line is wide wraps within the line and stays in sight, however low
// the limit; the controls after it are what collapses. Where the line has room it takes one line.
TEST(GroupedActionFlowLayout, AWrappingNameTakesTheLineAndStaysInSight)
{
    widgetTestApplication();
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *flow = new GroupedActionFlow;
    column->addLayout(flow);
    auto *first = new QPushButton(QStringLiteral("Сортировка"), &host);
    flow->addWidget(first, false);
    auto *filter = new HeadingFilter(QStringLiteral("Сбросить фильтр места"), true, &host);
    filter->setText(QStringLiteral("Казань, Республика Татарстан, Россия (по координатам снимков, "
                                   "сделанных в августе)"));
    flow->addWidget(filter, true);
    flow->setStaysInSight(filter);
    auto *after = new QPushButton(QStringLiteral("Дубли…"), &host);
    flow->addWidget(after, true);
    const int width = filter->minimumSizeHint().width() + 60;
    ASSERT_LT(width, filter->sizeHint().width());
    const int oneLine = first->sizeHint().height();
    flow->setHeightLimit([oneLine](int) { return oneLine; });
    host.resize(width, 400);
    host.show();
    QApplication::processEvents();

    EXPECT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->width(), width);
    EXPECT_GE(filter->height(), filter->heightForWidth(width));
    EXPECT_GT(filter->height(), oneLine) << "the name on one line, cut";
    EXPECT_FALSE(after->isVisible());
    ASSERT_EQ(flow->collapsed().size(), 1);
    EXPECT_EQ(flow->collapsed().first().widget, after);
    EXPECT_LE(flow->minimumSize().width(), width);

    // Where the line has room, the name stands on one line beside its button.
    host.resize(filter->sizeHint().width() + first->sizeHint().width() + 100, 400);
    QApplication::processEvents();
    EXPECT_EQ(filter->height(), filter->resetButton()->height()) << "wrapped where the line has room";
}

} // namespace
