/*
 * Checks the gear button's menu over a real, shown window. The fixture puts a fresh button in its
 * own window for each test; tests hand it entries and an enabled flag through update, then open
 * the menu and read or trigger its rows, or call invoke with an index directly. openMenu returns
 * null when the button can't open, so tests check the pointer before using it.
 */
#include "mainwindow/GearMenu.h"

#include "support/WidgetTestApplication.h"

#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QStringList rowsOf(const QMenu *menu)
{
    QStringList rows;
    for (const QAction *item : menu->actions())
        rows << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return rows;
}

} // namespace

class GearMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first: Qt widgets can't be built before the application object exists.
        widgetTestApplication();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_gear = new GearMenu;
        layout->addWidget(m_gear, 0, Qt::AlignRight | Qt::AlignTop);
        m_window->resize(400, 300);
        m_window->show();
        // A fatal failure here makes gtest skip the test body, so no test runs against an
        // unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<QWidget> m_window;
    // Not owned: adding it to the layout makes it a child of m_window, which deletes it.
    GearMenu *m_gear = nullptr;
};

TEST_F(GearMenuTest, EveryEntryBecomesARowAndSeparatorsAreKeptAsGiven)
{
    // Separators lead, double up and trail, so dropping or merging one would change the six rows;
    // row 4 is the entry with a null action.
    m_gear->update({GearMenuEntry::separator(), GearMenuEntry::command("Первая", [] {}),
                    GearMenuEntry::separator(), GearMenuEntry::separator(),
                    GearMenuEntry::command("Без действия", nullptr), GearMenuEntry::separator()},
                   true);
    QMenu *menu = m_gear->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rowsOf(menu), (QStringList{"-", "Первая", "-", "-", "Без действия", "-"}));
    EXPECT_EQ(menu->font().pixelSize(), GearMenu::menuFontSize);
    // An entry without an action is listed and does nothing when chosen.
    menu->actions().at(4)->trigger();
    menu->close();
}

TEST_F(GearMenuTest, ItemsRunTheActionOfTheListTheMenuWasBuiltFrom)
{
    QStringList ran;
    m_gear->update(
        {GearMenuEntry::command("A", [&] { ran << "A"; }), GearMenuEntry::command("B", [&] { ran << "B"; })},
        true);
    QMenu *menu = m_gear->openMenu();
    ASSERT_NE(menu, nullptr);
    // The owner's list changes while the menu is open; the open menu keeps its own rows.
    m_gear->update({GearMenuEntry::command("C", [&] { ran << "C"; })}, true);
    // Row 1 is B in the open menu, while the new list has only index 0.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(ran, QStringList{"B"});
    menu->close();
    QCoreApplication::processEvents();

    QMenu *next = m_gear->openMenu();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(rowsOf(next), QStringList{"C"});
    next->close();
}

TEST_F(GearMenuTest, InvokeIgnoresTagsOutsideTheList)
{
    int runs = 0;
    m_gear->update({GearMenuEntry::command("A", [&] { ++runs; })}, true);
    // With one entry only tag 0 is valid; -1 and 1 sit just outside either end.
    m_gear->invoke(-1);
    m_gear->invoke(1);
    EXPECT_EQ(runs, 0);
    m_gear->invoke(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(GearMenuTest, DisabledOrHiddenButtonOpensNothing)
{
    m_gear->update({GearMenuEntry::command("A", [] {})}, false);
    EXPECT_FALSE(m_gear->isEnabled());
    EXPECT_EQ(m_gear->openMenu(), nullptr);
    QTest::mouseClick(m_gear, Qt::LeftButton);
    EXPECT_EQ(m_gear->findChild<QMenu *>(), nullptr);

    // Enabled again, so the hidden window is the only reason left for null.
    m_gear->update({GearMenuEntry::command("A", [] {})}, true);
    m_window->hide();
    EXPECT_EQ(m_gear->openMenu(), nullptr);
}

TEST_F(GearMenuTest, MenuOpensBelowTheButtonWithAlignedRightEdges)
{
    // Right edge 0 + 30 less width 200 gives x = -170; bottom 28 plus the gap of 4 gives y = 32.
    EXPECT_EQ(GearMenu::popupLocation(QRect(0, 0, 30, 28), 200), QPoint(30 - 200, 28 + 4));
    EXPECT_EQ(GearMenu::popupLocation(QRect(5, 7, 30, 28), 120), QPoint(35 - 120, 35 + 4));

    m_gear->update({GearMenuEntry::command("Открыть папку каталога", [] {})}, true);
    QMenu *menu = m_gear->openMenu();
    ASSERT_NE(menu, nullptr);
    const QPoint buttonBottomRight = m_gear->mapToGlobal(QPoint(m_gear->width(), m_gear->height()));
    EXPECT_EQ(menu->pos().y(), buttonBottomRight.y() + 4);
    EXPECT_EQ(menu->pos().x() + menu->width(), buttonBottomRight.x());
    menu->close();
}
