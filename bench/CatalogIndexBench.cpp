#include "model/CatalogIndex.h"
#include "model/PhotoListCache.h"
#include "support/SyntheticCatalog.h"

#include <benchmark/benchmark.h>
#include <optional>

// Building the catalog index of a 100 000-photo archive (150 000 faces, 3 333 people), fresh and
// again after one face decision, making one photo order on first use, and filtering the grid's list
// by a search fragment.

namespace {

constexpr qsizetype photoCount = 100000;

const Catalog &catalog()
{
    static const Catalog value = SyntheticCatalog::make(photoCount);
    return value;
}

// The catalog after one face was confirmed, as the store merges a decision: the face leaves its place
// and its new state is appended at the end of the list.
Catalog withOneFaceDecided(Catalog changed)
{
    Face face = changed.faces.takeAt(changed.faces.size() / 2);
    face.confirmed = face.confirmed == 0 ? 1 : 0;
    changed.faces.append(face);
    return changed;
}

// The same change as a whole new catalog would carry it: the face changed where it stands.
Catalog withOneFaceChangedInPlace(Catalog changed)
{
    Face &face = changed.faces[changed.faces.size() / 2];
    face.confirmed = face.confirmed == 0 ? 1 : 0;
    return changed;
}

// Builds the index in each iteration; dropping the one built before is not part of the build (the
// store drops its old index elsewhere), so it happens with the clock stopped.
void build(benchmark::State &state, const Catalog &from, const CatalogIndex *previous)
{
    std::optional<CatalogIndex> index;
    for (auto _ : state) {
        index.emplace(from, previous);
        benchmark::DoNotOptimize(index);
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
}

void indexFresh(benchmark::State &state)
{
    build(state, catalog(), nullptr);
}
BENCHMARK(indexFresh)->Unit(benchmark::kMillisecond);

// The store merges a "decision" answer into a copy of its catalog: the photo list is the same shared
// data as the previous index saw, and the face list differs by one face moved to its end.
void indexAfterDecisionMerge(benchmark::State &state)
{
    const CatalogIndex previous(catalog());
    const Catalog changed = withOneFaceDecided(catalog());
    build(state, changed, &previous);
}
BENCHMARK(indexAfterDecisionMerge)->Unit(benchmark::kMillisecond);

// A whole new "catalog" message after a face command: equal photos, but decoded anew, so the photo
// and face lists are compared record by record; the face tables are patched at the changed face.
void indexAfterNewCatalogMessage(benchmark::State &state)
{
    const CatalogIndex previous(catalog());
    const Catalog changed = withOneFaceChangedInPlace(SyntheticCatalog::make(photoCount));
    build(state, changed, &previous);
}
BENCHMARK(indexAfterNewCatalogMessage)->Unit(benchmark::kMillisecond);

// A whole new "catalog" message after a photo was renamed: one photo changed where it stands, its file
// name with it, so the index is patched and the photo put back into the name orders.
void indexAfterOnePhotoRenamed(benchmark::State &state)
{
    const CatalogIndex previous(catalog());
    // The grid has asked for its order, which the patched index then makes too.
    previous.photoOrder(PhotoOrder::NameAscending);
    Catalog changed = catalog();
    changed.photos[0].rel = QStringLiteral("Переименовано/Снимок.jpg");
    build(state, changed, &previous);
}
BENCHMARK(indexAfterOnePhotoRenamed)->Unit(benchmark::kMillisecond);

// What the main thread does when the user picks another sort order: that order's photos made from
// its places, on first use.
void photoOrderOnFirstUse(benchmark::State &state)
{
    // Each index is taken over from the first one (the same photo list), with no order made.
    const CatalogIndex first(catalog());
    std::optional<CatalogIndex> index;
    for (auto _ : state) {
        state.PauseTiming();
        index.reset();
        index.emplace(catalog(), &first);
        state.ResumeTiming();
        benchmark::DoNotOptimize(index->photoOrder(PhotoOrder::DateDescending));
    }
}
BENCHMARK(photoOrderOnFirstUse)->Unit(benchmark::kMillisecond);

void searchAllPhotos(benchmark::State &state, const QString &fragment)
{
    const CatalogIndex index(catalog());
    qsizetype found = 0;
    for (auto _ : state) {
        // A new cache each time, so every call filters.
        PhotoListCache cache;
        const QList<Photo> photos =
            cache.photos(index, fragment, std::nullopt, PhotoOrder::NameAscending, {}, {}, {});
        found = photos.size();
        benchmark::DoNotOptimize(photos);
    }
    state.counters["found"] = double(found);
}
BENCHMARK_CAPTURE(searchAllPhotos, cyrillicWord, QStringLiteral("Закат"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAllPhotos, fileName, QStringLiteral("img_123"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchAllPhotos, personName, QStringLiteral("анна"))->Unit(benchmark::kMillisecond);
// A fragment most photos hold: the pass over the whole sorted list.
BENCHMARK_CAPTURE(searchAllPhotos, broad, QStringLiteral("img"))->Unit(benchmark::kMillisecond);

} // namespace
