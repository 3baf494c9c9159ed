/*
 * Checks how a ring of map points, x as longitude and y as latitude, is redrawn so that no edge
 * runs across the whole map. Each case pairs an input ring with the exact points expected, and one
 * parameterised test compares them.
 */
#include "kit/MapShapes.h"

#include <gtest/gtest.h>

namespace {

struct RingCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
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

// A step from 179 to -179 is unrolled by adding 360, giving 181. Later points keep that shift, so
// 0 becomes 360 and 89 becomes 449; the ring is then closed along -90 back to 90.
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
