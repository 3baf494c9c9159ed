#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "EventLoopPasses.h"
#include "map/ShootingMap.h"
#include "places/ShootingPlacesView.h"
#include "platform/SettingsSuite.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

// The places sheet open (980 × 720, offscreen) over 100 000 photos, each with a place at a point of
// its own, and what the main thread does for each store signal that comes while it is open: the
// signal's own handlers (the timed part), then the longest later pass of the event loop until the
// pool's work has come back and been applied (the counters). A synchronisation sends status lines and
// the busy flag, and ends with a catalog whose places are the ones before (decoded against them, the
// same list), or equal but made anew (a merged partial answer), or moved.

namespace {

constexpr qsizetype photoCount = 100000;

QList<PhotoLocation> placesOf(const Catalog &catalog, double shift)
{
    QList<PhotoLocation> places;
    places.reserve(catalog.photos.size());
    for (qsizetype i = 0; i < catalog.photos.size(); ++i)
        places.append({.photo = catalog.photos[i].id,
                       .location = {.country = QStringLiteral("Россия"),
                                    .city = QStringLiteral("Казань"),
                                    .latitude = 40 + double(i % 2000) / 100 + shift,
                                    .longitude = 20 + double(i / 2000) / 10}});
    return places;
}

struct Fixture
{
    QTemporaryDir settings;
    Store store{(benchApplication(), benchStoreSetup(settings))};
    std::optional<SettingsSuite> suite = SettingsSuite::open(QStringLiteral("places"), settings.path());
    Catalog catalog = SyntheticCatalog::make(photoCount);
    QDialog sheet;

    Fixture()
    {
        catalog.locations = placesOf(catalog, 0);
        publish(catalog);
        auto *view = new ShootingPlacesView(
            store, store.data().photos, *suite, [](const PlacePhotoFilter &) {}, sheet, &sheet);
        (new QVBoxLayout(&sheet))->addWidget(view);
        sheet.resize(980, 720);
        sheet.show();
        settleEventLoop();
    }

    // The index is made before, as the reader makes it off the main thread in the program.
    void prepare(const Catalog &next) { store.setPreparedIndex(CatalogIndex(next, &store.index())); }
    void publish(const Catalog &next)
    {
        prepare(next);
        store.setData(next);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Times `signal(iteration)` and keeps the longest pass of the event loop after it.
template <typename Prepare, typename Signal>
void timeSignals(benchmark::State &state, Prepare prepare, Signal signal)
{
    LongestPass longestLater;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(iteration);
        state.ResumeTiming();
        signal(iteration);
        state.PauseTiming();
        longestLater.take(settleEventLoop());
        ++iteration;
        state.ResumeTiming();
    }
    state.counters["longest_later_ms"] = double(longestLater.wall) / 1e6;
    state.counters["longest_later_cpu_ms"] = double(longestLater.cpu) / 1e6;
    state.counters["pins"] = double(fixture().sheet.findChild<ShootingMap *>()->pins().size());
}

void PlacesSheetStatusLine(benchmark::State &state)
{
    Fixture &f = fixture();
    timeSignals(
        state, [](int) {},
        [&](int i) { f.store.setStatus(QStringLiteral("Проверяю файлы: %1 из %2").arg(i).arg(photoCount)); });
}
BENCHMARK(PlacesSheetStatusLine)->Unit(benchmark::kMillisecond)->Iterations(20);

void PlacesSheetBusyFlag(benchmark::State &state)
{
    Fixture &f = fixture();
    timeSignals(
        state, [](int) {}, [&](int i) { f.store.setBusy(i % 2 == 0); });
}
BENCHMARK(PlacesSheetBusyFlag)->Unit(benchmark::kMillisecond)->Iterations(20);

// One photo renamed, its places the list before, as a catalog decoded against the one on show.
void PlacesSheetNewCatalogSamePlaces(benchmark::State &state)
{
    Fixture &f = fixture();
    Catalog catalogs[2] = {f.catalog, f.catalog};
    catalogs[1].photos[photoCount / 2].rel += QStringLiteral(" (2)");
    timeSignals(
        state, [&](int i) { f.prepare(catalogs[(i + 1) % 2]); },
        [&](int i) { f.store.setData(catalogs[(i + 1) % 2]); });
    f.publish(f.catalog);
    settleEventLoop();
}
BENCHMARK(PlacesSheetNewCatalogSamePlaces)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same places in a list made anew, as a merged partial answer brings them.
void PlacesSheetNewCatalogEqualPlaces(benchmark::State &state)
{
    Fixture &f = fixture();
    Catalog next = f.catalog;
    timeSignals(
        state,
        [&](int) {
            next.locations = placesOf(f.catalog, 0);
            f.prepare(next);
        },
        [&](int) { f.store.setData(next); });
    f.publish(f.catalog);
    settleEventLoop();
}
BENCHMARK(PlacesSheetNewCatalogEqualPlaces)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every point moved: the pins are grouped anew and fitted.
void PlacesSheetPlacesMoved(benchmark::State &state)
{
    Fixture &f = fixture();
    Catalog catalogs[2] = {f.catalog, f.catalog};
    catalogs[1].locations = placesOf(f.catalog, 0.001);
    timeSignals(
        state, [&](int i) { f.prepare(catalogs[(i + 1) % 2]); },
        [&](int i) { f.store.setData(catalogs[(i + 1) % 2]); });
    f.publish(f.catalog);
    settleEventLoop();
}
BENCHMARK(PlacesSheetPlacesMoved)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
