#include "ResidentMemory.h"
#include "model/BackendJsonDecoder.h"
#include "support/SyntheticCatalog.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>

// Parsing the "catalog" line of a 100 000-photo archive into a parser whose buffers were kept from the
// last parse, into a fresh parser, and into one prepared as a command's reader prepares it while the
// backend works (`prepare_ms`, not timed). A run with GLIBC_TUNABLES as the program sets it
// (HugePageHeap) shows what the program meets; without huge pages every fresh 4 KiB page costs a
// fault of its own.

namespace {

constexpr qsizetype photoCount = 100000;

const QByteArray &catalogLine()
{
    static const QByteArray line = [] {
        QByteArray text = SyntheticCatalog::messageLine(SyntheticCatalog::make(photoCount));
        // The reader's line buffers keep room for the parser's padding.
        text.reserve(text.size() + 64);
        return text;
    }();
    return line;
}

void parseIntoKeptBuffers(benchmark::State &state)
{
    BackendJsonDecoder decoder;
    decoder.parse(catalogLine());
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.parse(catalogLine()));
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(parseIntoKeptBuffers)->Unit(benchmark::kMillisecond)->Iterations(5);

void parseIntoFreshBuffers(benchmark::State &state)
{
    catalogLine();
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        BackendJsonDecoder decoder;
        benchmark::DoNotOptimize(decoder.parse(catalogLine()));
    }
}
BENCHMARK(parseIntoFreshBuffers)->Unit(benchmark::kMillisecond)->Iterations(5);

void parseIntoPreparedBuffers(benchmark::State &state)
{
    // What the last long text filled is remembered by its parse.
    BackendJsonDecoder().parse(catalogLine());
    double prepared = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        BackendJsonDecoder decoder;
        const auto started = std::chrono::steady_clock::now();
        decoder.prepare();
        prepared +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const double before = residentMegabytes();
        state.ResumeTiming();
        benchmark::DoNotOptimize(decoder.parse(catalogLine()));
        state.PauseTiming();
        // Pages the parse still had to take: what prepare() missed.
        added += residentMegabytes() - before;
        state.ResumeTiming();
    }
    state.counters["prepare_ms"] = prepared / double(state.iterations());
    state.counters["parse_added_rss_mb"] = added / double(state.iterations());
}
BENCHMARK(parseIntoPreparedBuffers)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
