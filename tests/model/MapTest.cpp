/*
 * Checks the map's calculations without drawing anything: the viewport's projection and zooming,
 * the grouping of photo places into pins and clusters, the placing of settlement names, and the
 * reuse of an already drawn base picture. The viewport is the shared ground, since clusters and
 * base pictures are worked out from its centre, zoom and size. Most expected positions are screen
 * pixels computed by hand from simple views. Tests that move a view do so after taking a result
 * from the earlier view, so the order of their steps matters.
 */
#include "model/MapBaseArea.h"
#include "model/MapViewport.h"
#include "model/PlacePins.h"
#include "model/SettlementLabels.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Coordinates are optional so that a photo with half a position, or none, can be described. The
// city defaults to empty, which leaves a pin with the general title.
PhotoLocation at(const char *photo, std::optional<double> latitude, std::optional<double> longitude,
                 const char *city = "")
{
    return {.photo = QString::fromUtf8(photo),
            .location = {.city = QString::fromUtf8(city), .latitude = latitude, .longitude = longitude}};
}

QStringList photos(const QList<PhotoLocation> &places)
{
    QStringList out;
    for (const PhotoLocation &place : places)
        out.append(place.photo);
    return out;
}

} // namespace

// Projecting to the screen and back must return the same coordinate, and the view's centre must
// land in the middle of its size. At zoom 0 the world is 256 units wide, so the point (0, 0) lies
// at 128, 128.
TEST(MapViewport, ProjectionRoundTripsAndKeepsTheAnchorUnderThePointer)
{
    MapViewport view{.centre = {55.75, 37.62}, .zoom = 10, .size = {800, 600}};
    EXPECT_NEAR(view.toScreen(view.centre).x(), 400, 1e-9);
    for (const GeoCoordinate point : {GeoCoordinate{55.8, 37.5}, GeoCoordinate{55.7, 37.7}}) {
        const GeoCoordinate back = view.toCoordinate(view.toScreen(point));
        EXPECT_NEAR(back.latitude, point.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, point.longitude, 1e-9);
    }
    EXPECT_NEAR(MapViewport::worldPoint({0, 0}).x(), 128, 1e-9);
    EXPECT_NEAR(MapViewport::worldPoint({0, 0}).y(), 128, 1e-9);

    const QPointF anchor(100, 500);
    // The coordinate has to be read before the zoom changes. Afterwards the same coordinate must
    // still be at the anchor, which is what keeps the map still under the pointer.
    const GeoCoordinate under = view.toCoordinate(anchor);
    view.zoomAbout(1.5, anchor);
    EXPECT_NEAR(view.toScreen(under).x(), anchor.x(), 1e-6);
    EXPECT_NEAR(view.toScreen(under).y(), anchor.y(), 1e-6);
    // A step far past the limit is cut to the largest zoom instead of being refused.
    view.zoomAbout(100, anchor);
    EXPECT_EQ(view.zoom, MapViewport::maxZoom);

    // Across the date line the nearer copy of the world is drawn.
    view = {.centre = {0, 179.9}, .zoom = 8};
    // The two longitudes are 0.2 degrees apart across the date line, not 359.8. At zoom 8 the
    // world is 256 * 256 pixels wide, which puts the point about 36 pixels right of the middle, at
    // 400 in a view of default width.
    EXPECT_NEAR(view.toScreen({0, -179.9}).x(), 400 + 0.2 / 360 * 256 * 256, 1e-6);
}

