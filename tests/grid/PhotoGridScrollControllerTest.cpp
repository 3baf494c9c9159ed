/*
 * Checks the timer that keeps a drag scrolling while the pointer rests outside the grid. A tick
 * goes on only while the surface is shown and the button is down; it lets the surface scroll and,
 * if that moved something, reports where the pointer now is in the content. A hand-driven clock
 * and a small fake surface let the tests run without real waiting.
 */
#include "grid/PhotoGridScrollController.h"

#include "support/ManualTimerSource.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A viewport 100 points high over content scrolled by `offset`; scrolls 10 points per step toward a
// pointer below it, up to 300.
class FakeSurface : public PhotoGridScrollSurface
{
public:
    bool isShown = true;
    bool buttonDown = true;
    double offset = 0;
    // Counts calls, also those that scroll nothing, so zero means that no tick got as far as
    // scrolling.
    int scrolls = 0;

    bool shown() const override { return isShown; }
    bool leftButtonDown() const override { return buttonDown; }
    bool autoscroll(ViewPoint pointer) override
    {
        ++scrolls;
        if (pointer.y <= 100 || offset >= 300)
            return false;
        offset += 10;
        return true;
    }
    ViewPoint toContent(ViewPoint pointer) const override { return {pointer.x, pointer.y + offset}; }
};

struct Fixture
{
    // Declared before the controller and so destroyed after it, like the surface: the controller
    // still has both when it goes.
    ManualTimerSource timers;
    FakeSurface surface;
    PhotoGridScrollController controller{timers};
    QList<ViewPoint> reported;

    Fixture() { controller.setSurface(&surface); }
    void drag(ViewPoint pointer)
    {
        controller.update(pointer, [this](ViewPoint point) { reported.append(point); });
    }
};

TEST(PhotoGridScrollControllerTest, HoldingBelowTheGridScrollsAndGrowsTheBandEachTick)
{
    Fixture f;
    f.drag({5, 120});
    EXPECT_TRUE(f.controller.running());
    f.timers.advance(180ms);
    // Three ticks in 180 ms, one per 60 ms. The surface scrolls first and the point is converted
    // afterwards, so the first report is 120 + 10 = 130.
    EXPECT_EQ(f.reported, (QList<ViewPoint>{{5, 130}, {5, 140}, {5, 150}}));

    // Back inside: nothing scrolls, nothing is reported, but the timer keeps going.
    f.drag({5, 50});
    f.timers.advance(120ms);
    EXPECT_EQ(f.reported.size(), 3);
    EXPECT_TRUE(f.controller.running());
    // The second drag went on with the running timer and added no other.
    EXPECT_EQ(f.timers.activeCount(), 1);
}

TEST(PhotoGridScrollControllerTest, StopsOnReleaseHiddenGridOrStopAndNeverStartsWithoutTheButton)
{
    Fixture released;
    released.drag({5, 120});
    // The controller is not told of this; it finds out when the next tick asks.
    released.surface.buttonDown = false;
    released.timers.advance(60ms);
    EXPECT_FALSE(released.controller.running());
    EXPECT_TRUE(released.reported.isEmpty());

    Fixture hidden;
    hidden.drag({5, 120});
    hidden.surface.isShown = false;
    hidden.timers.advance(60ms);
    EXPECT_FALSE(hidden.controller.running());

    Fixture stopped;
    stopped.drag({5, 120});
    stopped.controller.stop();
    // Time enough for ten ticks, had the timer gone on.
    stopped.timers.advance(600ms);
    EXPECT_EQ(stopped.surface.scrolls, 0);
    EXPECT_EQ(stopped.timers.activeCount(), 0);

    Fixture noButton;
    noButton.surface.buttonDown = false;
    noButton.drag({5, 120});
    EXPECT_FALSE(noButton.controller.running());
}

TEST(PhotoGridScrollControllerTest, AGoneControllerLeavesNoTimer)
{
    ManualTimerSource timers;
    FakeSurface surface;
    {
        PhotoGridScrollController controller(timers);
        controller.setSurface(&surface);
        controller.update({5, 120}, [](ViewPoint) {});
    }
    // The clock and the surface outlive the controller, so a tick left behind would show up in the
    // surface's count.
    timers.advance(300ms);
    EXPECT_EQ(surface.scrolls, 0);
}

} // namespace
