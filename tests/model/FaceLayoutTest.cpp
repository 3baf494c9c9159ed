/*
 * Checks the geometry behind marking faces on a photo: fitting the image into the view, mapping a
 * face's box onto it, turning a drag into a new box, and choosing the face and label under the
 * pointer. Boxes are fractions of the image (x, y, width, height), while view rectangles are in
 * points. Input that gives no usable area yields a zero rectangle or no value. The hover checks at
 * the end build on the label rectangles checked just before them.
 */
#include "model/FaceLayout.h"

#include "support/QtPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Compares with a small tolerance, because products such as 0.3 * 200 need not be exact in binary
// floating point.
void expectRect(const ViewRect &actual, const ViewRect &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// With a side of 100 at the origin, a box fraction reads directly as a percentage: 0.9 lands at
// 90.
const ViewRect image100{0, 0, 100, 100};

} // namespace

// The smaller of the two scales wins and the spare room is split evenly: 4000x3000 in 800x800
// scales by 0.2 to 800x600, leaving 100 above and below. Small images are enlarged, so 100x100 in
// 300x200 doubles. A zero, negative or NaN side gives the zero rectangle.
TEST(FaceLayout, ImageRectFitsAndCentres)
{
    const struct
    {
        double width, height;
        ViewSize canvas;
        ViewRect expected;
    } cases[] = {
        {4000, 3000, {800, 800}, {0, 100, 800, 600}}, {3000, 4000, {800, 800}, {100, 0, 600, 800}},
        {100, 100, {300, 200}, {50, 0, 200, 200}},    {0, 3000, {800, 800}, ViewRect::zero()},
        {4000, -1, {800, 800}, ViewRect::zero()},     {4000, 3000, {0, 800}, ViewRect::zero()},
        {4000, 3000, {800, -5}, ViewRect::zero()},    {NAN, 3000, {800, 800}, ViewRect::zero()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FaceLayout::imageRect(c.width, c.height, c.canvas), c.expected)
            << c.width << "x" << c.height;
}

// The box is cut to the unit square before it is scaled and shifted by the image's origin. From
// 0.9 with width 0.2 only 0.1 remains, hence 10 points. In the image at (10, 20) sized 200x100, x
// is 10 + 0.1 * 200 = 30. A box needs exactly four finite numbers.
TEST(FaceLayout, FaceRectClipsToTheImage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        QList<double> box;
        ViewRect image;
        ViewRect expected;
    } cases[] = {
        {{0.9, 0.9, 0.2, 0.2}, image100, {90, 90, 10, 10}},
        {{0.1, 0.2, 0.3, 0.4}, {10, 20, 200, 100}, {30, 40, 60, 40}},
        {{1.2, 0, 0.1, 0.1}, image100, ViewRect::zero()},
        {{0.1, 0.1, 0.2, 0.2, 0.5}, image100, ViewRect::zero()},
        {{0.1, 0.1, 0.2}, image100, ViewRect::zero()},
        {{0.1, NAN, 0.2, 0.2}, image100, ViewRect::zero()},
        {{0.1, 0.1, inf, 0.2}, image100, ViewRect::zero()},
        // Negative width: standardised by the intersection with the unit square.
        {{0.5, 0.5, -0.2, 0.2}, image100, {30, 50, 20, 20}},
        {{0.1, 0.1, 0.2, 0.2}, ViewRect::zero(), ViewRect::zero()},
        // Touching the image only along its edge gives no area.
        {{1.0, 0.2, 0.1, 0.1}, image100, ViewRect::zero()},
    };
    for (const auto &c : cases)
        expectRect(FaceLayout::faceRect(c.box, c.image), c.expected);
}

