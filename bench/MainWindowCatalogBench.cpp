#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "mainwindow/MainWindowContent.h"
#include "support/EventLoopWait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <ctime>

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
            settle();
        } while (store.process());
    }

    // The longest single pass of the event loop, in wall time and in the main thread's own CPU time
    // (which a busy machine does not stretch), in nanoseconds.
    struct Longest
    {
        qint64 wall = 0;
        qint64 cpu = 0;
    };

    // Runs the event loop until the pool is idle and nothing is posted; answers the longest single
    // pass of the event loop on the way.
    static Longest settle()
    {
        Longest longest;
        for (int quiet = 0; quiet < 3;) {
            QThreadPool::globalInstance()->waitForDone();
            QElapsedTimer pass;
            pass.start();
            const qint64 cpuBefore = threadCpuNanoseconds();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const qint64 spent = pass.nsecsElapsed();
            longest.wall = std::max(longest.wall, spent);
            longest.cpu = std::max(longest.cpu, threadCpuNanoseconds() - cpuBefore);
            quiet = spent < 200000 ? quiet + 1 : 0;
        }
        return longest;
    }

    static qint64 threadCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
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
    Fixture::Longest longestLater;
    for (auto _ : state) {
        state.PauseTiming();
        f.store.setPreparedIndex(CatalogIndex(f.catalogs[next], &f.store.index()));
        state.ResumeTiming();
        f.store.setData(f.catalogs[next]);
        state.PauseTiming();
        const Fixture::Longest later = Fixture::settle();
        longestLater.wall = std::max(longestLater.wall, later.wall);
        longestLater.cpu = std::max(longestLater.cpu, later.cpu);
        next = 1 - next;
        state.ResumeTiming();
    }
    state.counters["longest_later_ms"] = double(longestLater.wall) / 1e6;
    state.counters["longest_later_cpu_ms"] = double(longestLater.cpu) / 1e6;
}
BENCHMARK(BM_MainWindowAfterNewCatalog)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