TEST(MapViewport, RegionsAndFitting)
{
    MapViewport view{.size = {300, 150}};
    view.showRegion({55.79, 49.12}, 0.03, 0.03);
    EXPECT_EQ(view.centre, (GeoCoordinate{55.79, 49.12}));
    const double close = view.zoom;
    view.showRegion({55.79, 49.12}, 0.3, 0.3);
    // One zoom step doubles the scale, so a region ten times as wide needs log2(10), about 3.3
    // steps, less.
    EXPECT_NEAR(close - view.zoom, std::log2(10), 1e-3);

    view = {.size = {800, 600}};
    // Fitting leaves 40 pixels free along each side, so both points must fall within 40 to 760
    // across and 40 to 560 down. The tenth of a pixel below is tolerance.
    view.fit({{55.75, 37.62}, {59.94, 30.31}});
    for (const GeoCoordinate point : {GeoCoordinate{55.75, 37.62}, GeoCoordinate{59.94, 30.31}}) {
        const QPointF screen = view.toScreen(point);
        EXPECT_GE(screen.x(), 39.9);
        EXPECT_LE(screen.x(), 760.1);
        EXPECT_GE(screen.y(), 39.9);
        EXPECT_LE(screen.y(), 560.1);
    }
    const MapViewport before = view;
    view.fit({});
    EXPECT_EQ(view, before) << "no points leave the region alone";
    view.fit({{10, 10}});
    EXPECT_EQ(view.zoom, MapViewport::closeFitZoom) << "one point alone is shown among its settlements";

    // Opening on one point shows the country around it, whatever the view's width.
    for (const double width : {300.0, 850.0}) {
        view = {.size = {width, 150}};
        view.showCountryAround({46.5, 30.7});
        EXPECT_EQ(view.centre, (GeoCoordinate{46.5, 30.7}));
        // Measures the longitudes between the left and right edges at half the view's height. The
        // span must be the same for both widths, so the zoom has to depend on the width.
        const double shown = view.toCoordinate({width, 75}).longitude - view.toCoordinate({0, 75}).longitude;
        EXPECT_NEAR(shown, MapViewport::countryLongitudeSpan, 1e-6) << width;
    }
}

TEST(PlacePins, SignatureKeysAndGrouping)
{
    // The first two places agree once rounded to five decimals (55.12345, 37.5) and share a pin;
    // the third rounds to 55.12346 and gets its own. The last three lack a latitude, exceed 90
    // degrees or are not finite.
    const QList<PhotoLocation> places{
        at("a", 55.123454, 37.5), at("b", 55.123451, 37.5000001),
        at("c", 55.12346, 37.5),  at("d", std::nullopt, 1),
        at("e", 91, 0),           at("f", std::numeric_limits<double>::infinity(), 0),
    };
    // The signature holds photo ids and coordinates in list order, with a missing coordinate
    // written as 0. An empty list gives an empty text.
    EXPECT_EQ(PlacePins::signature({at("a", 0.1, std::nullopt), at("b", -2.5, 1e-7)}),
              QStringLiteral("a:0.1:0|b:-2.5:1e-07"));
    EXPECT_EQ(PlacePins::signature({}), QString());

    const QList<PlacePin> pins = PlacePins::build(places);
    ASSERT_EQ(pins.size(), 2) << "out-of-range and missing coordinates get no pin";
    EXPECT_EQ(photos(pins[0].places), (QStringList{"a", "b"}));
    EXPECT_EQ(photos(pins[1].places), (QStringList{"c"}));
    EXPECT_EQ(pins[0].title, QStringLiteral("Место съёмки"));
    EXPECT_EQ(PlacePins::build({at("k", 1, 2, "Казань")})[0].title, QStringLiteral("Казань"));

    // The same places given again with new names: grouped as before, holding and titled by the new.
    QList<int> pinOfPlace;
    QList<PlacePin> refilled = PlacePins::build(places, &pinOfPlace);
    // Maps each place to the index of its pin, with -1 for a place that has none. Refilling relies
    // on it, so the renamed list must keep the order and length of the first.
    EXPECT_EQ(pinOfPlace, (QList<int>{0, 0, 1, -1, -1, -1}));
    QList<PhotoLocation> renamed = places;
    renamed[0].location.city = QStringLiteral("Москва");
    renamed[2].location.city = QStringLiteral("Химки");
    PlacePins::refill(refilled, pinOfPlace, renamed);
    ASSERT_EQ(refilled.size(), 2);
    // The old places are replaced, not added to: two photos remain in the pin instead of four.
    EXPECT_EQ(photos(refilled[0].places), (QStringList{"a", "b"}));
    EXPECT_EQ(refilled[0].places[0].location.city, QStringLiteral("Москва"));
    EXPECT_EQ(refilled[0].title, QStringLiteral("Москва"));
    EXPECT_EQ(photos(refilled[1].places), (QStringList{"c"}));
    EXPECT_EQ(refilled[1].title, QStringLiteral("Химки"));
    // Refilling leaves the pin's position as it was built.
    EXPECT_EQ(refilled[1].coordinate.latitude, pins[1].coordinate.latitude);
}

