// The application's own acts on photo files while another program swaps the added folder itself for a
// link, every half millisecond, to a folder holding a file of the photo's name: the catalog's folder
// (its catalog.sqlite) or one outside. Counts the tries in which the Trash mover moved the file behind
// the link, or the copy-out put anything but the added file's bytes into the destination. Each run of a
// benchmark is KESTRELA_RACE_TRIES tries (1 000 by default), half against each target; the counters
// are the tries and the tries that went wrong. A scratch folder beside the program is the Trash's home.

#include "files/PhotoCopyRun.h"
#include "files/PhotoTrashRun.h"
#include "model/Root.h"
#include "platform/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

QString scratch()
{
    static const QString folder = [] {
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString made = QFileInfo(program).dir().filePath(QStringLiteral("added-folder-race"));
        QDir(made).removeRecursively();
        QDir().mkpath(made);
        // The Trash the mover finds for files of this file system.
        qputenv("XDG_DATA_HOME", QFile::encodeName(made + QStringLiteral("/data")));
        return made;
    }();
    return folder;
}

int tries()
{
    const int count = qEnvironmentVariableIntValue("KESTRELA_RACE_TRIES");
    return count > 0 ? count : 1000;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The added folder as the catalog records it, whatever the build's record holds of it.
template <typename R> R recorded(const QString &path)
{
    R root;
    root.id = QStringLiteral("r1");
    root.path = path;
    if constexpr (requires { root.identity; }) {
        struct stat facts;
        if (::stat(QFile::encodeName(path).constData(), &facts) == 0)
            root.identity = QStringLiteral("%1:%2").arg(quint64(facts.st_dev)).arg(quint64(facts.st_ino));
    }
    return root;
}

template <typename Run> auto trashFolders(const QString &photos)
{
    typename Run::AddedFolders folders;
    if constexpr (std::is_same_v<typename Run::AddedFolders::mapped_type, QString>)
        folders.insert(QStringLiteral("p1"), photos);
    else
        folders.insert(QStringLiteral("p1"), recorded<typename Run::AddedFolders::mapped_type>(photos));
    return folders;
}

template <typename Run>
PhotoCopyRun::Summary copyRun(const QList<Photo> &photos, const QString &destination, const QString &added)
{
    CopyCancellation progress;
    if constexpr (requires { typename Run::AddedFolders; }) {
        typename Run::AddedFolders folders;
        folders.insert(QStringLiteral("r1"), recorded<Root>(added));
        return Run::run(photos, destination, progress, {}, folders);
    } else {
        return Run::run(photos, destination, progress, {});
    }
}

// Turns `added` into a link to `target` and back until stopped.
class Racer
{
public:
    Racer(QString added, QString target)
        : m_added(QFile::encodeName(added)), m_moved(QFile::encodeName(added + QStringLiteral(".moved"))),
          m_target(QFile::encodeName(target)), m_thread([this] { loop(); })
    {
    }
    ~Racer()
    {
        m_stopping = true;
        m_thread.join();
        if (QFileInfo(QFile::decodeName(m_added)).isSymLink())
            ::unlink(m_added.constData());
        if (QFileInfo::exists(QFile::decodeName(m_moved)))
            ::rename(m_moved.constData(), m_added.constData());
    }

private:
    void loop()
    {
        while (!m_stopping) {
            if (::rename(m_added.constData(), m_moved.constData()) == 0) {
                if (::symlink(m_target.constData(), m_added.constData()) == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                    ::unlink(m_added.constData());
                }
                ::rename(m_moved.constData(), m_added.constData());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    QByteArray m_added;
    QByteArray m_moved;
    QByteArray m_target;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// The folders of one try: the added folder "photos" and the two targets, each holding catalog.sqlite.
struct Place
{
    QString root = scratch() + QStringLiteral("/place");
    QString photos = root + QStringLiteral("/photos");
    QString targets[2] = {root + QStringLiteral("/catalog"), root + QStringLiteral("/outside")};

    void make(const QByteArray &added, const QByteArray &behind)
    {
        QDir(root).removeRecursively();
        QDir(scratch() + QStringLiteral("/data/Trash")).removeRecursively();
        write(photos + QStringLiteral("/catalog.sqlite"), added);
        for (const QString &target : targets)
            write(target + QStringLiteral("/catalog.sqlite"), behind);
    }
};

// The Trash mover with a plan of the added folder's catalog.sqlite, whose twin lies behind the link.
void TrashMoverWhileTheAddedFolderIsSwapped(benchmark::State &state)
{
    Place place;
    int wrong[2] = {0, 0};
    int moved = 0;
    for (auto _ : state) {
        for (int i = 0; i < tries(); ++i) {
            const int target = i % 2;
            place.make("same bytes", "same bytes");
            const QString plans = place.root + QStringLiteral("/plans");
            QDir().mkpath(plans);
            write(plans + QStringLiteral("/photo-trash-t.receipts"), {});
            const PhotoTrashPlan plan{
                QStringLiteral("t"),
                plans + QStringLiteral("/photo-trash-t.json"),
                {{QStringLiteral("p1"), place.photos + QStringLiteral("/catalog.sqlite"),
                  Sha256::ofFile(place.photos + QStringLiteral("/catalog.sqlite")).hex}},
                {},
                plans + QStringLiteral("/photo-trash-t.receipts")};
            const auto folders = trashFolders<PhotoTrashRun>(place.photos);
            {
                const Racer racer(place.photos, place.targets[target]);
                PhotoTrashRun::run(plan, {}, folders);
            }
            wrong[target] += read(place.targets[target] + QStringLiteral("/catalog.sqlite")) != "same bytes";
            moved += !QFileInfo::exists(place.photos + QStringLiteral("/catalog.sqlite"));
        }
    }
    state.counters["tries"] = tries();
    state.counters["addedFileMoved"] = moved;
    state.counters["catalogFolderMoved"] = wrong[0];
    state.counters["outsideMoved"] = wrong[1];
}

// The copy-out of the added folder's catalog.sqlite while its folder is swapped for a link to a folder
// holding another file of that name.
void CopyOutWhileTheAddedFolderIsSwapped(benchmark::State &state)
{
    Place place;
    int wrong[2] = {0, 0};
    int copied = 0;
    const QByteArray mine(256 * 1024, 'm');
    for (auto _ : state) {
        for (int i = 0; i < tries(); ++i) {
            const int target = i % 2;
            place.make(mine, "theirs");
            const QString destination = place.root + QStringLiteral("/out");
            QDir().mkpath(destination);
            const Photo photo{.id = QStringLiteral("p1"),
                              .root = QStringLiteral("r1"),
                              .rel = QStringLiteral("catalog.sqlite"),
                              .path = place.photos + QStringLiteral("/catalog.sqlite")};
            {
                const Racer racer(place.photos, place.targets[target]);
                copyRun<PhotoCopyRun>({photo}, destination, place.photos);
            }
            const QByteArray copy = read(destination + QStringLiteral("/catalog.sqlite"));
            wrong[target] += copy != mine && copy != "<none>";
            copied += copy == mine;
        }
    }
    state.counters["tries"] = tries();
    state.counters["addedFileCopied"] = copied;
    state.counters["catalogFolderCopied"] = wrong[0];
    state.counters["outsideCopied"] = wrong[1];
}

} // namespace

BENCHMARK(TrashMoverWhileTheAddedFolderIsSwapped)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(CopyOutWhileTheAddedFolderIsSwapped)->Iterations(1)->Unit(benchmark::kSecond);
