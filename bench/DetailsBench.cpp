// The places and details figures: a keystroke of city completion over the whole gazetteer, its
// loading, map frames with every settlement at each zoom (drawn straight, and as the widget draws
// them over its base layer's picture: repainted unchanged, after a drag, after a wheel step), a
// frame of 10 000 clustered pins, the places map given its places again and the inspector's content
// for a new photo.
#include "BenchApplication.h"
#include "details/InspectorContent.h"
#include "map/GeonamesCities.h"
#include "map/MapBaseLayer.h"
#include "map/MapCanvas.h"
#include "map/MapLand.h"
#include "map/MapSettlements.h"
#include "map/MapShapes.h"
#include "map/ShootingMap.h"
#include "model/CatalogIndex.h"
#include "model/CityIndex.h"
#include "model/PlacePins.h"
#include "support/SyntheticCatalog.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

namespace {

const CityIndex &gazetteer()
{
    static const CityIndex index(GeonamesCities::load());
    return index;
}

void CityGazetteerLoad(benchmark::State &state)
{
    for (auto _ : state) {
        CityIndex index(GeonamesCities::load());
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(CityGazetteerLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void CityCompletionKeystroke(benchmark::State &state)
{
    const CityIndex &index = gazetteer();
    const QStringList typed{QStringLiteral("м"),    QStringLiteral("мо"),   QStringLiteral("МОСК"),
                            QStringLiteral("са"),   QStringLiteral("ёлки"), QStringLiteral("Санкт"),
                            QStringLiteral("Pa"),   QStringLiteral("s"),    QStringLiteral("Berl"),
                            QStringLiteral("Sankt")};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.search(typed[i++ % typed.size()], QStringLiteral("Россия")));
    state.counters["cities"] = double(index.size());
}
BENCHMARK(CityCompletionKeystroke)->Unit(benchmark::kMicrosecond);

const MapLand &benchLand()
{
    static const MapLand land(
        MapShapes::read(QStringLiteral(KESTRELA_APP_DIR "/share/kestrela/map/world.bin")).rings());
    return land;
}

const MapSettlements &benchSettlements()
{
    static const MapSettlements settlements(gazetteer().cities());
    return settlements;
}

const QSize frameSize(1200, 800);

// Zooms in tenths: the whole world, continents, countries, regions, towns and streets.
void mapZooms(benchmark::internal::Benchmark *bench)
{
    for (const int zoom : {15, 30, 45, 55, 65, 80, 100, 130, 170})
        bench->Arg(zoom);
}

void mapCounters(benchmark::State &state, double zoom)
{
    state.counters["settlements"] = double(gazetteer().size());
    state.counters["land"] = double(benchLand().visible(zoom, {0, 0, 256, 256}).elementCount());
}

// One whole frame drawn straight: land, borders, graticule and the settlements with their names,
// at a zoom given in tenths, panning between far places so no frame repeats the last. This is what
// every frame cost before the base layer was kept as a picture, and what a far jump still costs.
void MapFrameWithAllSettlements(benchmark::State &state)
{
    benchApplication();
    const MapLand &land = benchLand();
    const MapSettlements &settlements = benchSettlements();
    const GeoCoordinate centres[] = {{50, 15}, {55.75, 37.6}, {48.85, 2.35}, {35.7, 139.7}, {40.7, -74}};
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    MapViewport view{.zoom = double(state.range(0)) / 10, .size = frameSize};
    const auto draw = [&](GeoCoordinate centre) {
        view.centre = centre;
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        MapCanvas::paintMap(painter, view, false, land, &settlements);
    };
    // The first frame at a zoom prepares its detail level and the names it shows.
    for (const GeoCoordinate centre : centres)
        draw(centre);
    qsizetype i = 0;
    for (auto _ : state)
        draw(centres[i++ % std::size(centres)]);
    mapCounters(state, view.zoom);
}
BENCHMARK(MapFrameWithAllSettlements)->Unit(benchmark::kMillisecond)->Apply(mapZooms);

// The base layer's picture of a 1200 × 800 view with its margins: what the pool draws for a new
// picture, and the main thread for a first frame or a far jump.
void MapBasePicture(benchmark::State &state)
{
    benchApplication();
    const MapLand &land = benchLand();
    MapViewport view{.centre = {50, 15}, .zoom = double(state.range(0)) / 10, .size = frameSize};
    const MapBaseArea area = MapBaseArea::around(view, false, 1);
    QImage picture(area.picture.size.toSize(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        MapBaseLayer::draw(painter, area.picture, false, land);
    }
}
BENCHMARK(MapBasePicture)->Unit(benchmark::kMillisecond)->Apply(mapZooms);

// The frames a user meets, drawn as the widget draws them: the base layer from its picture, the
// settlements over it.
class WidgetFrames
{
public:
    explicit WidgetFrames(double zoom) : m_layer(benchLand()), m_frame(frameSize, QImage::Format_RGB32)
    {
        benchApplication();
        view = {.centre = {50, 15}, .zoom = zoom, .size = frameSize};
        // The first frame makes the picture, the detail level and the names.
        draw();
        settle();
    }

    void draw()
    {
        QPainter painter(&m_frame);
        m_layer.paint(painter, view, false, 1);
        painter.setRenderHint(QPainter::Antialiasing);
        benchSettlements().paint(painter, view, false);
    }
    // The pictures the pool was making have arrived.
    void settle()
    {
        while (!m_layer.idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    MapViewport view;

private:
    MapBaseLayer m_layer;
    QImage m_frame;
};

void MapFrameRepaintUnchanged(benchmark::State &state)
{
    WidgetFrames frames(double(state.range(0)) / 10);
    for (auto _ : state)
        frames.draw();
    mapCounters(state, frames.view.zoom);
}
BENCHMARK(MapFrameRepaintUnchanged)->Unit(benchmark::kMillisecond)->Apply(mapZooms);

// A drag of 9 × 5 pixels a frame, to and fro along 80 frames; the pictures the pool makes on the
// way arrive between frames, as they would between the drag's mouse events.
void MapFrameAfterDrag(benchmark::State &state)
{
    WidgetFrames frames(double(state.range(0)) / 10);
    int step = 0;
    for (auto _ : state) {
        const bool back = step++ / 80 % 2;
        frames.view.pan(back ? QPointF(-9, -5) : QPointF(9, 5));
        frames.draw();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    frames.settle();
    mapCounters(state, frames.view.zoom);
}
BENCHMARK(MapFrameAfterDrag)->Unit(benchmark::kMillisecond)->Apply(mapZooms);

// One notch of the wheel, in and out by turns about a point off the middle: the frame right after
// it, the old picture standing in while the pool makes the new one (which arrives before the next).
void MapFrameAfterWheelStep(benchmark::State &state)
{
    WidgetFrames frames(double(state.range(0)) / 10);
    int step = 0;
    for (auto _ : state) {
        frames.view.zoomAbout(step++ % 2 ? -1 : 1, QPointF(400, 300));
        frames.draw();
        state.PauseTiming();
        frames.settle();
        frames.draw();
        state.ResumeTiming();
    }
    mapCounters(state, frames.view.zoom);
}
BENCHMARK(MapFrameAfterWheelStep)->Unit(benchmark::kMillisecond)->Apply(mapZooms);

void MapFrameOf10000Pins(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(35, 70), longitude(-10, 60);
    QList<PhotoLocation> places;
    for (int i = 0; i < 10'000; ++i)
        places.append({.photo = QString::number(i),
                       .location = {.latitude = latitude(random), .longitude = longitude(random)}});
    const QList<PlacePin> pins = PlacePins::build(places);
    MapViewport view{.centre = {52, 25}, .zoom = 4, .size = {1200, 800}};
    for (auto _ : state) {
        view.zoom = view.zoom >= 8 ? 4 : view.zoom + 0.5;
        benchmark::DoNotOptimize(PlacePins::cluster(pins, view));
    }
}
BENCHMARK(MapFrameOf10000Pins)->Unit(benchmark::kMillisecond);

// The places sheet refreshes its map at every store signal (a sync's status lines among them): the
// same 100 000 places take their names anew without a new fit.
void PlacesMapGivenTheSamePlaces(benchmark::State &state)
{
    benchApplication();
    const Catalog catalog = SyntheticCatalog::make(100'000, 3);
    QList<PhotoLocation> places;
    places.reserve(catalog.photos.size());
    for (qsizetype i = 0; i < catalog.photos.size(); ++i)
        places.append({.photo = catalog.photos[i].id,
                       .location = {.city = QStringLiteral("Казань"),
                                    .latitude = 40 + double(i % 2000) / 100,
                                    .longitude = 20 + double(i / 2000) / 10}});
    ShootingMap map;
    map.resize(1000, 600);
    map.setPlaces(places);
    for (auto _ : state)
        map.setPlaces(places);
    state.counters["pins"] = double(map.pins().size());
}
BENCHMARK(PlacesMapGivenTheSamePlaces)->Unit(benchmark::kMillisecond);

void InspectorContentForANewPhoto(benchmark::State &state)
{
    const Catalog catalog = SyntheticCatalog::make(100'000, 3);
    const CatalogIndex index(catalog);
    const std::optional<FileMetadata> metadata;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &id = catalog.photos[i++ % catalog.photos.size()].id;
        benchmark::DoNotOptimize(InspectorContent::of({index, metadata, id, false, false}));
    }
}
BENCHMARK(InspectorContentForANewPhoto)->Unit(benchmark::kMicrosecond);

} // namespace
