#include "BenchApplication.h"
#include "BenchStoreSetup.h"
#include "EventLoopPasses.h"
#include "ResidentMemory.h"
#include "duplicates/DuplicateBrowserView.h"
#include "duplicates/GroupListView.h"
#include "duplicates/MemberStrip.h"
#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "store/Images.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <simdjson.h>

// A report of 5 000 groups of three files (15 000 photos of a synthetic catalog): decoding the report
// message as the store's reader thread does, opening the finder up to its first painted group list,
// one scroll step of the group list with its repaint, and marking one file (the whole window's
// refresh). Pictures are not loaded (no files), so the figures are the main thread's own work.
// Besides, a look-alike group of 2 000 files of 12 MP (a burst) opened in the finder and its cards
// scrolled to the end: the main thread's longest pass of its event loop and the memory it took, the
// pictures loaded as they are for real (thumbnails, then the originals at 3000 pixels).

namespace {

constexpr qsizetype groupCount = 5000;
constexpr qsizetype membersPerGroup = 3;

DuplicateReport makeReport(const Catalog &catalog)
{
    DuplicateReport report{.level = QStringLiteral("similar"),
                           .checked = catalog.photos.size(),
                           .errors = 0,
                           .created = QStringLiteral("14.12.2026, 17:00")};
    report.groups.reserve(groupCount);
    for (qsizetype g = 0; g < groupCount; ++g) {
        DuplicateGroup group{QStringLiteral("g%1").arg(g),
                             g % 4 == 0 ? QStringLiteral("exact") : QStringLiteral("similar"),
                             {}};
        for (qsizetype m = 0; m < membersPerGroup; ++m) {
            const Photo &photo = catalog.photos[g * membersPerGroup + m];
            group.members.append(
                DuplicateMember{.id = photo.id,
                                .path = photo.path,
                                .thumb = photo.thumb,
                                .hash = QStringLiteral("%1").arg(g * 7919, 64, 16, QLatin1Char('0')),
                                .stamp = photo.stamp,
                                .width = 4032,
                                .height = 3024,
                                .size = 2500000 + m});
        }
        report.groups.append(std::move(group));
    }
    return report;
}

struct Fixture
{
    QTemporaryDir settings;
    Store store{(benchApplication(), benchStoreSetup(settings))};
    Images images{Images::costLimit, 1};
    DuplicateReport report;
    QByteArray message;

    Fixture()
    {
        Catalog catalog = SyntheticCatalog::make(groupCount * membersPerGroup);
        for (Root &root : catalog.roots)
            root.online = true;
        report = makeReport(catalog);
        store.setData(std::move(catalog));
        JsonWriter json;
        json.beginObject().key(u"duplicateReport");
        encodeJson(json, report);
        json.endObject();
        message = json.data();
        store.setDuplicateReport(report);
    }

    std::unique_ptr<DuplicateBrowserView> open()
    {
        DuplicateBrowserServices services;
        services.images = &images;
        auto view = std::make_unique<DuplicateBrowserView>(store, services);
        view->resize(DuplicateBrowserView::sheetSize);
        view->show();
        return view;
    }

