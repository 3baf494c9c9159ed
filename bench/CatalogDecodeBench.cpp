#include "QJsonCatalogDecoder.h"
#include "model/BackendJsonDecoder.h"
#include "support/SyntheticCatalog.h"

#include <benchmark/benchmark.h>

// Decoding one "catalog" message of a 100 000-photo archive, as the message reader does off the main
// thread: parse the line, take its "catalog" value, decode it into a Catalog.

namespace {

constexpr qsizetype photoCount = 100000;

QByteArray messageLine(SyntheticCatalog::JsonStyle style)
{
    QByteArray line = SyntheticCatalog::messageLine(SyntheticCatalog::make(photoCount), style);
    // The reader's line buffers keep spare capacity, so the parser can read the line where it lies.
    line.reserve(line.size() + 64);
    return line;
}

// As in the application, the previous catalog is still alive while the next one is decoded, so the
// decoder works in fresh memory; freeing the one before is the receiver's cost and is not timed.
void replaceUntimed(benchmark::State &state, std::optional<Catalog> &previous,
                    std::optional<Catalog> &catalog)
{
    state.PauseTiming();
    previous = std::move(catalog);
    catalog.reset();
    state.ResumeTiming();
}

void decodeWithSimdjson(benchmark::State &state, SyntheticCatalog::JsonStyle style)
{
    const QByteArray line = messageLine(style);
    BackendJsonDecoder decoder;
    std::optional<Catalog> previous;
    for (auto _ : state) {
        const std::optional<simdjson::dom::element> message = decoder.parse(line);
        simdjson::dom::element value;
        if (!message || (*message)["catalog"].get(value) != simdjson::SUCCESS) {
            state.SkipWithError("catalog message did not parse");
            return;
        }
        std::optional<Catalog> catalog = decodedJson<Catalog>(value);
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        benchmark::DoNotOptimize(catalog);
        replaceUntimed(state, previous, catalog);
    }
    state.SetBytesProcessed(state.iterations() * line.size());
    state.counters["MB"] = double(line.size()) / 1e6;
}

void decodeWithQJsonDocument(benchmark::State &state, SyntheticCatalog::JsonStyle style)
{
    const QByteArray line = messageLine(style);
    std::optional<Catalog> previous;
    for (auto _ : state) {
        std::optional<Catalog> catalog = decodeCatalogWithQJson(line);
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        benchmark::DoNotOptimize(catalog);
        replaceUntimed(state, previous, catalog);
    }
    state.SetBytesProcessed(state.iterations() * line.size());
    state.counters["MB"] = double(line.size()) / 1e6;
}

} // namespace

BENCHMARK_CAPTURE(decodeWithSimdjson, compact, SyntheticCatalog::JsonStyle::Compact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithSimdjson, pythonDefault, SyntheticCatalog::JsonStyle::PythonDefault)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQJsonDocument, compact, SyntheticCatalog::JsonStyle::Compact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQJsonDocument, pythonDefault, SyntheticCatalog::JsonStyle::PythonDefault)
    ->Unit(benchmark::kMillisecond);
