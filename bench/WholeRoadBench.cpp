#include "BenchStoreSetup.h"
#include "model/BackendJsonDecoder.h"
#include "model/CatalogIndex.h"
#include "platform/HugePageHeap.h"
#include "store/JsonLineStream.h"
#include "store/Store.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>

// The whole road of a command that ends with a catalog, through the real stand-in backend and the real
// store, on a catalog of 100 000 photos, 150 000 faces and 3 300 people (filled straight into its
// SQLite by bench/backend_road.py; only the photo the commands touch has a file). Timed from
// Store::run to the new catalog published on the main thread, with the longest stall of the main
// thread's event loop meanwhile. The split comes from the same runs: the message reader's performance
// trace marks the catalog parsed, decoded and indexed, so decoding, indexing and publication (the
// hand-over to the main thread included) are measured where they happen; the time up to the parsed
// catalog is split with the backend writing the same answer to /dev/null and a parse of it into warm
// buffers, the rest being the pipe. The reader's buffers for the answer are made while the backend
// works: `buffers_prepared_ms` is when they were ready. KESTRELA_BENCH_PLACES=unread fills the catalog as
// it was before its places were read (a smaller answer).

#ifndef KESTRELA_APP_DIR
#error "KESTRELA_APP_DIR must name the built application folder"
#endif
#ifndef KESTRELA_SOURCE_DIR
#error "KESTRELA_SOURCE_DIR must name the source folder"
#endif

namespace {

const QString resources = QStringLiteral(KESTRELA_APP_DIR "/share/kestrela");
const QString touchedPhoto = QStringLiteral("p1");
const QString touchedRel = QStringLiteral("2000/Папка 00/IMG_000000.jpg");

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

double monotonicSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// When the reader last parsed, decoded and indexed a catalog, from its trace (uptime seconds).
struct ReaderMarks
{
    double parsed = 0;
    double decoded = 0;
    double indexed = 0;
    // The reader's buffers for the answer made (0 when not in the trace).
    double prepared = 0;
};

ReaderMarks lastCatalogMarks(const QString &trace)
{
    QFile file(trace);
    file.open(QIODevice::ReadOnly);
    ReaderMarks marks;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const double at = parts[0].toDouble();
        if (parts[1] == "catalog-parsed")
            marks.parsed = at;
        else if (parts[1] == "catalog-decoded")
            marks.decoded = at;
        else if (parts[1] == "catalog-indexed")
            marks.indexed = at;
        else if (parts[1] == "answer-buffers-prepared")
            marks.prepared = at;
    }
    return marks;
}

