// An update package of about 150 MB served by a loopback HTTPS server on a thread of its own: the
// whole preparation (download, size and SHA-256 check, unpacking, checks of the unpacked application)
// and each of its steps alone, against `curl` + `sha256sum` + `tar -xJf` doing the same work on the
// same file in the same run. The preparation also reports the longest stretch the main thread's event
// loop was kept from running, during the download and over the whole run. The package is made once
// into a folder beside the program and kept.

#include "ApplicationFolderFixture.h"
#include "LocalHttpsServer.h"
#include "platform/Sha256.h"
#include "support/EventLoopWait.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdatePackageDownload.h"
#include "updates/UpdatePreparation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>

namespace {

// Times the preparation of an update package and its separate steps over shared fixtures that are
// built on first use and then kept for the process. Each fixture pulls in the one below it: the
// server needs the package bytes, the bytes need the package file, and the file needs the bench
// folder. A release description ties the server's address to the digest and size of that file.
// Asynchronous benchmarks run the main thread's event loop until a signal has filled in a result,
// while a stall watch measures the gaps between its turns. A failed step aborts the run, so no
// counters come from work that went wrong.
constexpr double megabyte = 1000.0 * 1000.0;

QString benchRoot()
{
    // The link behind /proc/self/exe gives the program's own path, so the folder is the same
    // whatever directory the bench is started from.
    static const QString root = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString folder = QFileInfo(program).dir().filePath(QStringLiteral("update-package-bench"));
        QDir().mkpath(folder);
        return folder;
    }();
    return root;
}

// The argument is evaluated in every build, unlike that of an assert, so calls with side effects
// can be wrapped in it.
void must(bool done)
{
    if (!done)
        std::abort();
}

// The application folder inside the package: a manifest, the executable and about 280 MB of data with
// four bits of randomness a byte, which xz brings down to roughly 150 MB.
QString packagePath()
{
    static const QString path = [] {
        const QString package = benchRoot() + QStringLiteral("/Kestrela-2.0.tar.xz");
        // A missing file has size 0 and a file of 100 000 000 bytes or less is taken as unusable;
        // both lead to a new build. Anything larger is reused without a look inside, so a change
        // to the recipe below takes effect only once the old package is deleted.
        if (QFileInfo(package).size() > 100 * 1000 * 1000)
            return package;
        const QString source = benchRoot() + QStringLiteral("/source/Kestrela");
        QDir(source).removeRecursively();
        ApplicationFolderFixture app;
        app.version = QStringLiteral("2.0");
        app.build = QStringLiteral("20");
        must(app.writeAt(source) && QDir().mkpath(source + QStringLiteral("/share/kestrela")));
        // The fixed seed makes every build draw the same sequence, so a rebuilt package holds the
        // same data.
        QRandomGenerator random(20);
        QByteArray block(4 * 1000 * 1000, Qt::Uninitialized);
        for (int file = 0; file < 70; ++file) {
            QFile data(source + QStringLiteral("/share/kestrela/data-%1.bin").arg(file));
            must(data.open(QIODevice::WriteOnly));
            for (qsizetype at = 0; at < block.size(); at += 4) {
                // The mask keeps the low four bits of each of the four bytes: 0xA7 becomes 0x07.
                // The block length is a multiple of 4, so the last copy ends exactly at its end.
                // The generator runs on from file to file, giving each its own content.
                const quint32 value = random.generate() & 0x0f0f0f0f;
                std::memcpy(block.data() + at, &value, 4);
            }
            must(data.write(block) == block.size());
        }
        must(UpdateArchive::pack(source, package, 1).written);
        QDir(benchRoot() + QStringLiteral("/source")).removeRecursively();
        return package;
    }();
    return path;
}

QByteArray packageBytes()
{
    static const QByteArray bytes = [] {
        QFile file(packagePath());
        must(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    return bytes;
}

double loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    // The first field is the one-minute average: "0.42 0.30 0.25 ..." gives 0.42. An unreadable
    // file gives -1, which no real load can be.
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).toDouble() : -1;
}

// The loopback server, answering on its own thread so that its writes never hold the main thread.
class ServerThread
{
public:
    ServerThread()
    {
        std::promise<void> ready;
        // The server and its event loop are created inside the thread because Qt ties such objects
        // to the thread that makes them. The address, certificate and loop pointer are all stored
        // before the promise is set, so the constructor can read them without a lock once its wait
        // returns.
        m_thread.reset(QThread::create([this, &ready] {
            LocalHttpsServer server;
            server.serve("/channel/Kestrela-2.0.tar.xz", {200, packageBytes(), {}});
            m_url = server.url("/channel/Kestrela-2.0.tar.xz");
            m_certificate = server.certificate();
            QEventLoop loop;
            m_loop = &loop;
            ready.set_value();
            loop.exec();
        }));
        m_thread->start();
        ready.get_future().wait();
        // curl takes its trusted certificate from a file, so the one the Qt client gets in memory
        // is also written out as PEM.
        const QString pem = benchRoot() + QStringLiteral("/server.pem");
        QFile file(pem);
        must(file.open(QIODevice::WriteOnly) && file.write(m_certificate.toPem()) > 0);
    }
    ~ServerThread()
    {
        // The loop belongs to the other thread, so the call is queued and quit runs there. Only
        // then does exec return and the wait end.
        QMetaObject::invokeMethod(m_loop.load(), [loop = m_loop.load()] { loop->quit(); });
        m_thread->wait();
    }

