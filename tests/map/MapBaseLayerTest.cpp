/*
 * Checks that the map's cached base layer shows what a direct drawing of the same view would show.
 * The parameterised test paints a view through MapBaseLayer, changes it, paints again and compares
 * with MapBaseLayer::draw, once immediately where the case demands it and once after the pool's
 * picture has arrived. The last test does the same one level up, sending mouse and wheel events to
 * a MapCanvas and comparing it with a newly made one. Both measure by differing pixels with a
 * small tolerance.
 */
#include "map/MapBaseLayer.h"

#include "map/MapCanvas.h"
#include "map/MapLand.h"
#include "map/MapSettlements.h"
#include "support/EventLoopWait.h"
#include "support/WidgetTestApplication.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Triangles of land every 20 degrees, so any picture misplaced, scaled or of another style shows.
const MapLand &landFixture()
{
    // Built on the first call and kept, so the layer and the straight drawing work from the same
    // land.
    static const MapLand land = [] {
        QList<QPolygonF> rings;
        // 18 longitudes by 7 latitudes give 126 triangles; each ring repeats its first point to
        // close.
        for (int lon = -180; lon < 180; lon += 20)
            for (int lat = -60; lat <= 60; lat += 20)
                rings.append(QPolygonF({QPointF(lon + 2, lat), QPointF(lon + 14, lat + 3),
                                        QPointF(lon + 5, lat + 12), QPointF(lon + 2, lat)}));
        return MapLand(rings);
    }();
    return land;
}

// Sized in device pixels but painted in view units: a 420 by 300 view at ratio 1.5 gets 630 by 450
// pixels. QImage leaves them uninitialised, so two frames can only agree where the drawing covers
// the canvas.
QImage canvas(const MapViewport &view, double pixelRatio)
{
    QImage image((view.size * pixelRatio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

QImage layerFrame(MapBaseLayer &layer, const MapViewport &view, bool dark, double pixelRatio)
{
    QImage image = canvas(view, pixelRatio);
    QPainter painter(&image);
    layer.paint(painter, view, dark, pixelRatio);
    return image;
}

// The reference picture: the static draw() keeps nothing between calls, so no earlier frame can
// show in it.
QImage straightFrame(const MapViewport &view, bool dark, double pixelRatio)
{
    QImage image = canvas(view, pixelRatio);
    QPainter painter(&image);
    MapBaseLayer::draw(painter, view, dark, landFixture());
    return image;
}

// The pixels two pictures of the same view differ in. A picture drawn at another origin may round a
// coast pixel otherwise; a stale or misplaced one differs over much of the view.
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of different size count as differing in every pixel of the first, far above the
    // tolerance.
    if (a.size() != b.size())
        return a.width() * a.height();
    // Brings both to 32 bits a pixel, which reading the scan lines as QRgb below relies on; a
    // grabbed widget may come in another format.
    const QImage left = a.convertToFormat(QImage::Format_RGB32),
                 right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            differing += l[x] != r[x];
    }
    return differing;
}

void expectSamePicture(const QImage &got, const QImage &expected, const char *when)
{
    // Allows one pixel in 2000: 63 of the 126,000 in a 420 by 300 view, 252 at pixel ratio 2.
    EXPECT_LE(differingPixels(got, expected), expected.width() * expected.height() / 2000) << when;
}

struct LayerCase
{
    // Also the suffix of the generated test name, so it must be unique among the cases and hold
    // only letters, digits or underscores.
    const char *name;
    // Edits view, style and pixel ratio in place, between the settled first picture and the next
    // frame.
    std::function<void(MapViewport &, bool &dark, double &pixelRatio)> change;
    // Whether the very next frame must already be exact; otherwise an old picture may stand in
    // until the pool's arrives.
    bool exactAtOnce;
};

class MapBaseLayerFrames : public testing::TestWithParam<LayerCase>
{
protected:
    void SetUp() override { widgetTestApplication(); }
};

// The layer is new for each case, so it holds a picture of the starting view and nothing else when
// the change comes.
TEST_P(MapBaseLayerFrames, ShowWhatAStraightDrawingShows)
{
    MapBaseLayer layer(landFixture());
    MapViewport view{.centre = {30, 10}, .zoom = 3.5, .size = {420, 300}};
    bool dark = false;
    double pixelRatio = 1;
    layerFrame(layer, view, dark, pixelRatio);
    // The first frame draws the view alone; its picture with the margins comes from the pool.
    ASSERT_TRUE(waitUntil([&] { return layer.idle(); }));
    GetParam().change(view, dark, pixelRatio);
    // Painted even where it is not compared: the layer learns of the changed view through paint()
    // alone, and the wait below is for the picture that follows from it.
    const QImage first = layerFrame(layer, view, dark, pixelRatio);
    if (GetParam().exactAtOnce)
        expectSamePicture(first, straightFrame(view, dark, pixelRatio), "the next frame");
    ASSERT_TRUE(waitUntil([&] { return layer.idle(); }));
    // Delivers what is still queued before the final frame is painted and compared.
    QCoreApplication::sendPostedEvents();
    expectSamePicture(layerFrame(layer, view, dark, pixelRatio), straightFrame(view, dark, pixelRatio),
                      "once the pool's picture arrived");
}

INSTANTIATE_TEST_SUITE_P(
    MapBaseLayer, MapBaseLayerFrames,
    testing::Values(LayerCase{"Unchanged", [](MapViewport &, bool &, double &) {}, true},
                    LayerCase{"SmallDrag",
                              [](MapViewport &v, bool &, double &) {
                                  v.pan({37, -21});
                              },
                              true},
                    LayerCase{"DragNearTheEdge",
                              [](MapViewport &v, bool &, double &) {
                                  // Moves by about half the view, 200 of 420 and 150 of 300, and
                                  // must still be exact at once from the picture with its margins.
                                  v.pan({-200, 150});
                              },
                              true},
                    LayerCase{"DragBeyondThePicture",
                              [](MapViewport &v, bool &, double &) {
                                  // 400 of the 420 units of width, so a strip of just 20 of the
                                  // earlier view remains in sight.
                                  v.pan({400, 0});
                              },
                              false},
                    LayerCase{"WheelStepIn",
                              [](MapViewport &v, bool &, double &) {
                                  // The fixed point is off the centre (210, 150), so a zoom that
                                  // scaled about the centre instead would show as a shift.
                                  v.zoomAbout(1, {100, 80});
                              },
                              false},
                    LayerCase{"WheelStepOut",
                              [](MapViewport &v, bool &, double &) {
                                  v.zoomAbout(-1, {300, 200});
                              },
                              false},
                    LayerCase{"TouchpadZoom",
                              [](MapViewport &v, bool &, double &) {
                                  v.zoomAbout(0.1, {10, 10});
                              },
                              false},
                    LayerCase{"FarJump",
                              [](MapViewport &v, bool &, double &) {
                                  // Unlike the long drag, a jump this far must be exact in the
                                  // very next frame; the old picture may not stand in.
                                  v.centre = {-30, -120};
                              },
                              true},
                    LayerCase{"Resized",
                              [](MapViewport &v, bool &, double &) {
                                  // Wider by 80 and lower by 40 with the centre unchanged, so the
                                  // view's corner moves on both axes.
                                  v.size = {500, 260};
                              },
                              false},
                    LayerCase{"Satellite", [](MapViewport &, bool &dark, double &) { dark = true; }, true},
                    LayerCase{"HighDensityScreen", [](MapViewport &, bool &, double &ratio) { ratio = 2; },
                              true},
                    LayerCase{"FractionalPixelRatio",
                              [](MapViewport &v, bool &, double &ratio) {
                                  // At 1.5 the pan of 3 by 2 units is 4.5 by 3 device pixels, so
                                  // the horizontal shift falls between two pixels.
                                  ratio = 1.5;
                                  v.pan({3, 2});
                              },
                              true}),
    [](const testing::TestParamInfo<LayerCase> &info) { return std::string(info.param.name); });

// A map with nothing of its own over the base layer.
class PlainMap : public MapCanvas
{
protected:
    void paintMarks(QPainter &) override {}
    void clickedAt(QPointF) override {}
};

} // namespace

