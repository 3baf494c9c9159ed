#include "platform/ThumbnailReader.h"
#include "store/Images.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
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

// The photographs are made once and kept beside the benchmark, since encoding them takes a while.
QStringList photoFolder()
{
    const QString folder =
        QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path())
            .filePath(QStringLiteral("thumbnail-bench-photos"));
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < photoCount; ++i)
        paths.append(QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    if (std::all_of(paths.begin(), paths.end(), [](const QString &p) { return QFileInfo(p).size() > 0; }))
        return paths;

    const QImage base = TestImages::photoLikePicture(photoWidth, photoHeight, 1);
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (int i = 0; i < photoCount; ++i) {
        pool.start([&base, path = paths[i], i] {
            QImage image = base.copy();
            QPainter painter(&image);
            painter.fillRect((i * 97) % (photoWidth - 600), (i * 53) % (photoHeight - 600), 600, 600,
                             QColor::fromHsv((i * 29) % 360, 200, 220));
            painter.end();
            // Every fourth photograph is stored turned, as cameras do.
            TestImages::writeFile(path, TestImages::jpeg(image, i % 4 == 0 ? 6 : 1, 88));
        });
    }
    pool.waitForDone();
    return paths;
}

const QStringList &photos()
{
    static const QStringList paths = photoFolder();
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
