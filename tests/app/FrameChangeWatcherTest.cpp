/*
 * Checks the watcher's delayed save against a hand-driven clock, so the 500 ms delay passes
 * without real waiting.
 */
#include "app/FrameChangeWatcher.h"

#include "support/ManualTimerSource.h"
#include "support/WidgetTestApplication.h"

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

// Moving and resizing a shown window keeps its frame once the changes stop, once per burst.
TEST(FrameChangeWatcher, FrameIsKeptOnceAWindowStopsChanging)
{
    widgetTestApplication();
    QWidget window;
    ManualTimerSource timers;
    int saved = 0;
    new FrameChangeWatcher(
        window, timers, [&saved] { ++saved; }, std::chrono::milliseconds(500));
    window.resize(400, 300);
    QCoreApplication::processEvents();
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(saved, 0) << "a hidden window's setup is not a change";

    window.show();
    QCoreApplication::processEvents();
    timers.advance(std::chrono::seconds(1));
    // Discards whatever showing the window itself may have saved, so only the burst below is
    // counted.
    saved = 0;
    for (int step = 0; step < 5; ++step) {
        window.resize(400 + 10 * step, 300);
        window.move(20 + step, 30);
        QCoreApplication::processEvents();
        // Each 100 ms gap is shorter than the delay. The five add up to 500 ms, so a delay counted
        // from the first change instead of the last would already have fired.
        timers.advance(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(saved, 0) << "still changing";
    timers.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(saved, 1);
    timers.advance(std::chrono::seconds(5));
    EXPECT_EQ(saved, 1);
}
