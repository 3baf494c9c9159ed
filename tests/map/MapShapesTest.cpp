/*
 * Checks how map outlines are prepared for drawing: rings are carried on across the 180 meridian,
 * cut to the view and thinned to a tolerance. The ring cases run as one parameterized test that
 * compares whole polygons. The cutting and thinning tests loop over small shapes worked out by
 * hand, then finish with a larger input held to a measured bound instead of an exact result.
 */
#include "map/MapShapes.h"

#include "map/MapLand.h"

#include <QPainterPathStroker>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Points are longitude first, then latitude. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct RingCase
{
    const char *name;
    QPolygonF ring;
    QPolygonF drawn;
};

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

class ContinuousRing : public testing::TestWithParam<RingCase>
{
};

TEST_P(ContinuousRing, DrawsTheOutlineWithoutABandAcrossTheMap)
{
    EXPECT_EQ(MapShapes::continuousRing(GetParam().ring), GetParam().drawn);
}

// The step from 178 to -179 is -357, so the ring goes on with 360 added, at 181. Steps of exactly
// 180, as in the first pole ring, are left alone. In the second pole ring 89 ends as 449, almost a
// full turn from the start at 90, and two points at latitude -90 close it.
INSTANTIATE_TEST_SUITE_P(
    MapShapes, ContinuousRing,
    testing::Values(
        RingCase{"AwayFromTheMeridianUnchanged", polygon({{10, 50}, {20, 50}, {20, 60}, {10, 50}}),
                 polygon({{10, 50}, {20, 50}, {20, 60}, {10, 50}})},
        // An island on both sides of 180: the western half continues past 180.
        RingCase{"AcrossTheMeridianContinuesPastIt",
                 polygon({{178, -17}, {-179, -17}, {-179, -16}, {178, -16}, {178, -17}}),
                 polygon({{178, -17}, {181, -17}, {181, -16}, {178, -16}, {178, -17}})},
        RingCase{"EnteringFromTheWestSideContinuesBelowMinus180",
                 polygon({{-179, 65}, {179, 65}, {179, 66}, {-179, 66}, {-179, 65}}),
                 polygon({{-179, 65}, {-181, 65}, {-181, 66}, {-179, 66}, {-179, 65}})},
        // A continent round the south pole is closed along the map's bottom edge.
        RingCase{"RoundTheSouthPoleClosedBeyondIt", polygon({{-180, -80}, {0, -70}, {180, -80}}),
                 polygon({{-180, -80}, {0, -70}, {180, -80}, {180, -90}, {-180, -90}})},
        RingCase{"RoundThePoleCrossingTheMeridianClosedBeyondIt",
                 polygon({{90, -70}, {179, -75}, {-179, -75}, {0, -70}, {89, -70}}),
                 polygon({{90, -70}, {179, -75}, {181, -75}, {360, -70}, {449, -70}, {449, -90}, {90, -90}})},
        RingCase{"EmptyStaysEmpty", QPolygonF(), QPolygonF()}),
    [](const testing::TestParamInfo<RingCase> &info) { return std::string(info.param.name); });

} // namespace

TEST(MapLand, OutlinesAreCutJustOutsideTheView)
{
    const QRectF view(0, 0, 10, 10);
    const QPolygonF square{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    const struct
    {
        const char *what;
        QPolygonF ring;
        QRectF bounds;
    } cases[] = {
        {"a corner in view keeps that corner", square, QRectF(0, 0, 5, 5)},
        {"a ring across an edge is cut at it", square.translated(6, 6), QRectF(1, 1, 9, 9)},
        {"a ring inside stays whole", square.translated(5, 5), QRectF(0, 0, 10, 10)},
        {"a ring beyond the view is gone", square.translated(30, 0), QRectF()},
    };
    for (const auto &test : cases) {
        // The square moved by 6 spans 1 to 11 and is cut at 10, which leaves 9 by 9. A ring wholly
        // outside gives an empty polygon, whose bounding rectangle equals QRectF().
        const QPolygonF cut = MapLand::clipped(test.ring, view);
        EXPECT_EQ(cut.boundingRect(), test.bounds) << test.what;
    }
    // A large country seen closely: its path holds only what the view shows.
    const MapLand land({QPolygonF{{-100, -50}, {100, -50}, {100, 50}, {-100, 50}}});
    const QRectF world = land.visible(19, QRectF(128, 100, 0.001, 0.001)).boundingRect();
    EXPECT_LT(world.width(), 0.01);
}

TEST(MapLand, SimplifyingKeepsTheShapeWithinTheTolerance)
{
    const struct
    {
        const char *what;
        QPolygonF ring;
        QPolygonF kept;
    } cases[] = {
        {"points on a straight coast go",
         QPolygonF{{0, 0}, {1, 0.1}, {2, -0.1}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
         QPolygonF{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}},
        {"a cape farther than the tolerance stays",
         QPolygonF{{0, 0}, {1, 0}, {1.5, 2}, {2, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
         QPolygonF{{0, 0}, {1, 0}, {1.5, 2}, {2, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}},
        {"a triangle is left whole", QPolygonF{{0, 0}, {1, 0}, {0, 1}}, QPolygonF{{0, 0}, {1, 0}, {0, 1}}},
    };
    // Once the cape at (1.5, 2) is kept, (1, 0) lies 0.8 from the line between (0, 0) and the
    // cape, over the tolerance of 0.5, so the points at its foot stay too.
    for (const auto &test : cases)
        EXPECT_EQ(MapLand::simplified(test.ring, 0.5), test.kept) << test.what;
    // Whatever is dropped lies within the tolerance of the outline kept.
    QPolygonF coast;
    for (int i = 0; i <= 200; ++i)
        coast.append({i * 0.1, std::sin(i * 0.05) * 3});
    const QPolygonF kept = MapLand::simplified(coast, 0.25);
    // 201 points divided by 4 is 50 in whole numbers, so at most 49 may remain.
    EXPECT_LT(kept.size(), coast.size() / 4);
    QPainterPathStroker band;
    // A stroke reaches half its width to each side, so 0.5 covers the tolerance of 0.25; the tiny
    // surplus absorbs rounding for points right on the limit.
    band.setWidth(0.5 + 1e-6);
    QPainterPath outline;
    outline.addPolygon(kept);
    const QPainterPath near = band.createStroke(outline);
    for (const QPointF &point : coast)
        EXPECT_TRUE(near.contains(point)) << point.x() << "," << point.y();
}