// The first two pins are 0.0001 degrees apart, far less than a pixel at zoom 5 but tens of pixels
// at zoom 19. The third pin is outside the view at both zooms and still counts as a cluster.
TEST(PlacePins, NearPinsClusterUntilZoomedInAndClicksFindThem)
{
    const QList<PlacePin> pins =
        PlacePins::build({at("a", 55.12345, 37.5), at("b", 55.12355, 37.5), at("far", 10, 10)});
    ASSERT_EQ(pins.size(), 3);
    MapViewport view{.centre = {55.1235, 37.5}, .zoom = 5, .size = {800, 600}};
    QList<PinCluster> clusters = PlacePins::cluster(pins, view);
    ASSERT_EQ(clusters.size(), 2);
    // A cluster refers to its pins by index, so it has to be used with the same pin list it was
    // made from.
    EXPECT_EQ(clusters[0].pins, (QList<int>{0, 1}));
    EXPECT_EQ(photos(PlacePins::places(pins, clusters[0])), (QStringList{"a", "b"}));

    view.zoom = 19;
    clusters = PlacePins::cluster(pins, view);
    EXPECT_EQ(clusters.size(), 3);
    // The click is 5 pixels off the cluster's middle and still finds it. The result is an index
    // into the clusters, or -1 where there is none.
    const int hit = PlacePins::hit(clusters, clusters[1].screen + QPointF(3, -4));
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(PlacePins::hit(clusters, QPointF(-500, -500)), -1);
}