    const QUrl &url() const { return m_url; }
    UpdateTransport transport() const
    {
        UpdateTransport transport;
        // The loopback server's certificate is added to the authorities of this transport alone,
        // so that the TLS handshake can succeed.
        transport.tls.addCaCertificate(m_certificate);
        return transport;
    }
    QString certificateFile() const { return benchRoot() + QStringLiteral("/server.pem"); }

private:
    std::unique_ptr<QThread> m_thread;
    // Points to a local variable of the thread's function, so it is valid only until that loop has
    // ended.
    std::atomic<QEventLoop *> m_loop = nullptr;
    QUrl m_url;
    QSslCertificate m_certificate;
};

ServerThread &server()
{
    static ServerThread *shared = [] {
        // The application object comes first, then the package, so that the server thread finds
        // the bytes already loaded and only takes a copy. The instance is never deleted: its
        // thread serves until the process ends.
        ensureQtApplication();
        packageBytes();
        return new ServerThread;
    }();
    return *shared;
}

UpdateRelease release()
{
    const QByteArray &bytes = packageBytes();
    // The digest is computed from the whole file at every call, so callers build the release
    // before their timed loop.
    const UpdateRelease::Installer installer{server().url(), Sha256::ofFile(packagePath()).hex, bytes.size()};
    return {QStringLiteral("2.0"), QStringLiteral("20"), QUrl(QStringLiteral("https://kestrela.example/")),
            QMap<QString, UpdateRelease::Installer>{{UpdateRelease::processor, installer}}};
}

double threadCpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between two turns of the main thread's event loop while it is watched, and the main
// thread's own work within it (the rest is the machine giving its time elsewhere).
class StallWatch
{
public:
    StallWatch()
    {
        // A zero interval fires once per turn of the event loop, so the time between two ticks is
        // how long one turn kept the loop busy.
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const double cpu = threadCpuMilliseconds();
            // The CPU figure changes only together with the longest gap, so both describe the same
            // stall. Ticks at 2, 45 and 47 ms record a gap of 43 ms; if the thread's CPU clock
            // rose by 30 ms in it, the other 13 ms were spent waiting.
            if (m_sinceTick.nsecsElapsed() > m_longest) {
                m_longest = m_sinceTick.nsecsElapsed();
                m_longestCpu = cpu - m_cpuAtTick;
            }
            m_cpuAtTick = cpu;
            m_sinceTick.restart();
        });
        m_cpuAtTick = threadCpuMilliseconds();
        m_sinceTick.start();
        m_tick.start();
    }
    // Counts finished gaps only: a stall still going on shows up at the next tick.
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    double m_longestCpu = 0;
    double m_cpuAtTick = 0;
};

// The main thread's event loop as the program runs it, until `done` holds.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(1);
    loop.exec();
}

QString installedApplication()
{
    const QString installed = benchRoot() + QStringLiteral("/apps/Kestrela");
    ApplicationFolderFixture app;
    must(app.writeAt(installed));
    return installed;
}

void removeStagingFolders()
{
    const QDir apps(benchRoot() + QStringLiteral("/apps"));
    // The names start with a dot, so they are listed only with the Hidden flag. The installed
    // application beside them does not match the pattern and stays.
    for (const QString &name :
         apps.entryList({QStringLiteral(".kestrela-update-*")}, QDir::Dirs | QDir::Hidden))
        QDir(apps.filePath(name)).removeRecursively();
}

