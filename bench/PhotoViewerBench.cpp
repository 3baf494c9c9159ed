/*
 * Measures how fast large photos are decoded, shown and painted. The picture lists come from
 * shared helpers and are built before the timed loops, which then cycle through them by index. The
 * decoding pair reads the same files at the same target size, so their figures compare directly.
 * The stepping run drives a real preview view by pumping the event loop by hand, and reports its
 * findings through counters rather than through its total time. The slideshow pair shares one
 * painting routine that feeds the canvas a clock of its own.
 */
#include "BenchApplication.h"
#include "BenchPhotos.h"
#include "BenchStoreSetup.h"
#include "platform/ThumbnailReader.h"
#include "store/Images.h"
#include "store/TimerSource.h"
#include "viewer/PhotoPreviewView.h"
#include "viewer/SlideshowCanvas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>

// The photo viewer with 24-megapixel JPEGs (6000 × 4000): decoding at the size the screen needs against
// a full decode then scaling; stepping through 200 photos at one step per 300 ms, counting the steps
// whose 2200-pixel picture is on screen within one frame (16 ms) of the step and the main thread's
// longest stall; and painting slideshow frames at 1920 × 1080 during a fade and a camera drift.

namespace {

constexpr int photoCount = 200;
constexpr int pictureCount = 8;

QStringList largePictures()
{
    return benchPhotos({QStringLiteral("viewer-24mp"), pictureCount, 6000, 4000, 90, false});
}

// 200 photos, each a link of its own to one of the large pictures, so that every step decodes a file.
QList<Photo> steppedPhotos()
{
    // Only eight distinct pictures are made, and links spread them over the 200 photos: photo 9
    // points to picture 9 % 8 = 1. The paths still differ, so nothing keyed by path can take two
    // photos for one.
    const QStringList pictures = largePictures();
    const QStringList thumbnails =
        benchPhotos({QStringLiteral("viewer-thumbnails"), pictureCount, 500, 333, 82, false});
    const QDir links(benchFolder(QStringLiteral("viewer-links")));
    QList<Photo> photos;
    for (int i = 0; i < photoCount; ++i) {
        Photo photo{.id = QStringLiteral("p%1").arg(i),
                    .root = QStringLiteral("r1"),
                    .rel = QStringLiteral("photo-%1.jpg").arg(i),
                    .stamp = QStringLiteral("s"),
                    .width = 6000,
                    .height = 4000};
        photo.path = links.filePath(photo.rel);
        photo.thumb = links.filePath(QStringLiteral("thumb-%1.jpg").arg(i));
        // A link that is already there is kept, so a folder filled earlier is used again as it
        // stands.
        if (!QFileInfo::exists(photo.path))
            QFile::link(pictures[i % pictureCount], photo.path);
        if (!QFileInfo::exists(photo.thumb))
            QFile::link(thumbnails[i % pictureCount], photo.thumb);
        photos.append(photo);
    }
    return photos;
}

void BM_DecodeAtScreenSize(benchmark::State &state)
{
    const QStringList pictures = largePictures();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ThumbnailReader::read(pictures[i++ % pictureCount], 2200));
}

void BM_FullDecodeThenScale(benchmark::State &state)
{
    const QStringList pictures = largePictures();
    int i = 0;
    for (auto _ : state) {
        // Decodes all 6000 × 4000 pixels before scaling. The ratio is kept, so the 2200 box yields
        // about 2200 × 1466, with the longer side equal to the limit given to the reader in the
        // benchmark above.
        const QImage full(pictures[i++ % pictureCount]);
        benchmark::DoNotOptimize(full.scaled(2200, 2200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void BM_SteppingEvery300ms(benchmark::State &state)
{
    benchApplication();
    static const QList<Photo> photos = steppedPhotos();
    QTemporaryDir settings;
    Store store(benchStoreSetup(settings));
    Catalog catalog = Catalog::empty();
    catalog.roots = {Root{.id = QStringLiteral("r1"), .path = QDir::tempPath(), .online = true}};
    catalog.photos = photos;
    store.setData(catalog);
    for (auto _ : state) {
        // Made anew in each iteration, so no decoded picture carries over. The view takes the
        // image store and the pool by reference and is declared after them, so it is destroyed
        // first.
        Images images(Images::costLimit, Images::workerCount);
        QThreadPool checks;
        PhotoPreviewView view(store, images, checks, {.originalPhoto = photos[0], .navigationPhotos = photos},
                              {});
        view.resize(PhotoPreviewView::sheetSize);
        view.show();
        int ready = 0;
        qint64 longestStall = 0;
        QElapsedTimer slice;
        // Runs the event loop until the time is up or `done` answers true; an empty `done` means
        // the whole time. The condition is asked before each pass, so a picture that is already
        // loaded counts without any event being handled. Each pass is asked to stop after 1 ms, so
        // a much longer slice means that one handler held the main thread.
        const auto pumpFor = [&](qint64 milliseconds, const std::function<bool()> &done) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < milliseconds && !(done && done())) {
                slice.start();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                longestStall = std::max(longestStall, slice.nsecsElapsed());
            }
        };
        pumpFor(300, {});
        for (int step = 1; step < photoCount; ++step) {
            // The step itself runs on the main thread outside the pump, so it is timed separately
            // for the longest stall.
            slice.start();
            view.model().move(1);
            longestStall = std::max(longestStall, slice.nsecsElapsed());
            bool shown = false;
            // A width of 2200 tells the screen-size picture from the 500-pixel thumbnail. `shown`
            // keeps the answer of the last check.
            pumpFor(16, [&] { return shown = view.model().loadedImage().width() >= 2200; });
            ready += shown ? 1 : 0;
            // With the first wait used in full, 16 + 284 gives the 300 ms of one step.
            pumpFor(284, {});
        }
        // The loop starts at photo 1, so 200 photos make 199 steps.
        state.counters["ready_share"] = double(ready) / (photoCount - 1);
        state.counters["longest_stall_ms"] = double(longestStall) / 1e6;
    }
}

void paintTransition(benchmark::State &state, const QString &mode)
{
    benchApplication();
    const QImage first = ThumbnailReader::read(largePictures()[0], 2200);
    const QImage second = ThumbnailReader::read(largePictures()[1], 2200);
    double now = 0;
    // The canvas reads its time through this reference, so assigning `now` moves the animation
    // without any real waiting.
    SlideshowCanvas canvas(QtTimerSource::shared(), [&now] { return now; });
    canvas.resize(1920, 1080);
    canvas.show(first, QStringLiteral("a"), 0, mode, true, 5);
    canvas.show(second, QStringLiteral("b"), 1, mode, true, 5);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The time goes forward 16 ms a frame and wraps at 1.3 s, so about 81 frames pass before the
    // transition starts over.
    for (auto _ : state) {
        // Within the fade, frame by frame.
        now = std::fmod(now + 0.016, 1.3);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.paintFrame(painter, QRectF(0, 0, 1920, 1080));
    }
}

void BM_SlideshowFadeFrame(benchmark::State &state)
{
    paintTransition(state, QStringLiteral("fade"));
}

void BM_SlideshowCameraFrame(benchmark::State &state)
{
    paintTransition(state, QStringLiteral("camera"));
}

} // namespace

BENCHMARK(BM_DecodeAtScreenSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond);
// One iteration already takes about a minute (199 steps of 300 ms), hence the fixed count.
BENCHMARK(BM_SteppingEvery300ms)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SlideshowFadeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlideshowCameraFrame)->Unit(benchmark::kMillisecond);