double childrenCpuMilliseconds()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The archive, made once for every benchmark of the run.
class Archive
{
public:
    Archive()
    {
        // Read once, at the first record.
        qputenv("KESTRELA_TRACE", trace().toUtf8());
        ensureQtApplication();
        QDir(m_work.path()).mkpath(QStringLiteral("catalog"));
        const QString photo = photos() + QLatin1Char('/') + touchedRel;
        QDir().mkpath(QFileInfo(photo).path());
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(120, 90, 60));
        picture.save(photo, "JPEG", 90);
        QProcess fill;
        fill.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{QStringLiteral(KESTRELA_SOURCE_DIR "/bench/backend_road.py"),
                              QStringLiteral("--resources"),
                              resources,
                              QStringLiteral("--fill"),
                              catalog(),
                              QStringLiteral("--root"),
                              photos()};
        if (qgetenv("KESTRELA_BENCH_PLACES") == "unread")
            arguments.append(QStringLiteral("--unread"));
        fill.start(QStringLiteral("/usr/bin/python3"), arguments);
        m_ready = fill.waitForFinished(600000) && fill.exitCode() == 0;
    }

    bool ready() const { return m_ready; }
    QString catalog() const { return m_work.filePath(QStringLiteral("catalog")); }
    QString photos() const { return m_work.filePath(QStringLiteral("Фото")); }
    QString trace() const { return m_work.filePath(QStringLiteral("trace.log")); }
    QString selection(const QStringList &ids) const
    {
        const QString path = m_work.filePath(QStringLiteral("selection.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("[\"" + ids.join(QStringLiteral("\",\"")).toUtf8() + "\"]");
        return QLatin1Char('@') + path;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRELA_CATALOG"), catalog());
        environment.insert(QStringLiteral("KESTRELA_NODE"), QStringLiteral("/nonexistent/node"));
        environment.remove(QStringLiteral("KESTRELA_QUILLET"));
        environment.remove(QStringLiteral("KESTRELA_TRACE"));
        return environment;
    }

private:
    QTemporaryDir m_work;
    bool m_ready = false;
};

Archive &archive()
{
    static Archive value;
    return value;
}

struct RealStore
{
    RealStore() : store(setup()) {}

    StoreSetup setup()
    {
        StoreSetup result = benchStoreSetup(settings);
        result.syncPreferences->setOnLaunch(false);
        result.syncPreferences->setPeriodic(false);
        result.resourcesFolder = resources;
        result.environment = archive().environment();
        result.configureCatalogue = [](QProcessEnvironment &environment) {
            environment.insert(QStringLiteral("KESTRELA_CATALOG"), archive().catalog());
        };
        return result;
    }

    bool runAndWait(const QStringList &command)
    {
        store.run(command);
        return waitUntil([&] { return !store.process() && !store.busy(); }, 120000) && !store.error();
    }

    QTemporaryDir settings;
    Store store;
};

// The command's answer as the stand-in writes it, and the time it takes with its output going
// nowhere (wall, CPU) or read through a pipe (wall).
struct BackendRun
{
    QByteArray catalogLine;
    double toNowhereMs = 0;
    double toNowhereCpuMs = 0;
    double throughPipeMs = 0;
};

QProcess *backendProcess(const QStringList &command)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(archive().environment());
    process->setProgram(resources + QStringLiteral("/python/bin/python3"));
    process->setArguments(QStringList{QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-u"),
                                      resources + QStringLiteral("/python_launcher.py")} +
                          command);
    return process;
}

// Each run of `command()` is a change of its own (another name, another album, another quarter turn).
BackendRun runBackend(const std::function<QStringList()> &command)
{
    BackendRun run;
    {
        std::unique_ptr<QProcess> process(backendProcess(command()));
        process->setStandardOutputFile(QProcess::nullDevice());
        const double cpu = childrenCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        process->start();
        process->waitForFinished(120000);
        run.toNowhereMs = milliseconds(clock.nsecsElapsed());
        run.toNowhereCpuMs = childrenCpuMilliseconds() - cpu;
    }
    std::unique_ptr<QProcess> process(backendProcess(command()));
    QElapsedTimer clock;
    clock.start();
    process->start();
    process->waitForFinished(120000);
    const QByteArray output = process->readAllStandardOutput();
    run.throughPipeMs = milliseconds(clock.nsecsElapsed());
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("{\"catalog\""))
            run.catalogLine = line;
    }
    return run;
}

