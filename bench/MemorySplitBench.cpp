#include "ResidentMemory.h"
#include "model/BackendJsonDecoder.h"
#include "model/CatalogIndex.h"
#include "support/SyntheticCatalog.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <optional>

// Where the memory of a 100 000-photo archive goes in the reader's and the store's hands: the parser's
// buffers after parsing the "catalog" line, the decoded catalog, its index, the one photo order the
// grid asks for, and a second catalog with its index built while the first is still kept, as after a
// command; then what the first ones and the parser give back. Each step's figure is the heap it added
// (what malloc hands out, independent of the load and of huge pages) and the resident size it added.
// KESTRELA_BENCH_ANSWER names a file holding the stand-in's "list" answer to split instead of the
// synthetic catalog (bench/backend_road.py --fill makes the catalog of the start-to-grid run).

namespace {

constexpr qsizetype photoCount = 100000;

double heapMegabytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1 << 20);
}

class Steps
{
public:
    explicit Steps(benchmark::State &state) : m_state(state) { mark(); }

    // Books what was added since the last step under `name`.
    void step(const char *name)
    {
        const double heap = heapMegabytes();
        const double resident = residentMegabytes();
        m_state.counters[std::string(name) + "_heap_mb"] = heap - m_heap;
        m_state.counters[std::string(name) + "_rss_mb"] = resident - m_resident;
        mark();
    }

private:
    void mark()
    {
        m_heap = heapMegabytes();
        m_resident = residentMegabytes();
    }

    benchmark::State &m_state;
    double m_heap = 0;
    double m_resident = 0;
};

std::optional<Catalog> decodeLine(BackendJsonDecoder &decoder, const QByteArray &line)
{
    const std::optional<simdjson::dom::element> message = decoder.parse(line);
    simdjson::dom::element value;
    if (!message || (*message)["catalog"].get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return decodedJson<Catalog>(value);
}

// The "catalog" line of the stand-in's answer in KESTRELA_BENCH_ANSWER (its "list" output saved to a
// file), else of the synthetic catalog.
QByteArray catalogLine()
{
    const QString answer = qEnvironmentVariable("KESTRELA_BENCH_ANSWER");
    if (answer.isEmpty())
        return SyntheticCatalog::messageLine(SyntheticCatalog::make(photoCount));
    QFile file(answer);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("{\"catalog\""))
            return line;
    return {};
}

// What each of the catalog's long lists holds: the heap freed as each is let go in turn.
void catalogListSplit(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray line = catalogLine();
        line.reserve(line.size() + 64);
        BackendJsonDecoder decoder;
        std::optional<Catalog> catalog = decodeLine(decoder, line);
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        const auto drop = [&](const char *name, auto &list) {
            malloc_trim(0);
            const double before = heapMegabytes();
            list = {};
            state.counters[std::string(name) + "_heap_mb"] = before - heapMegabytes();
        };
        drop("places", catalog->locations);
        drop("faces", catalog->faces);
        drop("photos", catalog->photos);
        drop("people", catalog->people);
    }
}
BENCHMARK(catalogListSplit)->Unit(benchmark::kMillisecond)->Iterations(1);

void memorySplit(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray line = catalogLine();
        line.reserve(line.size() + 64);
        malloc_trim(0);
        Steps steps(state);
        std::optional<BackendJsonDecoder> decoder(std::in_place);
        if (!decoder->parse(line)) {
            state.SkipWithError("catalog message did not parse");
            return;
        }
        steps.step("a_parser");
        std::optional<Catalog> catalog = decodeLine(*decoder, line);
        if (!catalog) {
            state.SkipWithError("catalog did not decode");
            return;
        }
        steps.step("b_catalog");
        std::optional<CatalogIndex> index(std::in_place, *catalog);
        steps.step("c_index");
        index->photoOrder(PhotoOrder::NameAscending);
        steps.step("c_shown_order");
        std::optional<Catalog> next = decodeLine(*decoder, line);
        steps.step("d_next_catalog");
        std::optional<CatalogIndex> nextIndex(std::in_place, *next, &*index);
        steps.step("e_next_index");
        state.counters["rss_both_kept_mb"] = residentMegabytes();
        index.reset();
        catalog.reset();
        malloc_trim(0);
        steps.step("f_previous_dropped");
        decoder.reset();
        malloc_trim(0);
        steps.step("g_parser_released");
        state.counters["line_mb"] = double(line.size()) / (1 << 20);
        state.counters["rss_total_mb"] = residentMegabytes();
    }
}
BENCHMARK(memorySplit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
