#include "BenchPhotos.h"
#include "platform/ThumbnailReader.h"
#include "store/Images.h"

#include <QImageReader>
#include <QThreadPool>
#include <benchmark/benchmark.h>

// Thumbnails of 500 pixels for a folder of 200 photographs of 12 megapixels, three decodes at a time as
// in the application: the image cache (reduced-scale JPEG decoding) against decoding every file at full
// size and scaling it down.

namespace {

constexpr int photoCount = 200;
constexpr int photoWidth = 4000;
constexpr int photoHeight = 3000;
constexpr int thumbnailSize = 500;

const QStringList &photos()
{
    static const QStringList paths = benchPhotos(
        {QStringLiteral("thumbnail-bench-photos"), photoCount, photoWidth, photoHeight, 88, true});
    return paths;
}

// Makes every photo's thumbnail on `workers` and checks that each came out at the asked size.
bool makeAll(QThreadPool &workers, const std::function<QImage(const QString &)> &thumbnail)
{
    const QStringList &paths = photos();
    std::atomic<int> made = 0;
    for (const QString &path : paths) {
        workers.start([&made, &thumbnail, path] {
            QImage image = thumbnail(path);
            if (std::max(image.width(), image.height()) == thumbnailSize)
                ++made;
        });
    }
    workers.waitForDone();
    return made == paths.size();
}

void runOnThreeWorkers(benchmark::State &state, const std::function<QImage(const QString &)> &thumbnail)
{
    photos();
    QThreadPool workers;
    workers.setMaxThreadCount(Images::workerCount);
    for (auto _ : state) {
        if (!makeAll(workers, thumbnail)) {
            state.SkipWithError("a thumbnail was not made");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * photoCount);
}

// The application's path: the image cache on its own three workers, fresh for every round so that
// every photo is decoded.
void BM_ImageCacheThumbnails(benchmark::State &state)
{
    photos();
    for (auto _ : state) {
        Images images;
        if (!makeAll(images.workers(),
                     [&images](const QString &path) { return images.load(path, thumbnailSize); })) {
            state.SkipWithError("a thumbnail was not made");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * photoCount);
}

// The same reader without the cache around it.
void BM_ScaledDecodeThumbnails(benchmark::State &state)
{
    runOnThreeWorkers(state, [](const QString &path) { return ThumbnailReader::read(path, thumbnailSize); });
}

// The naive reference: decode the whole photograph, then scale it down smoothly.
void BM_FullDecodeThenScaleThumbnails(benchmark::State &state)
{
    runOnThreeWorkers(state, [](const QString &path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        QImage full = reader.read();
        return full.scaled(thumbnailSize, thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    });
}

} // namespace

BENCHMARK(BM_ImageCacheThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ScaledDecodeThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FullDecodeThenScaleThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
