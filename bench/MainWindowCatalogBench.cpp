#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "EventLoopPasses.h"
#include "mainwindow/MainWindowContent.h"
#include "support/EventLoopWait.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The whole main window (1200 × 820, offscreen, year strip shown) over a catalog of 100 000 photos,
// 150 000 faces and some 3 300 people, and what its main thread does when a command's new catalog is
// published: the store's dataChanged handled by every pane, then every later step until the panes'
// work off the main thread has come back and been applied and the window repainted. The index is
// built before timing, as the reader builds it off the main thread in the program. Two catalogs that
// differ in one photo's name alternate, as after "rename-photo".

namespace {

constexpr qsizetype photoCount = 100000;

struct Fixture
{
    QTemporaryDir settings;
    FakeBackend backend;
    Store store{(benchApplication(), benchStoreSetup(settings, backend))};
    std::unique_ptr<MainWindowContent> content;
    Catalog catalogs[2];

    Fixture()
    {
        // "list" at the window's first appearance ends at once; the catalogs come from the benchmark.
        backend.script(QStringLiteral("list"), {QStringLiteral("exit 0")});
        catalogs[0] = SyntheticCatalog::make(photoCount);
        catalogs[1] = catalogs[0];
        catalogs[1].photos[photoCount / 2].rel += QStringLiteral(" (2)");
        store.setData(catalogs[0]);
        content = std::make_unique<MainWindowContent>(
            store, std::move(*SettingsSuite::open(QStringLiteral("standard"), settings.path())),
            std::move(*SettingsSuite::open(QStringLiteral("run"), settings.path())), WindowServices{});
        content->controller().view().setShowYears(true);
        content->resize(1200, 820);
        content->show();
        // The start-up commands ("list", then the folder check it may queue) end first: what is timed
        // is a catalog arriving in a settled window, not the window's start.
        do {
            waitUntil([&] { return !store.process(); }, 60000);
            settleEventLoop();
        } while (store.process());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_MainWindowAfterNewCatalog(benchmark::State &state)
{
    Fixture &f = fixture();
    int next = 1;
    LongestPass longestLater;
    for (auto _ : state) {
        state.PauseTiming();
        f.store.setPreparedIndex(CatalogIndex(f.catalogs[next], &f.store.index()));
        state.ResumeTiming();
        f.store.setData(f.catalogs[next]);
        state.PauseTiming();
        longestLater.take(settleEventLoop());
        next = 1 - next;
        state.ResumeTiming();
    }
    state.counters["longest_later_ms"] = double(longestLater.wall) / 1e6;
    state.counters["longest_later_cpu_ms"] = double(longestLater.cpu) / 1e6;
}
BENCHMARK(BM_MainWindowAfterNewCatalog)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
