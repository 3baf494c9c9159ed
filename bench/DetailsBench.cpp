// The places and details figures: a keystroke of city completion over the whole gazetteer, its
// loading, a map frame of 10 000 clustered pins and the inspector's content for a new photo.
#include "details/InspectorContent.h"
#include "kit/GeonamesCities.h"
#include "model/CatalogIndex.h"
#include "model/CityIndex.h"
#include "model/PlacePins.h"
#include "support/SyntheticCatalog.h"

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
    const QStringList typed{QStringLiteral("м"),  QStringLiteral("мо"),   QStringLiteral("МОСК"),
                            QStringLiteral("са"), QStringLiteral("ёлки"), QStringLiteral("Санкт")};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.search(typed[i++ % typed.size()], QStringLiteral("Россия")));
    state.counters["cities"] = double(index.size());
}
BENCHMARK(CityCompletionKeystroke)->Unit(benchmark::kMicrosecond);

void MapFrameOf10000Pins(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(35, 70), longitude(-10, 60);
    QList<PhotoLocation> places;
    for (int i = 0; i < 10'000; ++i)
        places.append(
            {.photo = QString::number(i), .latitude = latitude(random), .longitude = longitude(random)});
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
