#include "BenchApplication.h"
#include "grid/PhotoGridLayout.h"
#include "grid/PhotoGridView.h"
#include "store/Images.h"
#include "support/SyntheticCatalog.h"
#include "support/TestImages.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The photo grid over a catalog of 100 000 photos, in a 1200 × 800 viewport with 190-point cards:
// laying out every card (and the frame table the rubber band uses), painting one screen after the
// catalog arrives, and one scroll step of 40 points with its repaint. Thumbnails come from 64 real
// 500-pixel JPEG files already in the image cache, as after the first screenful has loaded.

namespace {

constexpr qsizetype photoCount = 100000;

struct Fixture
{
    QTemporaryDir folder;
    Images images{Images::costLimit, 3};
    QList<Photo> photos;

    Fixture()
    {
        benchApplication();
        QStringList thumbnails;
        for (int i = 0; i < 64; ++i) {
            const QString path = folder.filePath(QStringLiteral("thumb-%1.jpg").arg(i));
            TestImages::writeFile(path, TestImages::jpeg(TestImages::photoLikePicture(500, 375, i), 1, 85));
            images.load(path, Images::defaultMaximum);
            thumbnails.append(path);
        }
        photos = SyntheticCatalog::make(photoCount).photos;
        for (qsizetype i = 0; i < photos.size(); ++i)
            photos[i].thumb = thumbnails[i % thumbnails.size()];
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_LayoutAllCards(benchmark::State &state)
{
    const QList<Photo> &photos = fixture().photos;
    for (auto _ : state) {
        const PhotoGridLayout layout = PhotoGridLayout::of(1200, 190, photos);
        benchmark::DoNotOptimize(layout.contentHeight());
    }
}
BENCHMARK(BM_LayoutAllCards)->Unit(benchmark::kMillisecond);

// The resident memory in kilobytes, from the kernel's account of this process.
double residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

void BM_FirstScreenAfterCatalog(benchmark::State &state)
{
    Fixture &f = fixture();
    PhotoGridView view;
    view.setImages(f.images);
    view.resize(1200, 800);
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Two catalogs that differ, so every round lays the grid out anew, as a new catalog does.
    const QList<Photo> lists[2] = {f.photos, f.photos.mid(1)};
    int round = 0;
    for (auto _ : state) {
        view.setPhotos(lists[round++ % 2]);
        QPainter painter(&target);
        view.paintContent(painter, view.viewport()->rect());
    }
}
BENCHMARK(BM_FirstScreenAfterCatalog)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State &state)
{
    Fixture &f = fixture();
    PhotoGridView view;
    view.setImages(f.images);
    view.resize(1200, 800);
    view.setPhotos(f.photos);
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    // Warm the scaled-thumbnail cache as a user's first screens do.
    for (int step = 0; step < 40; ++step) {
        bar->setValue(step * 40);
        QPainter painter(&target);
        view.paintContent(painter, view.viewport()->rect());
    }
    const double before = residentKilobytes();
    int position = 0;
    for (auto _ : state) {
        position = (position + 40) % 200000;
        bar->setValue(position);
        QPainter painter(&target);
        view.paintContent(painter, view.viewport()->rect());
    }
    state.counters["rssGrowthMB"] = (residentKilobytes() - before) / 1024;
}

// Memory the grid itself takes for 100 000 photos: layout, frame table and a long scroll's thumbnails.
void BM_GridMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const double before = residentKilobytes();
        auto view = std::make_unique<PhotoGridView>();
        view->setImages(f.images);
        view->resize(1200, 800);
        view->setPhotos(f.photos);
        QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        for (int step = 0; step < 2000; ++step) {
            view->verticalScrollBar()->setValue(step * 97);
            QPainter painter(&target);
            view->paintContent(painter, view->viewport()->rect());
        }
        state.counters["gridMB"] = (residentKilobytes() - before) / 1024;
    }
}
BENCHMARK(BM_GridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace
