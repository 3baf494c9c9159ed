#include "kit/WindowPlacement.h"

#include "kit/SheetWindow.h"
#include "support/WidgetTestApplication.h"

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Align = WindowPlacement::Align;

TEST(WindowPlacementTest, APopupHangsBelowItsAnchorAndStaysInTheWorkArea)
{
    // A work area under a 30-point top panel, on a second screen to the right of the first.
    const QRect screen(1280, 30, 1280, 870);
    const QSize popup(300, 200);
    struct Case
    {
        const char *what;
        QRect anchor;
        Align align;
        int gap;
        QPoint at;
    };
    const Case cases[] = {
        {"room all round: under the anchor, right edges in line",
         {1900, 300, 20, 20},
         Align::trailing,
         0,
         {1620, 320}},
        {"room all round: centred under it, past the gap",
         {1900, 300, 20, 20},
         Align::centre,
         4,
         {1760, 324}},
        {"at the right edge: pulled in", {2530, 300, 20, 20}, Align::centre, 4, {2260, 324}},
        {"at the left edge: pushed in", {1285, 300, 20, 20}, Align::trailing, 0, {1280, 320}},
        {"too little room below: above the anchor", {1900, 750, 20, 20}, Align::trailing, 4, {1620, 546}},
        {"at the bottom-right corner: above and pulled in",
         {2540, 880, 20, 20},
         Align::trailing,
         0,
         {2260, 680}},
        {"anchor under the top panel: never over it", {1900, 0, 20, 20}, Align::trailing, 0, {1620, 30}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::popup(c.anchor, popup, screen, c.align, c.gap), c.at) << c.what;

    // Taller than the room above and below a box in the middle: as low as the work area allows.
    EXPECT_EQ(WindowPlacement::popup({1900, 400, 20, 20}, QSize(300, 600), screen, Align::trailing),
              QPoint(1620, 300));
    // Larger than the work area: its top-left corner stays on it.
    EXPECT_EQ(WindowPlacement::popup({1900, 400, 20, 20}, QSize(1500, 1000), screen, Align::centre),
              QPoint(1280, 30));
}

TEST(WindowPlacementTest, ASheetOpensOverItsWindowBelowItsTitleBarAndWhollyOnTheWorkArea)
{
    // A work area under a 30-point top panel.
    const QRect workArea(0, 30, 1280, 870);
    struct Case
    {
        const char *what;
        QRect parentContent;
        QSize frame;
        QRect placed;
    };
    const Case cases[] = {
        {"a small sheet: centred over the parent", {100, 100, 800, 600}, {400, 300}, {300, 250, 400, 300}},
        {"nearly as tall as the parent: centred over its content",
         {40, 58, 1200, 842},
         {1040, 816},
         {120, 71, 1040, 816}},
        {"taller than the parent: hangs from under its title bar",
         {100, 300, 800, 400},
         {400, 500},
         {300, 300, 400, 500}},
        {"a parent near the bottom: pulled up onto the work area",
         {100, 700, 800, 600},
         {400, 300},
         {300, 600, 400, 300}},
        {"a parent off the right edge: pulled in", {1000, 100, 800, 600}, {400, 300}, {880, 250, 400, 300}},
        {"taller than the work area: as tall as the work area, on it",
         {40, 58, 1200, 842},
         {1040, 1000},
         {120, 30, 1040, 870}},
        {"wider than the work area: as wide as the work area, on it",
         {0, 30, 1280, 870},
         {1500, 400},
         {0, 265, 1280, 400}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::sheet(c.parentContent, c.frame, workArea), c.placed) << c.what;
}

// The main and settings windows open in the middle of the work area, never with their title bar off it.
TEST(WindowPlacementTest, AWindowOfItsOwnOpensInTheMiddleOfTheWorkArea)
{
    const QRect workArea(0, 30, 1280, 870);
    const struct
    {
        const char *what;
        QSize size;
        QPoint at;
    } cases[] = {
        {"smaller than the work area", {1180, 700}, {50, 115}},
        {"an odd size: as much on either side of the middle", {401, 301}, {439, 314}},
        {"larger than the work area: its top-left corner on it", {1500, 1000}, {0, 30}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::centred(c.size, workArea), c.at) << c.what;
}

// The main window on the screen it opens on: its whole frame on the work area, never larger than it
// and never below the window's minimum; a screen lower than the minimum keeps the frame's top, the
// title bar and the menus, in sight.
TEST(WindowPlacementTest, AMainWindowsFrameIsFittedToTheScreenItOpensOn)
{
    const QSize minimum(1046, 764);
    const struct
    {
        const char *what;
        QRect workArea;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"a first window centred on a large screen stays",
         {0, 0, 1920, 1080},
         {359, 120, 1202, 845},
         {359, 120, 1202, 845}},
        {"a first window on a laptop's screen", {0, 0, 1366, 768}, {82, -38, 1202, 845}, {82, 0, 1202, 768}},
        {"under a top panel lower than the minimum, the title bar kept",
         {0, 27, 1366, 741},
         {82, -38, 1202, 845},
         {82, 27, 1202, 764}},
        {"below a top panel", {0, 24, 1366, 1000}, {82, -38, 1202, 845}, {82, 24, 1202, 845}},
        {"a frame saved on a larger monitor", {0, 0, 1366, 768}, {300, 200, 1900, 1150}, {0, 0, 1366, 768}},
        {"a frame saved off to the right of this screen",
         {0, 0, 1366, 768},
         {1800, 100, 1100, 800},
         {266, 0, 1100, 768}},
        {"a screen beside another", {1920, 0, 1366, 768}, {2000, 50, 1202, 845}, {2000, 0, 1202, 768}},
        {"a screen lower than the minimum keeps the title bar and the menus in sight",
         {0, 0, 1280, 720},
         {39, -62, 1202, 845},
         {39, 0, 1202, 764}},
        {"a screen narrower than the minimum keeps the left side",
         {0, 0, 1024, 768},
         {-89, -38, 1202, 845},
         {0, 0, 1046, 768}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::fitted(c.frame, minimum, c.workArea), c.fitted) << c.what;
}

// A sheet about a box on the screen (a face drawn on the photo) leaves the box in sight: beside it,
// right if there is room, else left, level with it and within the work area.
TEST(WindowPlacementTest, ASheetStandsBesideTheBoxItIsAbout)
{
    // A work area under a 40-point top panel.
    const QRect workArea(0, 40, 1280, 860);
    const QRect parentContent(100, 100, 1000, 700);
    const QSize sheet(450, 470);
    const int gap = WindowPlacement::besideGap;
    const struct
    {
        const char *what;
        QRect drawn;
        QPoint at;
    } cases[] = {
        // A box 120 high from 300 has its middle row at 359.
        {"room on the right", QRect(300, 300, 100, 120), QPoint(400 + gap, 359 - 235)},
        {"only on the left", QRect(800, 300, 100, 120), QPoint(800 - gap - 450, 359 - 235)},
        {"near the top: never under the panel", QRect(300, 10, 100, 40), QPoint(400 + gap, 40)},
        {"near the bottom", QRect(300, 850, 100, 40), QPoint(400 + gap, 900 - 470)},
        {"no room on either side: over the window", QRect(420, 300, 440, 120), QPoint(375, 215)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::sheet(parentContent, sheet, workArea, c.drawn), QRect(c.at, sheet))
            << c.what;
}

// The way every sheet opens: window-modal, its whole frame on the screen below its window's title
// bar, and clear of the box it is about.
TEST(SheetWindowTest, OpensWindowModalBelowItsWindowsTitleBarAndBesideItsBox)
{
    widgetTestApplication();
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect workArea = window.screen()->availableGeometry();

    struct Case
    {
        const char *what;
        QSize size;
        std::optional<QRect> beside;
    };
    const Case cases[] = {
        // Centred on the window's frame, as a dialog opens by default, it would cover the title bar.
        {"taller than the window", {300, 480}, std::nullopt},
        {"about a box in the middle",
         {200, 150},
         QRect(window.mapToGlobal(QPoint(250, 150)), QSize(100, 100))},
        // Level with a box at the window's top it would reach above the work area, under a panel.
        {"about a box at the top", {200, 400}, QRect(window.mapToGlobal(QPoint(250, 0)), QSize(100, 20))},
    };
    for (const Case &c : cases) {
        QDialog *sheet = SheetWindow::make(&window, QStringLiteral("Лист"));
        sheet->setFixedSize(c.size);
        SheetWindow::open(*sheet, c.beside);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet)) << c.what;
        EXPECT_TRUE(sheet->isModal() && sheet->windowModality() == Qt::WindowModal) << c.what;
        const QRect frame = sheet->frameGeometry();
        // Beside a box it stands level with the box instead.
        if (!c.beside) {
            EXPECT_GE(frame.top(), window.geometry().top()) << c.what;
        }
        EXPECT_TRUE(workArea.contains(frame)) << c.what;
        EXPECT_FALSE(c.beside && frame.intersects(*c.beside)) << c.what;
        delete sheet;
    }
}

} // namespace
