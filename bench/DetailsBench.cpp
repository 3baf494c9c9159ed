// The places and details figures: a keystroke of city completion over the whole gazetteer, its
// loading, a map frame with every settlement at each zoom, a frame of 10 000 clustered pins and the
// inspector's content for a new photo.
#include "BenchApplication.h"
#include "details/InspectorContent.h"
#include "kit/GeonamesCities.h"
#include "kit/MapCanvas.h"
#include "kit/MapLand.h"
#include "kit/MapSettlements.h"
#include "kit/MapShapes.h"
#include "model/CatalogIndex.h"
#include "model/CityIndex.h"
#include "model/PlacePins.h"
#include "support/SyntheticCatalog.h"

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

// One frame of the map as the main thread draws it: land, borders, graticule and the settlements
// with their names, at a zoom given in tenths, panning between places so no frame repeats the last.
void MapFrameWithAllSettlements(benchmark::State &state)
{
    benchApplication();
    static const MapLand land(
        MapShapes::read(QStringLiteral(KESTRELA_APP_DIR "/share/kestrela/map/world.bin")).rings());
    static const MapSettlements settlements(gazetteer().cities());
    const GeoCoordinate centres[] = {{50, 15}, {55.75, 37.6}, {48.85, 2.35}, {35.7, 139.7}, {40.7, -74}};
    QImage frame(1200, 800, QImage::Format_ARGB32_Premultiplied);
    MapViewport view{.zoom = double(state.range(0)) / 10, .size = {1200, 800}};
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
    state.counters["settlements"] = double(gazetteer().size());
    state.counters["land"] = double(land.visible(view.zoom, {0, 0, 256, 256}).elementCount());
}
BENCHMARK(MapFrameWithAllSettlements)
    ->Unit(benchmark::kMillisecond)
    ->Arg(15)
    ->Arg(30)
    ->Arg(45)
    ->Arg(55)
    ->Arg(65)
    ->Arg(80)
    ->Arg(100)
    ->Arg(130)
    ->Arg(170);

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