// Candidates come with the larger places first, and each name placed becomes an obstacle for those
// after it. A result pairs the candidate's index with its label rectangle: an empty one means a
// dot without a name, while a place missing from the results gets no dot either.
TEST(SettlementLabels, LargerPlacesFirstNamesNeverOverlap)
{
    using SettlementLabels::Candidate;
    using SettlementLabels::Placed;
    const QSizeF view(400, 300);
    // One name size for all cases keeps the sums simple. A label starts 4 from its dot and is
    // centred on its height, so the dot at (100, 100) gives x from 104 to 164 and y from 93 to
    // 107.
    const QSizeF name(60, 14);
    // Label rectangles as the rule places them: to the right of the dot, else to its left.
    const auto right = [&](QPointF dot) { return QRectF(dot.x() + 4, dot.y() - 7, 60, 14); };
    const auto left = [&](QPointF dot) { return QRectF(dot.x() - 64, dot.y() - 7, 60, 14); };
    const struct
    {
        const char *what;
        QList<Candidate> candidates;
        QList<Placed> placed;
    } cases[] = {
        {"one place is named to the right", {{{100, 100}, name}}, {{0, right({100, 100})}}},
        {"a dot outside the view is left out", {{{-3, 100}, name}, {{100, 400}, name}}, {}},
        {"no room on the right: named on the left", {{{380, 100}, name}}, {{0, left({380, 100})}}},
        {"a smaller place beyond a name is named too",
         {{{100, 100}, name}, {{170, 100}, name}},
         {{0, right({100, 100})}, {1, right({170, 100})}}},
        {"a name never covers a larger place's dot",
         {{{100, 100}, name}, {{80, 100}, name}},
         {{0, right({100, 100})}, {1, left({80, 100})}}},
        {"no room on either side: the dot stands alone",
         {{{100, 100}, name}, {{30, 100}, name}, {{100, 112}, name}},
         {{0, right({100, 100})}, {1, right({30, 100})}, {2, {}}}},
        {"a dot under a larger place's name is left out",
         {{{200, 100}, name}, {{150, 100}, name}, {{250, 100}, name}},
         {{0, right({200, 100})}, {1, left({150, 100})}}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(SettlementLabels::place(test.candidates, view), test.placed) << test.what;

    // The map's own marks (a pin's disc) are drawn over the settlements: names keep clear of them,
    // and a place under the pin is named beside the pin instead.
    const QList<QRectF> pin{QRectF(110, 86, 28, 28)};
    const auto rightOfPin = QRectF(142, 93, 60, 14);
    const auto leftOfPin = QRectF(46, 93, 60, 14);
    const struct
    {
        const char *what;
        QList<Candidate> candidates;
        QList<Placed> placed;
    } marked[] = {
        {"a place near the pin is named on its free side", {{{100, 100}, name}}, {{0, left({100, 100})}}},
        {"the place under the pin is named right of it", {{{124, 100}, name}}, {{0, rightOfPin}}},
        {"then left of it when a larger place's name holds the right",
         {{{146, 100}, name}, {{124, 100}, name}},
         {{0, right({146, 100})}, {1, leftOfPin}}},
        {"with neither side free its dot stands alone",
         {{{146, 100}, name}, {{80, 100}, name}, {{124, 100}, name}},
         {{0, right({146, 100})}, {1, left({80, 100})}, {2, {}}}},
        {"smaller places keep clear of the name beside the pin",
         {{{124, 100}, name}, {{150, 130}, name}, {{160, 100}, name}},
         {{0, rightOfPin}, {1, right({150, 130})}}},
        // A photo taken at sea, its town a little inland: the town's dot stands just off the pin.
        {"a place just above the pin is named beside its dot, above the pin",
         {{{124, 84}, name}},
         {{0, QRectF(128, 70, 60, 14)}}},
        {"a place just below the pin is named beside its dot, below the pin",
         {{{124, 116}, name}},
         {{0, QRectF(128, 116, 60, 14)}}},
    };
    for (const auto &test : marked)
        EXPECT_EQ(SettlementLabels::place(test.candidates, view, pin), test.placed) << test.what;
}

// Pairs on either side of a limit show that it is inclusive: at zoom 3.5 a population of 3,000,000
// is enough and 2,999,999 is not. At zoom 19 even a place with population 0 passes.
TEST(SettlementLabels, SmallerPlacesAppearAsTheMapZoomsIn)
{
    const struct
    {
        double zoom;
        quint32 population;
        bool shown;
    } cases[] = {
        {2, 20'000'000, false}, {3.5, 3'000'000, true}, {3.5, 2'999'999, false}, {4, 999'999, false},
        {4.5, 1'000'000, true}, {5, 299'999, false},    {5.5, 300'000, true},    {6, 100'000, true},
        {7, 39'999, false},     {8, 15'000, true},      {19, 0, true},
    };
    for (const auto &test : cases)
        EXPECT_EQ(test.population >= SettlementLabels::minimumPopulation(test.zoom), test.shown)
            << test.zoom << " " << test.population;
}

namespace {

// One change to a view, with what an earlier picture can still do for it. The picture is made for
// light colours at pixel ratio 1, and the change may alter the view or either of these.
struct BaseAreaCase
{
    // Becomes part of the test's name, where the test library accepts only letters, digits and
    // underscores and needs each name to be unique.
    const char *name;
    GeoCoordinate centre;
    double zoom;
    // What happens to the view after its picture was made.
    std::function<void(MapViewport &, bool &dark, double &pixelRatio)> change;
    // Where the view's top left corner lies within the picture, or nothing if the picture cannot
    // serve the view.
    std::optional<QPointF> offset;
    // True while the picture still serves but little of its margin is left on some side. In the
    // cases below it is false once a drag has left the picture.
    bool nearEdge;
};

class MapBaseAreaServes : public testing::TestWithParam<BaseAreaCase>
{
};

TEST_P(MapBaseAreaServes, ViewsWithinThePictureOfTheSameKindOnly)
{
    const BaseAreaCase &test = GetParam();
    MapViewport view{.centre = test.centre, .zoom = test.zoom, .size = {800, 600}};
    const MapBaseArea area = MapBaseArea::around(view, false, 1);
    // The picture extends past the view by the margin on all four sides, so an unchanged view
    // starts one margin in, at (256, 256).
    EXPECT_EQ(area.picture.size, QSizeF(800 + 2 * MapBaseArea::margin, 600 + 2 * MapBaseArea::margin));
    bool dark = false;
    double pixelRatio = 1;
    // Runs after the picture is made, so the area still describes the old view when it is asked
    // about the changed one.
    test.change(view, dark, pixelRatio);
    const std::optional<QPointF> offset = area.offsetOf(view, dark, pixelRatio);
    // Presence is settled first, so the expected offset can be read safely inside the branch.
    ASSERT_EQ(offset.has_value(), test.offset.has_value());
    if (offset) {
        EXPECT_NEAR(offset->x(), test.offset->x(), 1e-6);
        EXPECT_NEAR(offset->y(), test.offset->y(), 1e-6);
        // Whole device pixels, so the copy is as sharp as the picture.
        EXPECT_NEAR(offset->x() * pixelRatio, std::round(offset->x() * pixelRatio), 1e-9);
    }
    EXPECT_EQ(area.nearEdge(view), test.nearEdge);
}

// The map follows the drag: moving it right by 100 shows what lies further left, so the offset
// into the picture falls from 256 to 156.
void pan(MapViewport &view, QPointF by)
{
    view.pan(by);
}

// The drags probe the margin of 256. Moving by exactly that much in both directions still fits,
// with the view in the picture's corner, while 257 does not. Any change of zoom, colours, pixel
// ratio or view size rules the picture out, even a zoom of 0.05, since a plain copy could no
// longer match.
INSTANTIATE_TEST_SUITE_P(
    MapBaseArea, MapBaseAreaServes,
    testing::Values(
        BaseAreaCase{
            "Unchanged", {50, 15}, 5, [](MapViewport &, bool &, double &) {}, QPointF(256, 256), false},
        BaseAreaCase{"SmallDrag",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {100, -20});
                     },
                     QPointF(156, 276),
                     false},
        BaseAreaCase{"DragNearTheEdge",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {200, 0});
                     },
                     QPointF(56, 256),
                     true},
        BaseAreaCase{"DragToTheCorner",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {-256, -256});
                     },
                     QPointF(512, 512),
                     true},
        BaseAreaCase{"DragBeyondTheSide",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {300, 0});
                     },
                     std::nullopt,
                     false},
        BaseAreaCase{"DragBeyondTheTop",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {0, 257});
                     },
                     std::nullopt,
                     false},
        BaseAreaCase{"AcrossTheDateLine",
                     {0, 179.9},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         // The view's centre passes the date line here, where its longitude jumps
                         // by 360 degrees. The offset must still change by only the 100 pixels
                         // dragged.
                         pan(v, {-100, 0});
                     },
                     QPointF(356, 256),
                     false},
        // The world is 512 pixels wide, so a drag of 600 shows the copy 88 pixels on.
        BaseAreaCase{"AroundTheWholeWorld",
                     {0, 0},
                     1,
                     [](MapViewport &v, bool &, double &) {
                         pan(v, {600, 0});
                     },
                     QPointF(168, 256),
                     false},
        BaseAreaCase{"ZoomStep",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         v.zoomAbout(1, {400, 300});
                     },
                     std::nullopt,
                     false},
        BaseAreaCase{"TouchpadZoom",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         v.zoomAbout(0.05, {400, 300});
                     },
                     std::nullopt,
                     false},
        BaseAreaCase{"Satellite",
                     {50, 15},
                     5,
                     [](MapViewport &, bool &dark, double &) { dark = true; },
                     std::nullopt,
                     false},
        BaseAreaCase{"PixelRatio",
                     {50, 15},
                     5,
                     [](MapViewport &, bool &, double &ratio) { ratio = 2; },
                     std::nullopt,
                     false},
        BaseAreaCase{"Resized",
                     {50, 15},
                     5,
                     [](MapViewport &v, bool &, double &) {
                         v.size = {820, 600};
                     },
                     std::nullopt,
                     false}),
    [](const testing::TestParamInfo<BaseAreaCase> &info) { return std::string(info.param.name); });

} // namespace

