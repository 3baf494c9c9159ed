/*
 * Checks how a click on the name or date sort button becomes a new order and new button titles,
 * first by calling the rules directly over a table, then by clicking two separate pairs of
 * buttons.
 */
#include "kit/ClassicButtonStyle.h"
#include "mainwindow/PhotoSortButtons.h"
#include "support/WidgetTestApplication.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(PhotoSortRulesTest, SecondClickReversesOtherButtonSwitchesKeepingTheDirection)
{
    const struct
    {
        // The first value picks sorting by date, the second the up arrow: a date click on {true,
        // true} gives {true, false} and ↓.
        PhotoSort before;
        bool date;
        PhotoSort after;
        QString nameTitle;
        QString dateTitle;
    } cases[] = {
        {{false, true}, true, {true, true}, "Имя файла", "Дата съёмки  ↑"},
        {{true, true}, true, {true, false}, "Имя файла", "Дата съёмки  ↓"},
        {{true, false}, false, {false, false}, "Имя файла  ↓", "Дата съёмки"},
        {{false, false}, false, {false, true}, "Имя файла  ↑", "Дата съёмки"},
    };
    for (const auto &c : cases) {
        const PhotoSort after = PhotoSortRules::choose(c.before, c.date);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(PhotoSortRules::title("Имя файла", false, after), c.nameTitle);
        EXPECT_EQ(PhotoSortRules::title("Дата съёмки", true, after), c.dateTitle);
    }
}

TEST(PhotoSortButtonsTest, ClicksReportTheNewOrderAndTwoPairsStayApart)
{
    // Qt widgets can't be constructed before the application object exists.
    widgetTestApplication();
    PhotoSortButtons grid;
    PhotoSortButtons person;
    // Differs from the {true, false} the grid pair ends on, so state shared between the pairs
    // would show in the last two checks.
    person.setSort({true, true});
    PhotoSort gridSort;
    QList<PhotoSort> reported;
    QObject::connect(&grid, &PhotoSortButtons::sortChosen, [&](PhotoSort sort) {
        reported.append(sort);
        gridSort = sort;
        // Runs inside click(), so the second click starts from {true, true} and reverses it.
        grid.setSort(sort);
    });

    grid.dateButton()->click();
    grid.dateButton()->click();
    EXPECT_EQ(reported, (QList<PhotoSort>{{true, true}, {true, false}}));
    EXPECT_EQ(grid.dateButton()->text(), "Дата съёмки  ↓");
    EXPECT_EQ(grid.nameButton()->text(), "Имя файла");
    EXPECT_TRUE(ClassicButtonStyle::isSelected(grid.dateButton()));
    EXPECT_FALSE(ClassicButtonStyle::isSelected(grid.nameButton()));
    EXPECT_EQ(grid.nameButton()->toolTip(), "По имени файла. Повторное нажатие меняет направление.");
    EXPECT_EQ(person.sort(), (PhotoSort{true, true}));
    EXPECT_EQ(person.dateButton()->text(), "Дата съёмки  ↑");
}

} // namespace
