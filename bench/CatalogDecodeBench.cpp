#include "QJsonCatalogDecoder.h"
#include "model/BackendJsonDecoder.h"
#include "support/SyntheticCatalog.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

// Decoding one "catalog" message of a 100 000-photo archive, as the message reader does off the main
// thread: parse the line, take its "catalog" value, decode it into a Catalog; plainly, as at start-up,
// and against the catalog on show, as after a command.

namespace {

constexpr qsizetype photoCount = 100000;

QByteArray messageLine(SyntheticCatalog::JsonStyle style)
{
    QByteArray line = SyntheticCatalog::messageLine(SyntheticCatalog::make(photoCount), style);
    // The reader's line buffers keep spare capacity, so the parser can read the line where it lies.
    line.reserve(line.size() + 64);
    return line;
}

// Whether freed memory goes back to the system between decodes, as the store's trim after each
// catalog does; then every decode meets pages it touches for the first time.
enum class Memory
{
    Reused,
    Trimmed
};

// As in the application, the previous catalog is still alive while the next one is decoded, so the
// decoder works in fresh memory; freeing the one before is the receiver's cost and is not timed.
void replaceUntimed(benchmark::State &state, std::optional<Catalog> &previous,
                    std::optional<Catalog> &catalog, Memory memory = Memory::Reused)
{
    state.PauseTiming();
    previous = std::move(catalog);
    catalog.reset();
    if (memory == Memory::Trimmed)
        malloc_trim(0);
    state.ResumeTiming();
}

// The value of a parsed message's "catalog" key.
std::optional<simdjson::dom::element> catalogValue(BackendJsonDecoder &decoder, const QByteArray &line)
{
    const std::optional<simdjson::dom::element> message = decoder.parse(line);
    simdjson::dom::element value;
    if (!message || (*message)["catalog"].get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

void decodeWithSimdjson(benchmark::State &state, SyntheticCatalog::JsonStyle style,
                        Memory memory = Memory::Reused)
{
    const QByteArray line = messageLine(style);
    BackendJsonDecoder decoder;
    std::optional<Catalog> previous;
    for (auto _ : state) {
        const std::optional<simdjson::dom::element> value = catalogValue(decoder, line);
        if (!value) {
            state.SkipWithError("catalog message did not parse");
            return;
        }
        std::optional<Catalog> catalog = decodedJson<Catalog>(*value);
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        benchmark::DoNotOptimize(catalog);
        replaceUntimed(state, previous, catalog, memory);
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

// The catalog after a command, decoded against the photos, faces and place records of the one on show
// (the message reader's earlier catalog), in memory trimmed between decodes. `change` turns the catalog on
// show into the next one.
void decodeAgainstEarlier(benchmark::State &state, void (*change)(Catalog &))
{
    Catalog next = SyntheticCatalog::make(photoCount);
    Catalog earlier;
    {
        BackendJsonDecoder decoder;
        const std::optional<simdjson::dom::element> value =
            catalogValue(decoder, messageLine(SyntheticCatalog::JsonStyle::Compact));
        const std::optional<Catalog> shown = value ? decodedJson<Catalog>(*value) : std::nullopt;
        if (!shown) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        earlier.photos = shown->photos;
        earlier.faces = shown->faces;
        earlier.locations = shown->locations;
    }
    change(next);
    QByteArray line = SyntheticCatalog::messageLine(next);
    line.reserve(line.size() + 64);
    BackendJsonDecoder decoder;
    std::optional<Catalog> previous;
    for (auto _ : state) {
        const std::optional<simdjson::dom::element> value = catalogValue(decoder, line);
        std::optional<Catalog> catalog = value ? decodedJson(*value, earlier) : std::nullopt;
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        benchmark::DoNotOptimize(catalog);
        replaceUntimed(state, previous, catalog, Memory::Trimmed);
    }
}

void unchanged(Catalog &) {}
void renameMiddlePhoto(Catalog &catalog)
{
    catalog.photos[catalog.photos.size() / 2].rel += QStringLiteral(" (2)");
}
void renameFirstPhoto(Catalog &catalog)
{
    catalog.photos[0].rel += QStringLiteral(" (2)");
}

} // namespace

BENCHMARK_CAPTURE(decodeWithSimdjson, compactTrimmed, SyntheticCatalog::JsonStyle::Compact, Memory::Trimmed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeAgainstEarlier, unchanged, unchanged)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeAgainstEarlier, middlePhotoRenamed, renameMiddlePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeAgainstEarlier, firstPhotoRenamed, renameFirstPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithSimdjson, compact, SyntheticCatalog::JsonStyle::Compact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithSimdjson, pythonDefault, SyntheticCatalog::JsonStyle::PythonDefault)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQJsonDocument, compact, SyntheticCatalog::JsonStyle::Compact)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWithQJsonDocument, pythonDefault, SyntheticCatalog::JsonStyle::PythonDefault)
    ->Unit(benchmark::kMillisecond);