// The drag's rectangle is clipped to the image, then divided by the image's size. For the drag
// from (250, 140) to (400, 0), x becomes (250 - 100) / 200 = 0.75 and the height 90 / 100 = 0.9. A
// box needs at least 12 points on both sides, measured after clipping; a smaller drag still has a
// selection rectangle but gives no box.
TEST(FaceLayout, SelectionAndManualBox)
{
    const ViewRect image{100, 50, 200, 100};
    const struct
    {
        ViewPoint from, to;
        ViewRect selection;
        std::optional<QList<double>> box;
    } cases[] = {
        // Started outside the image: nothing at all.
        {{90, 60}, {150, 100}, ViewRect::zero(), std::nullopt},
        // Runs right and up past the image: clipped, drag direction does not matter.
        {{250, 140}, {400, 0}, {250, 50, 50, 90}, QList<double>{0.75, 0, 0.25, 0.9}},
        {{100, 50}, {112, 62}, {100, 50, 12, 12}, QList<double>{0, 0, 0.06, 0.12}},
        {{100, 50}, {111.9, 80}, {100, 50, 11.9, 30}, std::nullopt},
        {{100, 50}, {150, 61.9}, {100, 50, 50, 11.9}, std::nullopt},
        {{100, NAN}, {150, 100}, ViewRect::zero(), std::nullopt},
    };
    for (const auto &c : cases) {
        expectRect(FaceLayout::selectionRect(c.from, c.to, image), c.selection);
        const auto box = FaceLayout::manualBox(c.from, c.to, image);
        // Stops the test on a mismatch, so the expected box can be dereferenced below whenever the
        // actual one exists.
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.from.x << "," << c.from.y;
        if (box) {
            ASSERT_EQ(box->size(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR((*box)[i], (*c.box)[i], 1e-9);
        }
    }
    // An image without area has nothing to divide by, so no box comes back.
    EXPECT_FALSE(FaceLayout::manualBox({0, 0}, {50, 50}, ViewRect::zero()));
}

// A small face inside a large one stays reachable because the smaller area wins, and equal areas
// go to the earlier region. The right edge is outside a region: x = 100 misses "big", which spans
// 0 to 100.
TEST(FaceLayout, HoveredFacePrefersTheSmallestThenTheFirst)
{
    const QList<FaceRegion> regions{
        {QStringLiteral("big"), {0, 0, 100, 100}},
        {QStringLiteral("small"), {40, 40, 20, 20}},
        {QStringLiteral("twin"), {40, 40, 20, 20}},
        {QStringLiteral("flat"), {0, 0, 100, 0}},
    };
    EXPECT_EQ(FaceLayout::hoveredFace({50, 50}, regions), QStringLiteral("small"));
    EXPECT_EQ(FaceLayout::hoveredFace({10, 10}, regions), QStringLiteral("big"));
    EXPECT_EQ(FaceLayout::hoveredFace({100, 50}, regions), std::nullopt);
    EXPECT_EQ(FaceLayout::hoveredFace({50, 50}, {}), std::nullopt);
}

// The label is 40 high, ends 2 points above the face and is centred on it: 200 - 2 - 40 = 158 and
// 450 - 130 = 320. A suggestion widens it from 260 to 380. A view narrower than the label limits
// its width, and the result is then moved inside the view, as with 1000 - 260 = 740.
TEST(FaceLayout, LabelRectStaysInsideTheView)
{
    const struct
    {
        ViewRect face;
        ViewSize canvas;
        bool suggested;
        ViewRect expected;
    } cases[] = {
        {{400, 200, 100, 100}, {1000, 800}, false, {320, 158, 260, 40}},
        {{400, 200, 100, 100}, {1000, 800}, true, {260, 158, 380, 40}},
        // Top 20 points below the view's top: moved down to 0.
        {{400, 20, 100, 100}, {1000, 800}, false, {320, 0, 260, 40}},
        {{50, 100, 20, 20}, {200, 400}, false, {0, 58, 200, 40}},
        // midX 990 near the right edge.
        {{980, 300, 20, 20}, {1000, 800}, false, {740, 258, 260, 40}},
        {{0, 300, 20, 20}, {1000, 800}, false, {0, 258, 260, 40}},
        // A face below the view's bottom keeps its label inside.
        {{400, 900, 20, 20}, {1000, 800}, false, {280, 760, 260, 40}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FaceLayout::labelRect(c.face, c.canvas, c.suggested), c.expected)
            << c.face.x << "," << c.face.y;
}

// While a label is shown, its face keeps the hover over the face, the label and the strip between
// them, even where another face lies below. A current id that is no longer among the regions
// counts as no label, so the plain choice by point applies.
TEST(FaceLayout, HoverTargetKeepsTheShownLabelReachable)
{
    const ViewSize canvas{1000, 800};
    // Face "a" at (400, 200, 100, 100): its label is (320, 158, 260, 40), leaving a 2-point gap above it.
    // Face "b" lies under a's label.
    const QList<FaceRegion> regions{
        {QStringLiteral("a"), {400, 200, 100, 100}},
        {QStringLiteral("b"), {300, 150, 60, 30}},
    };
    const std::optional<QString> a = QStringLiteral("a");
    const struct
    {
        ViewPoint point;
        std::optional<QString> current;
        std::optional<QString> expected;
    } cases[] = {
        {{330, 170}, a, QStringLiteral("a")},            // on the label, over face b
        {{330, 170}, std::nullopt, QStringLiteral("b")}, // no label shown: the face under the point
        {{450, 199}, a, QStringLiteral("a")},            // the gap between face and label
        {{398, 199}, a, QStringLiteral("a")},            // within the 3-point margin beside the strip
        {{396, 199}, a, std::nullopt},                   // beyond the margin
        {{450, 250}, a, QStringLiteral("a")},            // on the face itself
        {{700, 600}, a, std::nullopt},                   // elsewhere
        {{330, 170}, QStringLiteral("gone"), QStringLiteral("b")},
        {{700, 600}, QStringLiteral("gone"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FaceLayout::hoverTarget(c.point, regions, c.current, canvas, false), c.expected)
            << c.point.x << "," << c.point.y;
}
