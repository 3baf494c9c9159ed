#include "BenchStoreSetup.h"
#include "ResidentMemory.h"
#include "store/Store.h"
#include "support/SyntheticCatalog.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <malloc.h>

// Resident memory over repeated full synchronisations: a real store on the fake backend receives the
// catalog of 20 000 photos ten times, one right after the other, as while the user works; the resident
// size after each must stay flat once the first catalog is in, and once the store has been quiet for
// its delay it must be down to what a trim leaves.

namespace {

constexpr qsizetype photoCount = 20000;
constexpr int syncCount = 10;

void residentMemoryOverRepeatedSyncs(benchmark::State &state)
{
    StoreOnSyntheticCatalog bench(QStringLiteral("sync-files"), photoCount);
    Store &store = bench.store;
    QList<double> resident;
    for (auto _ : state) {
        for (int sync = 0; sync < syncCount; ++sync) {
            store.run({QStringLiteral("sync-files")});
            waitUntil([&] { return !store.process(); }, 120000);
            // The replaced catalog is released on a pool thread; measure once it is gone.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            resident.append(residentMegabytes());
        }
    }
    // The hand-back of free memory runs on the pool once the store has been quiet for its delay.
    waitUntil([] { return false; }, int(StoreSetup().memoryReleaseDelay.count()) + 1000);
    QThreadPool::globalInstance()->waitForDone();
    state.counters["rss_quiet_mb"] = residentMegabytes();
    for (int sync = 0; sync < resident.size(); ++sync)
        state.counters[QStringLiteral("rss_mb_%1").arg(sync + 1, 2, 10, QChar(u'0')).toStdString()] =
            resident[sync];
    state.counters["growth_mb"] = resident.last() - resident.first();
    // The second catalog is the first to replace one; from there on nothing should be added.
    state.counters["growth_after_second_mb"] = resident.last() - resident[1];
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_in_use_mb"] = double(heap.uordblks) / (1 << 20);
    state.counters["photos"] = double(store.data().photos.size());
}
BENCHMARK(residentMemoryOverRepeatedSyncs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
