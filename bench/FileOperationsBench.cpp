// The move to the Trash with hash checks and the copy-out of many 5 MB files, each against the system
// tool doing the same work on the same files in the same run: `openssl dgst -sha256` for the hashing,
// `cp -a` followed by `sync -f` of the destination for the copy. KESTRELA_BENCH_FILES sets the number of
// files (2 000 by default, 10 GB); they are written once into a folder beside the program and kept. The Trash
// lies beside them, so a move is a rename on one file system, and every run puts the files back untimed.
// KESTRELA_BENCH_COPY_TO names another folder for the copies (a mounted card: exFAT and FAT through
// FUSE have neither hard links nor RENAME_NOREPLACE, so each copy is named by the look before a rename).

#include "files/PhotoCopyRun.h"
#include "files/PhotoTrashRun.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr qint64 fileSize = 5 * 1000 * 1000;

QString benchRoot()
{
    static const QString root = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString folder = QFileInfo(program).dir().filePath(QStringLiteral("file-operations-bench"));
        QDir().mkpath(folder);
        return folder;
    }();
    return root;
}

int fileCount()
{
    const int count = qEnvironmentVariableIntValue("KESTRELA_BENCH_FILES");
    return count > 0 ? count : 2000;
}

// The originals, each with a content of its own; made when missing.
const QList<PhotoTrashItem> &originals()
{
    static const QList<PhotoTrashItem> items = [] {
        QList<PhotoTrashItem> result;
        const QDir folder(benchRoot() + QStringLiteral("/photos"));
        folder.mkpath(QStringLiteral("."));
        QByteArray content(fileSize, '\0');
        for (int i = 0; i < fileCount(); ++i) {
            const QString path =
                folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0')));
            if (QFileInfo(path).size() != fileSize) {
                for (qsizetype at = 0; at < content.size(); at += 4096)
                    content[at] = char((i * 31 + at / 4096) & 0xff);
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                    std::abort();
            }
            result.append({QString::number(i), path, Sha256::ofFile(path).hex});
        }
        return result;
    }();
    return items;
}

QStringList paths()
{
    QStringList result;
    for (const PhotoTrashItem &item : originals())
        result.append(item.path);
    return result;
}

void runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        std::abort();
}

void report(benchmark::State &state, qint64 files)
{
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(double(files) * double(fileSize) / 1e6, benchmark::Counter::kIsRate);
}

void TrashWithHashChecks(benchmark::State &state)
{
    originals();
    qputenv("XDG_DATA_HOME", QFile::encodeName(benchRoot() + QStringLiteral("/data")));
    const QString plans = benchRoot() + QStringLiteral("/plans");
    QDir().mkpath(plans);
    for (auto _ : state) {
        state.PauseTiming();
        const QString receipts = plans + QStringLiteral("/photo-trash-bench.receipts");
        QFile(receipts).open(QIODevice::WriteOnly | QIODevice::Truncate);
        const PhotoTrashPlan plan{QStringLiteral("bench"),
                                  plans + QStringLiteral("/photo-trash-bench.json"),
                                  originals(),
                                  {},
                                  receipts};
        QStringList moved;
        PhotoTrashRun::Hooks hooks;
        hooks.moveToTrash = [&moved](const QString &path) {
            const TrashMover::Outcome outcome = TrashMover::move(path);
            moved.append(outcome.inTrash);
            return outcome;
        };
        state.ResumeTiming();
        if (!PhotoTrashRun::run(plan, hooks).isEmpty())
            std::abort();
        state.PauseTiming();
        for (qsizetype i = 0; i < moved.size(); ++i)
            QFile::rename(moved[i], originals()[i].path);
        QDir(benchRoot() + QStringLiteral("/data/Trash/info")).removeRecursively();
        state.ResumeTiming();
    }
    report(state, state.iterations() * originals().size());
}

void OpensslDigest(benchmark::State &state)
{
    originals();
    const QStringList files = paths();
    for (auto _ : state)
        runTool(QStringLiteral("openssl"),
                QStringList{QStringLiteral("dgst"), QStringLiteral("-sha256")} + files);
    report(state, state.iterations() * files.size());
}

// Where the copies go, emptied before each run.
QString copyDestination()
{
    const QString chosen = qEnvironmentVariable("KESTRELA_BENCH_COPY_TO");
    return chosen.isEmpty() ? benchRoot() + QStringLiteral("/out") : chosen + QStringLiteral("/out");
}

void CopyOut(benchmark::State &state)
{
    originals();
    const QString out = copyDestination();
    QList<Photo> photos;
    for (const PhotoTrashItem &item : originals())
        photos.append(Photo{.id = item.id, .rel = QFileInfo(item.path).fileName(), .path = item.path});
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        CopyCancellation progress;
        state.ResumeTiming();
        if (PhotoCopyRun::run(photos, out, progress, {}).copied != photos.size())
            std::abort();
    }
    QDir(out).removeRecursively();
    report(state, state.iterations() * photos.size());
}

void CpArchiveThenSync(benchmark::State &state)
{
    originals();
    const QString out = copyDestination();
    const QStringList files = paths();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        runTool(QStringLiteral("cp"), QStringList{QStringLiteral("-a")} + files + QStringList{out});
        // The copy-out counts a file only once it is on the disk; the tool's figure must include the same.
        runTool(QStringLiteral("sync"), QStringList{QStringLiteral("-f"), out});
        // The copy-out also has the folder's names on the disk (an fsync of the folder): on a FUSE drive
        // that is the daemon's own flush through to the medium, which the file system's sync never asks.
        if (state.range(0))
            runTool(QStringLiteral("sync"), QStringList{out});
    }
    QDir(out).removeRecursively();
    report(state, state.iterations() * files.size());
}

} // namespace

BENCHMARK(TrashWithHashChecks)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(OpensslDigest)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(CopyOut)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
// 0: `sync -f` of the destination; 1: and `sync` of the folder itself.
BENCHMARK(CpArchiveThenSync)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
