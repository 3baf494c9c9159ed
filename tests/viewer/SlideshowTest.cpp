/*
 * Tests the parts of the slideshow that need no window: the stored transition mode, the playback
 * that picks the photo, the countdown that hides the controls, and the stage that works out the
 * layers to draw. Time is moved by hand through ManualTime, whose clock and timers are handed to
 * the objects under test, so waits of a minute cost nothing. Playback and stage are checked apart:
 * playback waits for committed() before it counts an interval, while the stage learns of photos,
 * pauses and the interval through repeated calls of show(). Checks just before and just after a
 * deadline fix its exact length.
 */
#include "support/CatalogFixtures.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"
#include "viewer/SlideshowControlsVisibility.h"
#include "viewer/SlideshowMode.h"
#include "viewer/SlideshowPlayback.h"
#include "viewer/SlideshowStage.h"

#include <QTransform>
#include <gtest/gtest.h>

using fixture::text;
using fixture::texts;

namespace {

// Time moved by hand: the clock and the timers advance together.
class ManualTime
{
public:
    // The returned function points back to this object, so a ManualTime has to outlive whatever
    // was given its clock; the tests declare it first for that reason.
    SlideshowClock clock()
    {
        return [this] { return m_now; };
    }
    // The clock moves before the timers fire, so a callback that asks for the time finds the
    // deadline already reached. With the opposite order it would see the old time and could take
    // itself for early.
    void pass(double seconds)
    {
        m_now += seconds;
        // Rounded rather than cut off: 4.9 seconds must become 4900 milliseconds even if the
        // product comes out a hair below.
        timers.advance(std::chrono::milliseconds(std::llround(seconds * 1000)));
    }
    ManualTimerSource timers;

private:
    double m_now = 1000;
};

// Made in place: GCC 12 at -O3 takes a moved Photo's empty optional texts for uninitialized.
QList<Photo> numbered(int count)
{
    QList<Photo> photos(count);
    // Ids count from 1 and indexes from 0, so "p2" is found at index 1.
    for (int i = 0; i < count; ++i)
        photos[i].id = QStringLiteral("p%1").arg(i + 1);
    return photos;
}

// Each call makes a new image with the same pixels. Tests use this to show a photo again as if it
// had been read a second time.
QImage picture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

} // namespace

