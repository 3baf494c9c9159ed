#include "BenchApplication.h"
#include "BenchPhotos.h"
#include "grid/PhotoGridView.h"
#include "store/Images.h"
#include "support/SyntheticCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

// A fling across a grid of 20 000 photos in a 1200 × 800 window with 190-point cards: the grid scrolls
// to every screenful in turn and paints it without waiting for any picture, then stops. Timed is the wait
// from the stop until every card of the last screen has its picture in the image cache, on its three workers.
// The thumbnail files are real 500-pixel JPEGs as the backend writes them: 200 pictures, each reached through
// 100 links, so that every photo has a file of its own to decode.

namespace {

constexpr int photoCount = 20000;
constexpr int pictureCount = 200;

QList<Photo> flingPhotos()
{
    const QStringList pictures =
        benchPhotos({QStringLiteral("thumbnail-fling-pictures"), pictureCount, 500, 375, 82, false});
    const QDir links(benchFolder(QStringLiteral("thumbnail-fling-links")));
    QList<Photo> photos = SyntheticCatalog::make(photoCount).photos;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        photos[i].thumb = links.filePath(QStringLiteral("thumb-%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(photos[i].thumb))
            QFile::link(pictures[i % pictureCount], photos[i].thumb);
    }
    return photos;
}

bool lastScreenLoaded(const PhotoGridView &view, Images &images)
{
    const ViewRect visible = view.visibleContent();
    const auto [first, end] = view.layout().cardsBetween(visible.y, visible.y + visible.height);
    for (qsizetype i = first; i < end; ++i)
        if (!images.cached(view.photos()[i].thumb))
            return false;
    return true;
}

void BM_LastScreenAfterFling(benchmark::State &state)
{
    benchApplication();
    static const QList<Photo> photos = flingPhotos();
    double flingSeconds = 0;
    for (auto _ : state) {
        Images images(Images::costLimit, Images::workerCount);
        PhotoGridView view;
        view.setImages(images);
        view.resize(1200, 800);
        view.show();
        view.setPhotos(photos);
        QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QScrollBar *bar = view.verticalScrollBar();
        QElapsedTimer fling;
        fling.start();
        for (int y = 0;; y += bar->pageStep()) {
            bar->setValue(y);
            QPainter painter(&target);
            view.paintContent(painter, view.viewport()->rect());
            if (y >= bar->maximum())
                break;
        }
        flingSeconds += double(fling.nsecsElapsed()) / 1e9;

        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (lastScreenLoaded(view, images))
                loop.quit();
        });
        poll.start();
        if (!lastScreenLoaded(view, images))
            loop.exec();
        state.SetIterationTime(double(waited.nsecsElapsed()) / 1e9);
    }
    state.counters["photos"] = photoCount;
    state.counters["flingSeconds"] = flingSeconds / double(state.iterations());
}

} // namespace

BENCHMARK(BM_LastScreenAfterFling)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
