#include "app/KestrelaMenuBar.h"

#include "support/EventLoopWait.h"
#include "support/WidgetTestApplication.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window whose text field holds the focus, with the application's menu bar built into it.
struct MenuBarWindow
{
    MenuBarWindow()
    {
        field = new QLineEdit(&window);
        window.setCentralWidget(field);
        menus.install(window.menuBar());
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        field->setFocus();
    }

    QMenu *openFileMenu()
    {
        QMenuBar *bar = window.menuBar();
        for (QAction *action : bar->actions()) {
            if (action->isVisible() && action->menu() && action->text() == QStringLiteral("Файл")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
                return action->menu();
            }
        }
        return nullptr;
    }

    QMainWindow window;
    QLineEdit *field = nullptr;
    KestrelaMenuBar menus;
};

} // namespace

// Qt leaves its menu bar in keyboard navigation after Escape closes a menu, so the next Return would
// open "Файл" again; the focus has to go back where it was instead.
TEST(KestrelaMenuBarTest, EscapeInAnOpenMenuGivesTheFocusBackToWhereItWas)
{
    widgetTestApplication();
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        GTEST_SKIP() << "the offscreen platform keeps no window focus; ctest runs this under Xvfb";
    MenuBarWindow fixture;
    ASSERT_TRUE(waitUntil([&] { return fixture.field->hasFocus(); }));

    QMenu *menu = fixture.openFileMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));

    EXPECT_TRUE(waitUntil([&] { return fixture.field->hasFocus(); }));
    EXPECT_FALSE(fixture.window.menuBar()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible()) << "Return reopened the menu";
}