void setCounters(benchmark::State &state, double megabytesPerIteration)
{
    state.counters["package_MB"] = double(packageBytes().size()) / megabyte;
    // A rate counter is divided by the measured time, so it needs the total of all rounds: 150 MB
    // in 3 rounds taking 30 s together gives 15 MB/s.
    state.counters["MB_per_s"] =
        benchmark::Counter(megabytesPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["load1"] = loadAverage();
}

// The installation's whole preparation as the program runs it.
void preparationOfThePackage(benchmark::State &state)
{
    ServerThread &served = server();
    // Built once before the loop, which keeps hashing the package and writing the installed
    // application out of the measured time.
    UpdatePreparation::Request request{*release().installer(), release(), installedApplication(),
                                       std::nullopt, served.transport()};
    double longestDuringDownload = 0;
    double longestDuringDownloadCpu = 0;
    double longestOverall = 0;
    for (auto _ : state) {
        std::optional<UpdatePreparation::Result> result;
        UpdatePreparation preparation(request);
        QObject::connect(&preparation, &UpdatePreparation::finished,
                         [&result](UpdatePreparation::Result r) { result = r; });
        StallWatch watch;
        // The signal marks the end of the download, so the longest gap seen so far belongs to that
        // phase; the watch then runs on for the overall figure.
        QObject::connect(&preparation, &UpdatePreparation::verifying,
                         [&] { longestDuringDownload = std::max(longestDuringDownload, watch.longestMs()); });
        preparation.start();
        runUntil([&] { return result.has_value(); });
        must(result->failure.isEmpty());
        longestOverall = std::max(longestOverall, watch.longestMs());
        state.PauseTiming();
        removeStagingFolders();
        state.ResumeTiming();
    }
    setCounters(state, double(packageBytes().size()) / megabyte);
    state.counters["longest_stall_download_ms"] = longestDuringDownload;
    state.counters["longest_stall_download_cpu_ms"] = longestDuringDownloadCpu;
    state.counters["longest_stall_ms"] = longestOverall;
}
BENCHMARK(preparationOfThePackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void downloadAlone(benchmark::State &state)
{
    ServerThread &served = server();
    const QString destination = benchRoot() + QStringLiteral("/downloaded.tar.xz");
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        QFile::remove(destination);
        // The outer optional says whether the download has finished, the inner one whether it
        // failed: finished with an empty inner value is success.
        std::optional<std::optional<UpdateInstallError>> outcome;
        UpdatePackageDownload download(served.url(), destination, packageBytes().size(), served.transport(),
                                       std::nullopt);
        QObject::connect(&download, &UpdatePackageDownload::finished,
                         [&outcome](std::optional<UpdateInstallError> error) { outcome = error; });
        StallWatch watch;
        runUntil([&] { return outcome.has_value(); });
        must(!*outcome);
        if (watch.longestMs() > longest) {
            longest = watch.longestMs();
            longestCpu = watch.longestCpuMs();
        }
    }
    setCounters(state, double(packageBytes().size()) / megabyte);
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
}
BENCHMARK(downloadAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void sizeAndDigestCheck(benchmark::State &state)
{
    // Taken before the loop, as making the release hashes the package itself and would count the
    // same work twice.
    const UpdateRelease::Installer installer = *release().installer();
    for (auto _ : state)
        must(!UpdatePreparation::verifyPackage(packagePath(), installer));
    setCounters(state, double(packageBytes().size()) / megabyte);
}
BENCHMARK(sizeAndDigestCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void unpacking(benchmark::State &state)
{
    const QString out = benchRoot() + QStringLiteral("/unpacked");
    for (auto _ : state) {
        // Emptying the target is not timed, and every round unpacks into a fresh folder.
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        must(!UpdateArchive::unpack(packagePath(), out));
    }
    QDir(out).removeRecursively();
    setCounters(state, double(packageBytes().size()) / megabyte);
}
BENCHMARK(unpacking)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // Waits up to ten minutes. A program that cannot start, crashes or returns a non-zero code
    // counts as failed.
    return tool.waitForFinished(600000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The same three steps with the system's tools, for comparison.
void curlSha256sumAndTar(benchmark::State &state)
{
    ServerThread &served = server();
    const QString downloaded = benchRoot() + QStringLiteral("/curl.tar.xz");
    const QString out = benchRoot() + QStringLiteral("/tar-out");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(downloaded);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        // curl and the server both need the event loop of their own threads only.
        std::future<bool> tools = std::async(std::launch::async, [&] {
            // The steps run one after another and stop at the first failure; -f makes curl fail on
            // an HTTP error. The sum is computed for its cost only, as its output is discarded and
            // compared with nothing.
            return runTool(QStringLiteral("curl"),
                           {QStringLiteral("-sSf"), QStringLiteral("--cacert"), served.certificateFile(),
                            QStringLiteral("-o"), downloaded, served.url().toString()}) &&
                   runTool(QStringLiteral("sha256sum"), {downloaded}) &&
                   runTool(QStringLiteral("tar"),
                           {QStringLiteral("-xJf"), downloaded, QStringLiteral("-C"), out});
        });
        // Blocks the main thread until the tools are done, which the server, on its own thread,
        // does not notice.
        must(tools.get());
    }
    QDir(out).removeRecursively();
    QFile::remove(downloaded);
    setCounters(state, double(packageBytes().size()) / megabyte);
}
// Real time is needed here: the work happens in child processes, which the main thread's CPU time
// would leave out.
BENCHMARK(curlSha256sumAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
