/*
 * Checks the arithmetic of a zoomed picture: a scale from 1 to 12 and a pan measured from the
 * centre of the view. Zooming about a point, panning and clamping all return a new value and hold
 * the pan within what the enlarged picture covers. The expected numbers follow from the one fit
 * and canvas set up below.
 */
#include "model/PhotoZoom.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The fit fills the canvas, so at scale 2 the picture is 1600 by 1200 and can move by (1600 - 800)
// / 2 = 400 sideways and 300 up or down. At scale 1 both limits are 0.
const ViewRect fit{0, 0, 800, 600};
const ViewSize canvas{800, 600};

} // namespace

TEST(PhotoZoom, ClampedKeepsScaleAndPanInBounds)
{
    const struct
    {
        PhotoZoom in;
        PhotoZoom out;
    } cases[] = {
        {{0.5, {0, 0}}, {1, {0, 0}}},         {{20, {0, 0}}, {12, {0, 0}}},
        {{2, {500, -400}}, {2, {400, -300}}}, {{2, {-100, 50}}, {2, {-100, 50}}},
        {{1, {30, -30}}, {1, {0, 0}}},        {{2, {NAN, 0}}, {1, {0, 0}}},
        {{INFINITY, {0, 0}}, {1, {0, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.in.clamped(fit, canvas), c.out) << c.in.scale;
}

TEST(PhotoZoom, ZoomKeepsTheAnchorInPlace)
{
    const PhotoZoom zoomed = PhotoZoom().zoomed(2, {600, 300}, fit, canvas);
    // The anchor lies 200 right of the centre. Doubling would carry that point to 400, so a pan of
    // -200 brings it back. The picture's centre is then at x 200, and its left edge at 200 - 800 =
    // -600.
    EXPECT_EQ(zoomed, (PhotoZoom{2, {-200, 0}}));
    EXPECT_EQ(zoomed.imageRect(fit), (ViewRect{-600, -300, 1600, 1200}));

    // About the view's centre from scale 1 the pan doubles (then the limits apply).
    EXPECT_EQ((PhotoZoom{1, {0, 0}}.zoomed(2, {400, 300}, fit, canvas)), (PhotoZoom{2, {0, 0}}));
    EXPECT_EQ((PhotoZoom{2, {100, 50}}.zoomed(4, {400, 300}, fit, canvas)), (PhotoZoom{4, {200, 100}}));

    // The scale must be limited before the pan is worked out: 200 * (1 - 12) is -2200, while an
    // unlimited 15 would give -2800, which the pan limit of 4400 would let through.
    EXPECT_EQ(PhotoZoom().zoomed(15, {600, 300}, fit, canvas),
              PhotoZoom().zoomed(12, {600, 300}, fit, canvas));
}

TEST(PhotoZoom, ZoomRefusesNonsense)
{
    const PhotoZoom current{2, {10, 10}};
    EXPECT_EQ(current.zoomed(NAN, {0, 0}, fit, canvas), current);
    const PhotoZoom flat{0, {10, 10}};
    // A current scale of 0 leaves no ratio to zoom by, so the value comes back untouched, not even
    // clamped.
    EXPECT_EQ(flat.zoomed(2, {0, 0}, fit, canvas), flat);
}

TEST(PhotoZoom, MovedPansWithinLimits)
{
    EXPECT_EQ(PhotoZoom().moved({50, 50}, fit, canvas), PhotoZoom());
    EXPECT_EQ((PhotoZoom{2, {0, 0}}.moved({50, -350}, fit, canvas)), (PhotoZoom{2, {50, -300}}));
}

TEST(PhotoZoom, InitialImageRectIsTheFit)
{
    EXPECT_EQ(PhotoZoom().imageRect({100, 0, 600, 800}), (ViewRect{100, 0, 600, 800}));
    EXPECT_FALSE((PhotoZoom{NAN, {0, 0}} == PhotoZoom{NAN, {0, 0}}));
}

TEST(PhotoZoom, StepsInAndOutLandExactlyOnTheLimits)
{
    const ViewPoint centre{400, 300};
    // Eight steps reach past the top (1.4 to the 8th is about 14.8), so that run is cut at 12 and
    // comes down to the lower limit. The shorter runs return by division alone, where rounding
    // could leave a scale just beside 1; the comparison is exact.
    for (int steps = 1; steps <= 8; ++steps) {
        PhotoZoom zoom;
        for (int i = 0; i < steps; ++i)
            zoom = zoom.zoomed(zoom.scale * 1.4, centre, fit, canvas);
        for (int i = 0; i < steps; ++i)
            zoom = zoom.zoomed(zoom.scale / 1.4, centre, fit, canvas);
        EXPECT_EQ(zoom.scale, 1) << steps << " steps";
    }
    PhotoZoom top{12, {0, 0}};
    for (int i = 0; i < 3; ++i)
        top = top.zoomed(top.scale / 1.4, centre, fit, canvas);
    for (int i = 0; i < 3; ++i)
        top = top.zoomed(top.scale * 1.4, centre, fit, canvas);
    EXPECT_EQ(top.scale, 12);
}
