#include "BenchStoreSetup.h"
#include "store/MessageDecoder.h"
#include "store/Store.h"
#include "support/FakeBackend.h"
#include "support/SyntheticCatalog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

// How long the main thread is blocked when a 100 000-photo catalog arrives: the reader has decoded and
// indexed it on its own thread, so the store only lays folder availability over it and swaps it in.

namespace {

constexpr qsizetype photoCount = 100000;

double threadCpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Arrival
{
    Catalog catalog;
    CatalogMessage message;
};

// What the reader hands over: decoded and indexed off the main thread, against the previous index.
CatalogMessage decodedOnTheReadersThread(const QByteArray &line, const CatalogIndex &previous)
{
    MessageDecoder decoder(
        CommandContext{{QStringLiteral("list")}, false}, [] { return 0.0; }, previous);
    return std::get<CatalogMessage>(decoder.handleLine(line).first());
}

// The applier of the "catalog" message on the main thread, timed on its own.
void catalogArrivalOnTheMainThread(benchmark::State &state)
{
    ensureQtApplication();
    QTemporaryDir settings;
    Store store(benchStoreSetup(settings));
    const Catalog catalog = SyntheticCatalog::make(photoCount);
    const QByteArray line = SyntheticCatalog::messageLine(catalog);
    const CommandContext command{{QStringLiteral("list")}, false};
    // The first catalog of the run and every later one (compared with the one on show).
    store.applyMessage(decodedOnTheReadersThread(line, store.index()), command);
    for (auto _ : state) {
        state.PauseTiming();
        CatalogMessage message = decodedOnTheReadersThread(line, store.index());
        state.ResumeTiming();
        store.applyMessage(message, command);
        state.PauseTiming();
        message = {};
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["photos"] = double(store.data().photos.size());
}
BENCHMARK(catalogArrivalOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The whole road through a real process: the longest stretch the main thread's event loop was kept
// from running while the fake backend's catalog line was read, decoded, indexed and published.
void longestMainThreadStallThroughTheBackend(benchmark::State &state)
{
    StoreOnSyntheticCatalog bench(QStringLiteral("list"), photoCount);
    Store &store = bench.store;
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 worst = 0;
        double worstCpu = 0;
        double cpuAtTick = threadCpuMilliseconds();
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double cpu = threadCpuMilliseconds();
            if (sinceTick.nsecsElapsed() > worst) {
                worst = sinceTick.nsecsElapsed();
                worstCpu = cpu - cpuAtTick;
            }
            cpuAtTick = cpu;
            sinceTick.restart();
        });
        store.run({QStringLiteral("list")});
        sinceTick.start();
        tick.start();
        waitUntil([&] { return !store.process(); }, 120000);
        tick.stop();
        if (double(worst) / 1e6 > longest) {
            longest = double(worst) / 1e6;
            longestCpu = worstCpu;
        }
    }
    state.counters["longest_stall_ms"] = longest;
    // The main thread's own work within that stall; the rest is the machine giving its time elsewhere.
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["photos"] = double(store.data().photos.size());
}
BENCHMARK(longestMainThreadStallThroughTheBackend)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