// Drives one map through a drag, a wheel notch, a drag out of the picture and a change of style,
// each step starting from the state the last one left.
TEST(MapCanvasFrames, ADragAndAZoomShowWhatAFreshMapShows)
{
    widgetTestApplication();
    // Settlements arriving between two grabs would tell the maps apart.
    ASSERT_TRUE(QTest::qWaitFor([] { return MapSettlements::shared() != nullptr; }, 20'000));
    PlainMap map;
    map.resize(480, 360);
    map.setViewport({.centre = {48, 20}, .zoom = 4});
    map.show();
    QTest::qWait(0);
    // The grab makes the map paint, and the wait after it lets the pool's results come in, so the
    // first drag starts from a settled picture.
    map.grab();
    ASSERT_TRUE(waitPoolResults());

    // Takes size, style and viewport from the map as it is when called. It therefore checks that
    // the picture fits the viewport, not that the gesture led to the right one.
    const auto expectAsFresh = [&map](const char *after) {
        PlainMap fresh;
        fresh.resize(map.size());
        fresh.setStyle(map.style());
        fresh.setViewport(map.viewport());
        fresh.show();
        QTest::qWait(0);
        const QImage expected = fresh.grab().toImage();
        // A zoom shows the old picture scaled until the new one arrives.
        EXPECT_TRUE(waitUntil([&] {
            // The same tolerance as expectSamePicture, but polled: the map is grabbed anew until
            // it matches or the wait runs out.
            return differingPixels(map.grab().toImage(), expected) <=
                   expected.width() * expected.height() / 2000;
        })) << after;
    };

    const QPoint from(240, 180);
    QTest::mousePress(&map, Qt::LeftButton, {}, from);
    QTest::mouseMove(&map, from + QPoint(30, 10));
    QTest::mouseMove(&map, from + QPoint(90, -40));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, from + QPoint(90, -40));
    // A drag within the picture is a copy of it at once.
    PlainMap fresh;
    // Compared without waiting, unlike expectAsFresh. The style needs no copying, as the map still
    // has its default.
    fresh.resize(map.size());
    fresh.setViewport(map.viewport());
    expectSamePicture(map.grab().toImage(), fresh.grab().toImage(), "right after the drag");
    expectAsFresh("after the drag");

    const QPointF at(100, 250);
    // An angle delta of 120 is one notch of a common wheel. The event is sent, not posted, so the
    // viewport has changed before expectAsFresh copies it.
    QWheelEvent wheel(at, map.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&map, &wheel);
    expectAsFresh("after a wheel notch");

    QTest::mousePress(&map, Qt::LeftButton, {}, from);
    QTest::mouseMove(&map, from + QPoint(-200, 0));
    // 400 of the map's 480 units of width; the pointer ends at x = -160, outside the widget, and
    // the drag must still follow it.
    QTest::mouseMove(&map, from + QPoint(-400, 100));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, from + QPoint(-400, 100));
    expectAsFresh("after a drag out of the picture");

    // Comes last, so the satellite picture is checked at the viewport the drags and the zoom have
    // left.
    map.setStyle(QStringLiteral("satellite"));
    expectAsFresh("in the satellite style");
}