// The spelling has to match exactly: "cut" is a plain cut, while "Cut" already falls back to the
// fade.
TEST(SlideshowMode, AnUnknownStoredValueReadsAsFadeEverywhere)
{
    const struct
    {
        const char *stored;
        const char *title;
    } cases[] = {
        {"cut", "Обычная смена"}, {"fade", "Плавная смена"}, {"camera", "Движение камеры"},
        {"", "Плавная смена"},    {"Cut", "Плавная смена"},  {"zoom", "Плавная смена"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SlideshowMode::title(SlideshowMode::parse(text(c.stored))), text(c.title)) << c.stored;
}

// Reduced motion changes the camera alone: it loses its drift but keeps its fade. Cut and fade
// give the same transition either way.
TEST(SlideshowMode, TheCameraDriftsOnlyWhenMotionIsWelcome)
{
    using Kind = SlideshowMode::Kind;
    const struct
    {
        Kind kind;
        bool reduceMotion;
        SlideshowMode::Transition transition;
    } cases[] = {
        {Kind::cut, false, {.moving = false, .fades = false}},
        {Kind::cut, true, {.moving = false, .fades = false}},
        {Kind::fade, false, {.moving = false, .fades = true}},
        {Kind::fade, true, {.moving = false, .fades = true}},
        {Kind::camera, false, {.moving = true, .fades = true}},
        {Kind::camera, true, {.moving = false, .fades = true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SlideshowMode::transition(c.kind, c.reduceMotion), c.transition)
            << int(c.kind) << c.reduceMotion;
}

TEST(SlideshowPlayback, StartsAtTheGivenPhotoAndWrapsAtBothEnds)
{
    ManualTime time;
    EXPECT_EQ(SlideshowPlayback(numbered(3), text("p2"), time.timers, time.clock()).index(), 1);
    // An id that is not in the list starts the show at the first photo instead of failing.
    EXPECT_EQ(SlideshowPlayback(numbered(3), text("p9"), time.timers, time.clock()).index(), 0);
    SlideshowPlayback playback(numbered(3), std::nullopt, time.timers, time.clock());
    playback.move(-1);
    EXPECT_EQ(playback.index(), 2);
    playback.move(1);
    EXPECT_EQ(playback.index(), 0);

    SlideshowPlayback single(numbered(1), std::nullopt, time.timers, time.clock());
    // Even with its picture on screen a single photo starts no timer, since there is nothing to
    // move on to.
    single.committed();
    single.move(1);
    EXPECT_EQ(single.index(), 0);
    EXPECT_FALSE(single.timerRunning());
}

// The interval is 5 seconds unless set: 4.9 seconds after the picture is up nothing has moved, and
// the remaining 0.1 brings the next photo.
TEST(SlideshowPlayback, MovesOnAnIntervalAfterEachPhotoIsOnScreenAndNeverSkipsALoadingOne)
{
    ManualTime time;
    SlideshowPlayback playback(numbered(3), std::nullopt, time.timers, time.clock());
    time.pass(10);
    // Nothing on screen yet: the timer waits for the first picture.
    EXPECT_EQ(playback.index(), 0);
    // Tells the playback that the current photo's picture is on screen; the interval counts from
    // here, not from the change of index.
    playback.committed();
    time.pass(4.9);
    EXPECT_EQ(playback.index(), 0);
    time.pass(0.1);
    EXPECT_EQ(playback.index(), 1);
    // Photo 2 still loading.
    time.pass(20);
    // No committed() came for this photo, so four intervals go by without a step.
    EXPECT_EQ(playback.index(), 1);
}

TEST(SlideshowPlayback, PausedTimeDoesNotCountAndANewIntervalWaitsInFull)
{
    ManualTime time;
    SlideshowPlayback playback(numbered(3), std::nullopt, time.timers, time.clock());
    playback.committed();
    time.pass(2);
    // Two of the five seconds are used up. The minute of pause is not counted, so after resuming 3
    // seconds are left: 2.9 are too few and 0.1 more is enough.
    playback.setPlaying(false);
    time.pass(60);
    EXPECT_EQ(playback.index(), 0);
    playback.setPlaying(true);
    time.pass(2.9);
    EXPECT_EQ(playback.index(), 0);
    time.pass(0.1);
    EXPECT_EQ(playback.index(), 1);

    playback.committed();
    time.pass(4);
    // The 4 seconds already waited are dropped. Had they counted towards the new interval, the
    // step would have come after 11 seconds rather than 15.
    playback.setInterval(15);
    time.pass(14.9);
    EXPECT_EQ(playback.index(), 1);
    time.pass(0.1);
    EXPECT_EQ(playback.index(), 2);
}

TEST(SlideshowPlayback, StepsWhilePausedPutThePhotoUpWithoutStartingTheTimer)
{
    ManualTime time;
    SlideshowPlayback playback(numbered(3), std::nullopt, time.timers, time.clock());
    playback.committed();
    playback.setPlaying(false);
    playback.move(1);
    // The picture is reported while paused: the playback has to note it without counting, and then
    // give the photo its full 5 seconds once playing resumes.
    playback.committed();
    time.pass(30);
    EXPECT_EQ(playback.index(), 1);
    playback.setPlaying(true);
    time.pass(4.9);
    EXPECT_EQ(playback.index(), 1);
    time.pass(0.1);
    EXPECT_EQ(playback.index(), 2);
}

// Each kind of hold, whether pause, hover or open menu, stops the countdown, and letting go starts
// a new one of 3 seconds.
TEST(SlideshowControlsVisibility, HidesThreeSecondsAfterTheLastActivityUnlessHeld)
{
    ManualTime time;
    SlideshowControlsVisibility visibility(time.timers, time.clock());
    time.pass(10);
    // No activity yet, no countdown.
    EXPECT_TRUE(visibility.visible());
    visibility.activity();
    // Five seconds pass here, more than the delay, but no gap between two activities is longer
    // than one second.
    for (int i = 0; i < 5; ++i) {
        time.pass(1);
        visibility.activity();
    }
    // Counted from the last activity in the loop: 2.9 seconds are within the delay, 3.1 are past
    // it.
    time.pass(2.9);
    EXPECT_TRUE(visibility.visible());
    time.pass(0.2);
    EXPECT_FALSE(visibility.visible());

    visibility.activity();
    EXPECT_TRUE(visibility.visible());
    visibility.setPaused(true);
    time.pass(30);
    EXPECT_TRUE(visibility.visible());
    visibility.setPaused(false);
    time.pass(2.9);
    EXPECT_TRUE(visibility.visible());
    time.pass(0.2);
    EXPECT_FALSE(visibility.visible());

    // Each round begins with the controls hidden, so taking hold must also bring them back, not
    // just keep them.
    for (const auto hold :
         {&SlideshowControlsVisibility::setHovered, &SlideshowControlsVisibility::setMenuTracking}) {
        (visibility.*hold)(true);
        time.pass(30);
        EXPECT_TRUE(visibility.visible());
        (visibility.*hold)(false);
        time.pass(3.1);
        EXPECT_FALSE(visibility.visible());
    }

    visibility.activity();
    // Stopping cancels the countdown that activity() has just begun. The controls stay visible and
    // no timer is left that could fire later.
    visibility.stop();
    time.pass(30);
    EXPECT_TRUE(visibility.visible());
    EXPECT_EQ(time.timers.activeCount(), 0);
}

// After the id, show() takes the position, whether the picture drifts, the length of the fade in
// seconds, whether the show is playing, and the interval. A fade length of 0 is a cut.
TEST(SlideshowStage, ACutReplacesAtOnceAndAFadeRemovesTheOldSlideWhenDone)
{
    ManualTime time;
    SlideshowStage cut(time.clock());
    cut.show(picture(), text("a"), 0, false, 0, true, 5);
    cut.show(picture(), text("b"), 1, false, 0, true, 5);
    EXPECT_EQ(cut.frame().size(), 1);

    SlideshowStage fade(time.clock());
    fade.show(picture(), text("a"), 0, false, SlideshowStage::fadeDuration, true, 5);
    // The first photo comes without a fade.
    EXPECT_EQ(fade.frame().constFirst().opacity, 1);
    fade.show(picture(), text("b"), 1, false, SlideshowStage::fadeDuration, true, 5);
    QList<SlideshowLayer> layers = fade.frame();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_NEAR(layers[1].opacity, 0, 1e-9);
    // The fade lasts 1.4 seconds, so 0.7 is the middle and the new slide is half opaque.
    time.pass(0.7);
    EXPECT_NEAR(fade.frame()[1].opacity, 0.5, 1e-6);
    EXPECT_TRUE(fade.animating());
    // 1.41 seconds in all: the fade is over, the old slide has left the frame and no more redraws
    // are needed.
    time.pass(0.71);
    layers = fade.frame();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0].opacity, 1);
    EXPECT_FALSE(fade.animating());
}

// The photo on show read again (turned while on show) puts its new picture up at once, in the middle of
// its fade as well; the same picture given again changes nothing.
TEST(SlideshowStage, ThePhotoOnShowReadAgainShowsItsNewPictureAtOnce)
{
    ManualTime time;
    SlideshowStage stage(time.clock());
    stage.show(picture(), text("a"), 0, false, SlideshowStage::fadeDuration, true, 5);
    stage.show(picture(), text("b"), 1, false, SlideshowStage::fadeDuration, true, 5);
    time.pass(0.7);
    const QList<SlideshowLayer> before = stage.frame();
    ASSERT_EQ(before.size(), 2);

    // A quarter turn makes 30 by 40 out of 40 by 30, so the size alone tells which picture the
    // layer holds.
    const QImage turned = picture().transformed(QTransform().rotate(90));
    stage.show(turned, text("b"), 1, false, SlideshowStage::fadeDuration, true, 5);
    const QList<SlideshowLayer> after = stage.frame();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].image.size(), turned.size());
    EXPECT_NE(after[1].token, before[1].token) << "a picture drawn from the old one would stay";
    EXPECT_NEAR(after[1].opacity, before[1].opacity, 1e-9) << "the fade goes on";
    EXPECT_EQ(after[0].token, before[0].token);

    // A copy has its own memory but the same pixels. The token stays, which means that pictures
    // are compared by content and a drawn one can be used again.
    stage.show(turned.copy(), text("b"), 1, false, SlideshowStage::fadeDuration, true, 5);
    EXPECT_EQ(stage.frame()[1].token, after[1].token);
}