    static void paint(GroupListView &list)
    {
        QImage target(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        list.viewport()->render(&target);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// What the reader thread does with one "duplicateReport" line: parse, then decode the value.
void BM_DecodeReportMessage(benchmark::State &state)
{
    Fixture &f = fixture();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const simdjson::dom::element line =
            parser.parse(f.message.constData(), size_t(f.message.size())).value();
        DuplicateReport decoded;
        const bool ok = decodeJson(line["duplicateReport"].value(), decoded);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = double(f.message.size());
}
BENCHMARK(BM_DecodeReportMessage)->Unit(benchmark::kMillisecond);

void BM_OpenFinder(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        auto view = f.open();
        Fixture::paint(*view->groupList());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFinder)->Unit(benchmark::kMillisecond);

void BM_GroupListScrollStep(benchmark::State &state)
{
    Fixture &f = fixture();
    auto view = f.open();
    GroupListView &list = *view->groupList();
    QScrollBar *bar = list.verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = position + 40 > bar->maximum() ? 0 : position + 40;
        bar->setValue(position);
        Fixture::paint(list);
    }
    state.counters["rows"] = double(list.groups().size());
}
BENCHMARK(BM_GroupListScrollStep)->Unit(benchmark::kMicrosecond);

// Marking a file refreshes the whole window: shown groups, counts, buttons and the list's rows.
void BM_MarkOneFile(benchmark::State &state)
{
    Fixture &f = fixture();
    auto view = f.open();
    const QString id = f.report.groups.first().members.first().id;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        view->finder().setMarked(id, on);
        Fixture::paint(*view->groupList());
    }
}
BENCHMARK(BM_MarkOneFile)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One group of `count` files on disk: links to one 4000 × 3000 JPEG and its 500-pixel thumbnail, each
// under a name of its own, so every card loads its pictures and none comes from another's cache entry.
struct LargeGroup
{
    QTemporaryDir files;
    QTemporaryDir settings;
    Store store{(benchApplication(), benchStoreSetup(settings))};
    Images images{Images::costLimit, Images::workerCount};

    explicit LargeGroup(qsizetype count)
    {
        const QString original = files.filePath(QStringLiteral("original.jpg"));
        const QString thumbnail = files.filePath(QStringLiteral("thumbnail.jpg"));
        QImage picture(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(120, 90, 60));
        painter.fillRect(QRect(800, 600, 2000, 1500), QColor(40, 140, 200));
        painter.end();
        picture.save(original, "JPEG", 85);
        picture.scaled(500, 375).save(thumbnail, "JPEG", 85);
        Catalog catalog = SyntheticCatalog::make(count);
        DuplicateGroup group{QStringLiteral("burst"), QStringLiteral("similar"), {}};
        for (qsizetype i = 0; i < count; ++i) {
            Photo &photo = catalog.photos[i];
            photo.path = files.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            photo.thumb = files.filePath(QStringLiteral("thumb_%1.jpg").arg(i));
            QFile::link(original, photo.path);
            QFile::link(thumbnail, photo.thumb);
            group.members.append(
                DuplicateMember{.id = photo.id,
                                .path = photo.path,
                                .thumb = photo.thumb,
                                .hash = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')),
                                .stamp = photo.stamp,
                                .width = 4000,
                                .height = 3000,
                                .size = 2500000});
        }
        for (Root &root : catalog.roots) {
            root.online = true;
            root.path = files.path();
        }
        store.setData(std::move(catalog));
        store.setDuplicateReport(DuplicateReport{.groups = {group},
                                                 .level = QStringLiteral("similar"),
                                                 .checked = count,
                                                 .errors = 0,
                                                 .created = QStringLiteral("14.12.2026, 17:00")});
    }
};

} // namespace

void BM_OpenALookAlikeGroupOfTwoThousand(benchmark::State &state)
{
    LargeGroup group(2000);
    for (auto _ : state) {
        const double before = residentMegabytes();
        LongestPass longest;
        QElapsedTimer opening;
        opening.start();
        DuplicateBrowserServices services;
        services.images = &group.images;
        auto view = std::make_unique<DuplicateBrowserView>(group.store, services);
        view->resize(DuplicateBrowserView::sheetSize);
        view->show();
        longest.take({opening.nsecsElapsed(), 0});
        longest.take(settleEventLoop());
        const double opened = residentMegabytes();
        QScrollBar *bar = view->memberStrip()->horizontalScrollBar();
        bar->setValue(bar->maximum());
        longest.take(settleEventLoop());
        state.counters["longest_pass_ms"] = double(longest.wall) / 1e6;
        state.counters["longest_pass_cpu_ms"] = double(longest.cpu) / 1e6;
        state.counters["cards"] = double(view->memberStrip()->cards().size());
        state.counters["opened_mib"] = opened - before;
        state.counters["scrolled_mib"] = residentMegabytes() - before;
        view.reset();
        settleEventLoop();
    }
}
BENCHMARK(BM_OpenALookAlikeGroupOfTwoThousand)->Unit(benchmark::kMillisecond)->Iterations(1);