TEST(MapBaseArea, OffsetsSnapToDevicePixelsAndOldPicturesStandWhereTheViewShowsThem)
{
    MapViewport view{.centre = {50, 15}, .zoom = 5, .size = {800, 600}};
    const MapBaseArea sharp = MapBaseArea::around(view, false, 1.5);
    MapViewport dragged = view;
    dragged.pan({1, 0});
    // 255 logical pixels are 382.5 device pixels: the copy starts on a whole one.
    const std::optional<QPointF> offset = sharp.offsetOf(dragged, false, 1.5);
    ASSERT_TRUE(offset);
    // The nearest whole device pixels are 382 and 383, or 254.67 and 255.33 logical ones. Both lie
    // a third of a pixel from 255, so the absolute difference accepts rounding either way.
    EXPECT_NEAR(std::abs(offset->x() - 255), 1 / 3.0, 1e-6);

    const MapBaseArea area = MapBaseArea::around(view, false, 1);
    // Gives the rectangle the old picture covers in a view's own coordinates. For the view it was
    // made for, it begins one margin outside the top left corner.
    const QRectF same = area.placedIn(view);
    EXPECT_NEAR(same.left(), -256, 1e-6);
    EXPECT_NEAR(same.top(), -256, 1e-6);
    // One step in about the middle: twice the size, the middle staying put.
    MapViewport closer = view;
    closer.zoomAbout(1, {400, 300});
    const QRectF scaled = area.placedIn(closer);
    // The picture is 800 + 2 * 256 = 1312 wide, and one zoom step doubles that. Unlike an offset,
    // a placement exists after a zoom too, because the picture may be stretched.
    EXPECT_NEAR(scaled.width(), 2 * 1312, 1e-6);
    EXPECT_NEAR(scaled.center().x(), 400, 1e-6);
    EXPECT_NEAR(scaled.center().y(), 300, 1e-6);
}