TEST(SlideshowStage, TheCameraDriftsOppositeWaysForEvenAndOddPositions)
{
    ManualTime time;
    SlideshowStage stage(time.clock());
    stage.show(picture(), text("a"), 0, true, SlideshowStage::fadeDuration, true, 5);
    // The contents are the part of the picture in view, as fractions of its size. A width of
    // 0.98039 is 1 / 1.02, so the drift begins enlarged by 2 percent; the end width of 0.92593 is
    // 1 / 1.08, or 8 percent.
    const ViewRect start = stage.frame()[0].contents;
    EXPECT_NEAR(start.x, 0.0029411764705882413, 1e-12);
    EXPECT_NEAR(start.y, 0.015686274509803956, 1e-12);
    EXPECT_NEAR(start.width, 0.9803921568627451, 1e-12);
    // The drift lasts the interval and the next fade: 6.4 seconds.
    time.pass(6.4);
    const ViewRect end = stage.frame()[0].contents;
    EXPECT_NEAR(end.x, 0.06296296296296305, 1e-12);
    EXPECT_NEAR(end.width, 0.9259259259259258, 1e-12);
    // For an odd position x falls from 0.0167 to 0.0111, while for the even one above it rises
    // from 0.0029 to 0.0630: the view moves the other way.
    EXPECT_NEAR(SlideshowStage::driftStart(1).x, 0.0166666666666667, 1e-12);
    EXPECT_NEAR(SlideshowStage::driftEnd(1).x, 0.011111111111111127, 1e-12);
    EXPECT_TRUE(stage.frame()[0].blackBackground);

    // Switching the camera off snaps back to the whole picture.
    stage.show(picture(), text("a"), 0, false, SlideshowStage::fadeDuration, true, 5);
    EXPECT_EQ(stage.frame()[0].contents, (ViewRect{0, 0, 1, 1}));
}