// One command's whole road, then its split.
void wholeRoad(benchmark::State &state, const std::function<QStringList()> &command)
{
    if (!archive().ready()) {
        state.SkipWithError("the catalog was not made");
        return;
    }
    // As at the program's start: no buffers of an earlier case's answers kept.
    BackendJsonDecoder::releaseKept();
    JsonLineStream::releaseKept();
    RealStore real;
    if (!real.runAndWait({QStringLiteral("list")})) {
        state.SkipWithError("the first list failed");
        return;
    }
    Store &store = real.store;
    // The grid asks for the order it shows at every catalog; each index then makes that one order.
    const QMetaObject::Connection gridOrder = QObject::connect(
        &store, &Store::dataChanged, [&] { store.index().photoOrder(PhotoOrder::NameAscending); });
    store.index().photoOrder(PhotoOrder::NameAscending);
    std::vector<double> totals;
    std::vector<double> toParsed;
    std::vector<double> decoding;
    std::vector<double> indexing;
    std::vector<double> publication;
    std::vector<double> preparing;
    double longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 published = -1;
        double publishedAt = 0;
        const QMetaObject::Connection connection = QObject::connect(&store, &Store::dataChanged, [&] {
            published = clock.nsecsElapsed();
            publishedAt = monotonicSeconds();
        });
        QElapsedTimer sinceTick;
        qint64 worst = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        const double startedAt = monotonicSeconds();
        clock.start();
        store.run(command());
        sinceTick.start();
        tick.start();
        const bool done = waitUntil([&] { return published >= 0; }, 120000);
        tick.stop();
        QObject::disconnect(connection);
        if (!done || store.error()) {
            state.SkipWithError("the command did not publish a catalog");
            return;
        }
        state.SetIterationTime(double(published) / 1e9);
        totals.push_back(milliseconds(published));
        longestStall = std::max(longestStall, milliseconds(worst));
        const ReaderMarks marks = lastCatalogMarks(archive().trace());
        toParsed.push_back((marks.parsed - startedAt) * 1e3);
        decoding.push_back((marks.decoded - marks.parsed) * 1e3);
        indexing.push_back((marks.indexed - marks.decoded) * 1e3);
        publication.push_back((publishedAt - marks.indexed) * 1e3);
        if (marks.prepared > startedAt)
            preparing.push_back((marks.prepared - startedAt) * 1e3);
        state.PauseTiming();
        waitUntil([&] { return !store.process() && !store.busy(); }, 120000);
        state.ResumeTiming();
    }
    QObject::disconnect(gridOrder);

    const BackendRun backend = runBackend(command);
    BackendJsonDecoder decoder;
    if (!decoder.parse(backend.catalogLine)) {
        state.SkipWithError("the answer did not parse");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    decoder.parse(backend.catalogLine);
    const double parseMs = milliseconds(clock.nsecsElapsed());

    state.counters["total_median_ms"] = median(totals);
    // The first command after the start-up "list", which lets its buffers go: this one's are made
    // while its backend works.
    state.counters["first_ms"] = totals.front();
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["backend_ms"] = backend.toNowhereMs;
    state.counters["backend_cpu_ms"] = backend.toNowhereCpuMs;
    state.counters["pipe_ms"] = std::max(0.0, median(toParsed) - backend.toNowhereMs - parseMs);
    state.counters["parse_ms"] = parseMs;
    state.counters["decode_ms"] = median(decoding);
    state.counters["index_ms"] = median(indexing);
    state.counters["publish_ms"] = median(publication);
    // From Store::run, the backend's start included; the answer is later parsed into them.
    state.counters["buffers_prepared_ms"] = median(preparing);
    state.counters["answer_MB"] = double(backend.catalogLine.size()) / 1e6;
    state.counters["photos"] = double(store.data().photos.size());
}

int renames = 0;

void renamePhoto(benchmark::State &state)
{
    wholeRoad(state, [] {
        return QStringList{QStringLiteral("rename-photo"), touchedPhoto,
                           QStringLiteral("Снимок %1.jpg").arg(++renames)};
    });
}
BENCHMARK(renamePhoto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void rotateOnePhoto(benchmark::State &state)
{
    wholeRoad(state, [] {
        return QStringList{QStringLiteral("photo-rotate"), archive().selection({touchedPhoto}),
                           QStringLiteral("clockwise")};
    });
}
BENCHMARK(rotateOnePhoto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int albums = 0;

void saveAlbum(benchmark::State &state)
{
    wholeRoad(state, [] {
        QStringList members;
        for (int i = 1; i <= 100; ++i)
            members.append(QStringLiteral("p%1").arg(i));
        return QStringList{QStringLiteral("save-album"), QString(), QStringLiteral("Альбом %1").arg(++albums),
                           archive().selection(members)};
    });
}
BENCHMARK(saveAlbum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

// The heap is the program's: the bench executes itself again with huge pages as the program does
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 measures without them), and the backend starts with the
// environment the bench was given.
int main(int argc, char **argv)
{
    HugePageHeap::enable(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