TEST(SlideshowStage, PausingFreezesFadesAndDriftsWhereTheyAre)
{
    ManualTime time;
    SlideshowStage stage(time.clock());
    stage.show(picture(), text("a"), 0, true, SlideshowStage::fadeDuration, true, 5);
    stage.show(picture(), text("b"), 1, true, SlideshowStage::fadeDuration, true, 5);
    time.pass(0.7);
    // The same photo shown with playing off is how a pause reaches the stage; there is no separate
    // call for it.
    stage.show(picture(), text("b"), 1, true, SlideshowStage::fadeDuration, false, 5);
    const QList<SlideshowLayer> frozen = stage.frame();
    // Far longer than the rest of the fade. If this time counted, the old slide would be gone and
    // frame()[1] would not exist.
    time.pass(10);
    EXPECT_EQ(stage.frame()[1].opacity, frozen[1].opacity);
    EXPECT_EQ(stage.frame()[1].contents, frozen[1].contents);
    EXPECT_FALSE(stage.animating());
    stage.show(picture(), text("b"), 1, true, SlideshowStage::fadeDuration, true, 5);
    time.pass(0.1);
    // The fade goes on from the half it had reached, neither starting over nor jumping to its end.
    EXPECT_GT(stage.frame()[1].opacity, frozen[1].opacity);
}

TEST(SlideshowStage, APhotoSteppedToWhilePausedShowsAtOnceWithItsDriftAtTheStart)
{
    ManualTime time;
    SlideshowStage stage(time.clock());
    stage.show(picture(), text("a"), 0, true, SlideshowStage::fadeDuration, true, 5);
    time.pass(2);
    stage.show(picture(), text("a"), 0, true, SlideshowStage::fadeDuration, false, 5);
    // A fade begun while paused would stand still at opacity 0 and the new photo would never be
    // seen, so it comes in fully opaque and replaces the old one.
    stage.show(picture(), text("b"), 1, true, SlideshowStage::fadeDuration, false, 5);
    const QList<SlideshowLayer> layers = stage.frame();
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0].opacity, 1);
    // The drift waits at its starting view until the show plays again.
    EXPECT_EQ(layers[0].contents, SlideshowStage::driftStart(1));
}
