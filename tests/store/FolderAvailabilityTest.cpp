/*
 * Folder availability is tested from the pure rules up to real mounts. Two tables cover path
 * containment and the online decision; the fixture then drives `FolderAvailability` with a check
 * that answers from a list and can be held back. A refresh runs one check per folder and ends in
 * one `availabilityChecked` report, which the fixture writes into its roots with `overlay`, while
 * `volumeUnmounted` returns its updates to the caller. Tests wait for a number of reports before
 * they look at the roots. The last test mounts and unmounts a real volume.
 */
#include "store/FolderAvailability.h"

#include "support/EventLoopWait.h"
#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

Root root(const QString &id, const QString &path, const QString &volume = {}, bool online = true)
{
    return Root{id, path, volume, online};
}

// A FolderAvailability over a catalog the test holds, with a check that answers from a table and can be
// held back until the test releases it.
class FolderAvailabilityTest : public ::testing::Test
{
protected:
    FolderAvailabilityTest()
    {
        ensureQtApplication();
        m_availability.setCheck([this](const Root &checked) {
            // The wait comes before the lock and the lookup. So `setOnline` can still take the
            // mutex while checks are held, and a held check answers from the list as it stands
            // after its release.
            if (m_holdChecks)
                m_release.acquire();
            QMutexLocker lock(&m_mutex);
            return RootAvailabilityResult{checked.path, checked.volume, m_onlinePaths.contains(checked.path)};
        });
        // The report is recorded and applied in one handler, so a test that has waited for the
        // count in `m_reports` finds `m_roots` already up to date.
        QObject::connect(&m_availability, &FolderAvailability::availabilityChecked,
                         [this](const QHash<QString, bool> &updates) {
                             m_reports.append(updates);
                             m_availability.overlay(m_roots, updates);
                         });
    }

    // Checks may be reading the list on other threads, hence the lock.
    void setOnline(const QStringList &paths)
    {
        QMutexLocker lock(&m_mutex);
        m_onlinePaths = paths;
    }

    QList<Root> m_roots;
    // The roots are fetched through a callback, so a test can replace `m_roots` while checks are
    // running and the object sees the new list.
    FolderAvailability m_availability{[this] { return m_roots; }};
    QList<QHash<QString, bool>> m_reports;
    QMutex m_mutex;
    QStringList m_onlinePaths;
    std::atomic<bool> m_holdChecks = false;
    // Each held check takes one permit, so a test releases as many as it started checks: two for
    // two refreshes of one folder, three for one refresh of three folders.
    QSemaphore m_release;
};

const QString photoVolume = QStringLiteral("/media/anna/Photo");

} // namespace

TEST(FolderAvailabilityBelongsTest, AFolderLiesOnAVolumeByWholePathComponents)
{
    struct Case
    {
        const char *folder, *volume;
        bool belongs;
    };
    // "Photo Archive" begins with the text of the volume's path, but the next character is a space
    // and not a separator, so it lies elsewhere. Dot segments are resolved first:
    // "/media/anna/Photo/../Other" is "/media/anna/Other", which is off the volume.
    const Case cases[] = {
        {"/media/anna/Photo", "/media/anna/Photo", true},
        {"/media/anna/Photo/2020", "/media/anna/Photo", true},
        {"/media/anna/Photo/2020", "/media/anna/Photo/", true},
        {"/media/anna/Photo Archive/2020", "/media/anna/Photo", false},
        {"/media/anna/Photo/../Other", "/media/anna/Photo", false},
        {"/media/anna/Other/../Photo/x", "/media/anna/Photo", true},
        {"/home/anna", "/", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderAvailability::belongs(QString::fromUtf8(c.folder), QString::fromUtf8(c.volume)),
                  c.belongs)
            << c.folder << " on " << c.volume;
}

TEST(RootAvailabilityDecisionTest, TheRecordedIdentityAndMountDecideWhereTheyMatter)
{
    // `actual` is the identity found at the folder now, and an empty one means that none is known.
    struct Case
    {
        const char *name, *path, *volume;
        bool isDirectory;
        const char *actual;
        bool online;
        // The mount recorded when the folder was added and the one holding it now; null: none known.
        const char *recordedMount = nullptr, *currentMount = nullptr;
    };
    // A differing uuid counts where the folder is on a drive of its own. On the system disk, with
    // "/" recorded and current, ABCD-1234 against FFFF-0000 is still online; with the mount
    // recorded at "/home/anna/EOS_DIGITAL" the same pair is offline. A changed mount is enough by
    // itself: "/data" recorded and "/" now means that the directory seen is the empty mount point.
    // An unknown mount on either side proves nothing. A marker identity has to match even under
    // home with no mount recorded.
    const Case cases[] = {
        {"uuid case differs", "/media/anna/Photo/2020", "ABCD-1234", true, "abcd-1234", true},
        {"removable, other uuid", "/media/anna/Photo/2020", "ABCD-1234", true, "FFFF-0000", false},
        {"removable, uuid unknown", "/run/media/anna/Photo", "ABCD-1234", true, "", false},
        {"under /mnt, other uuid", "/mnt/photo", "ABCD-1234", true, "FFFF-0000", false},
        {"system disk, other uuid", "/home/anna/Pictures", "ABCD-1234", true, "FFFF-0000", true, "/", "/"},
        {"recorded before mounts were, other uuid", "/home/anna/Pictures", "ABCD-1234", true, "FFFF-0000",
         true},
        // A card of the same label mounted where the first one was, under home: another drive.
        {"drive under home, other uuid", "/home/anna/EOS_DIGITAL/DCIM", "ABCD-1234", true, "FFFF-0000", false,
         "/home/anna/EOS_DIGITAL", "/home/anna/EOS_DIGITAL"},
        {"drive at /data, uuid unknown now", "/data/Фото", "ABCD-1234", true, "", false, "/data", "/data"},
        {"drive at /data, its uuid", "/data/Фото", "ABCD-1234", true, "abcd-1234", true, "/data", "/data"},
        {"fixed disk, not a directory", "/home/anna/Pictures", "ABCD-1234", false, "ABCD-1234", false},
        {"no identity, external", "/media/anna/Photo", "", true, "ABCD-1234", true},
        {"no identity, gone", "/media/anna/Photo", "", false, "", false},
        {"marker matches ignoring case", "/home/anna/x", "kestrela:3F2504E0-4F89-11D3-9A0C-0305E82C3301",
         true, "kestrela:3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
        {"marker missing", "/home/anna/x", "kestrela:3f2504e0-4f89-11d3-9a0c-0305e82c3301", true, "ABCD-1234",
         false},
        {"on its mount under home", "/home/anna/Диск/Фото", "", true, "", true, "/home/anna/Диск",
         "/home/anna/Диск"},
        {"its drive unmounted under home", "/home/anna/Диск", "", true, "", false, "/home/anna/Диск", "/"},
        {"its drive unmounted at /data", "/data/Фото", "ABCD-1234", true, "", false, "/data", "/"},
        {"another drive mounted over it", "/srv/Фото", "", true, "", false, "/", "/srv"},
        {"mount recorded, none known now", "/data/Фото", "", true, "", true, "/data", nullptr},
        {"recorded before mounts were", "/home/anna/Диск", "", true, "", true, nullptr, "/"},
        {"on its mount, not a directory", "/data/Фото", "", false, "", false, "/data", "/data"},
    };
    // Null becomes no value at all, so an unknown mount stays distinct from one with an empty
    // path.
    const auto mountOf = [](const char *mount) {
        return mount ? std::optional(QString::fromUtf8(mount)) : std::nullopt;
    };
    for (const Case &c : cases)
        EXPECT_EQ(RootAvailabilityResult::decide(QString::fromUtf8(c.path), QString::fromUtf8(c.volume),
                                                 c.isDirectory, QString::fromUtf8(c.actual),
                                                 mountOf(c.recordedMount), mountOf(c.currentMount)),
                  c.online)
            << c.name;
}

TEST_F(FolderAvailabilityTest, ChecksEveryFolderOrThoseOnOneVolumeAndRecordsTheResults)
{
    // The path of c begins like `photoVolume` without lying on it, so the refresh of that volume
    // must leave it out. Starting a as offline and c as online makes both changes visible.
    m_roots = {root("a", photoVolume + "/2020", "ABCD", false), root("b", "/home/anna/Pictures", "", true),
               root("c", "/media/anna/Photo Archive", "", true)};
    setOnline({photoVolume + "/2020", "/home/anna/Pictures"});

    m_availability.refresh(photoVolume);
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_EQ(m_reports[0], (QHash<QString, bool>{{"a", true}}));
    // Folders outside the asked volume get no entry, not even an offline one.
    EXPECT_EQ(m_availability.availabilityChecks().keys(), QList<QString>{"a"});

    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 2; }));
    EXPECT_EQ(m_reports[1], (QHash<QString, bool>{{"a", true}, {"b", true}, {"c", false}}));
    EXPECT_TRUE(m_roots[0].online);
    EXPECT_FALSE(m_roots[2].online);
    // The result is kept with the path and identity it was made for, which later decide whether it
    // still applies.
    EXPECT_EQ(m_availability.verifiedAvailability().value("c"),
              (RootAvailabilityResult{"/media/anna/Photo Archive", "", false}));
}

TEST_F(FolderAvailabilityTest, OnlyTheLatestCheckOfAFolderCounts)
{
    m_roots = {root("a", photoVolume + "/2020")};
    m_holdChecks = true;
    setOnline({});
    m_availability.refresh(); // will say offline
    m_availability.refresh(); // supersedes the first
    setOnline({photoVolume + "/2020"});
    // Both tasks have to run to their end: the superseded refresh still sends its report, an empty
    // one, so two reports are awaited.
    m_release.release(2);
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 2; }));
    // The two tasks may finish in either order; the superseded one contributes nothing.
    EXPECT_TRUE(m_reports.contains(QHash<QString, bool>{})) << "the first check's result is dropped";
    EXPECT_TRUE(m_roots[0].online);
}

TEST_F(FolderAvailabilityTest, AnUnmountTakesFoldersOfflineAtOnceAndDropsTheirRunningChecks)
{
    m_roots = {root("a", photoVolume + "/2020"), root("b", "/media/anna/Photo Archive")};
    setOnline({photoVolume + "/2020", "/media/anna/Photo Archive"});
    m_holdChecks = true;
    // Both checks are now under way and held, so the unmount below arrives while they run.
    m_availability.refresh();

    // The updates are returned and not signalled, so `m_reports` stays empty until the held checks
    // end and the caller applies them itself.
    QHash<QString, bool> updates = m_availability.volumeUnmounted(photoVolume);
    EXPECT_EQ(updates, (QHash<QString, bool>{{"a", false}}));
    EXPECT_TRUE(m_availability.overlay(m_roots, updates));
    EXPECT_FALSE(m_roots[0].online);
    EXPECT_TRUE(m_roots[1].online) << "a volume whose name only begins like the unmounted one is untouched";

    // The list still has folder a as online, so its absence from the report shows that the unmount
    // cancelled its check. The check of b goes through.
    m_release.release(2);
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_EQ(m_reports[0], (QHash<QString, bool>{{"b", true}}));
    EXPECT_FALSE(m_roots[0].online);

    // A backend report cannot bring the folder back while its volume is away.
    EXPECT_FALSE(m_availability.overlay(m_roots, {{"a", true}}));
    EXPECT_FALSE(m_roots[0].online);
    EXPECT_EQ(m_availability.offlineVolumes(), QSet<QString>{photoVolume});
}

TEST_F(FolderAvailabilityTest, AMountedVolumeLeavesTheOfflineSetAndItsFoldersComeBack)
{
    m_roots = {root("a", photoVolume + "/2020"), root("b", "/home/anna/Pictures")};
    m_availability.overlay(m_roots, m_availability.volumeUnmounted(photoVolume));
    ASSERT_FALSE(m_roots[0].online);

    setOnline({photoVolume + "/2020"});
    // The slash at the end must not matter: the volume was recorded as offline without it. The
    // notice also starts the check of the volume's folders, so no refresh is needed here.
    m_availability.volumeMounted(photoVolume + "/");
    // The volume leaves the set on the notice itself, before any result has been waited for.
    EXPECT_TRUE(m_availability.offlineVolumes().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_EQ(m_reports[0], (QHash<QString, bool>{{"a", true}})) << "only folders on the mounted volume";
    EXPECT_TRUE(m_roots[0].online);
}

TEST_F(FolderAvailabilityTest, AnOnlineResultClearsTheVolumesItLiesOn)
{
    m_roots = {root("a", photoVolume + "/2020")};
    m_availability.volumeUnmounted(photoVolume);
    setOnline({photoVolume + "/2020"});
    // There is no mount notice in this test; the online result alone has to clear the volume.
    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_TRUE(m_availability.offlineVolumes().isEmpty());
    EXPECT_TRUE(m_roots[0].online);
}

TEST_F(FolderAvailabilityTest, AFolderLeftBehindAtAnUnmountedDrivesMountPointStaysOffline)
{
    // The folder is the drive's mount point, which stays as an empty folder of the system disk.
    m_roots = {root("card", photoVolume)};
    m_availability.overlay(m_roots, m_availability.volumeUnmounted(photoVolume));
    QString holder = QStringLiteral("/");
    // This check replaces the fixture's and also names the mount that holds the folder. It reads
    // `holder` by reference, so the value may change only between checks, once the report of the
    // earlier one is in.
    m_availability.setCheck([&](const Root &checked) {
        return RootAvailabilityResult{checked.path, checked.volume, true, holder};
    });
    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    // The check itself said online, but the folder is held by "/", which does not lie on the
    // unmounted "/media/anna/Photo". The result is therefore turned to offline, in the report and
    // in the verified result.
    EXPECT_EQ(m_reports[0], (QHash<QString, bool>{{"card", false}}));
    EXPECT_FALSE(m_roots[0].online);
    EXPECT_FALSE(m_availability.verifiedAvailability().value("card").online);
    EXPECT_EQ(m_availability.offlineVolumes(), QSet<QString>{photoVolume});

    // Mounted again (its notice missed): the folder lies on a mount at the volume, which counts.
    holder = photoVolume;
    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 2; }));
    EXPECT_TRUE(m_roots[0].online);
    EXPECT_TRUE(m_availability.offlineVolumes().isEmpty());
}

TEST_F(FolderAvailabilityTest, ResultsForFoldersMovedOrRemovedMeanwhileAreDropped)
{
    m_roots = {root("a", "/home/anna/old"), root("b", "/home/anna/b", "X"), root("c", "/home/anna/c")};
    setOnline({"/home/anna/old", "/home/anna/b", "/home/anna/c"});
    m_holdChecks = true;
    m_availability.refresh();
    // Each result fails for its own reason: a has another path, b another identity, X against Y,
    // and c is no longer there. Both remaining roots start as offline, and the report comes back
    // empty.
    m_roots = {root("a", "/home/anna/new", "", false), root("b", "/home/anna/b", "Y", false)};
    m_release.release(3);
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    EXPECT_TRUE(m_reports[0].isEmpty());
    EXPECT_TRUE(m_availability.verifiedAvailability().isEmpty());
}

TEST_F(FolderAvailabilityTest, TheVerifiedResultForTheSamePathAndIdentityWinsOverReports)
{
    m_roots = {root("a", "/home/anna/a", "", false)};
    setOnline({"/home/anna/a"});
    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    ASSERT_TRUE(m_roots[0].online);

    // The verified result for this path and identity is online, so a report saying otherwise is
    // ignored and nothing changes.
    EXPECT_FALSE(m_availability.overlay(m_roots, {{"a", false}}));
    EXPECT_TRUE(m_roots[0].online);
    EXPECT_FALSE(m_availability.overlay(m_roots, {})) << "an empty report changes nothing";

    // A new catalog carries the knowledge over; another path for the same id does not inherit it.
    QList<Root> incoming = {root("a", "/home/anna/a", "", false), root("z", photoVolume, "", true)};
    m_availability.volumeUnmounted(photoVolume);
    m_availability.carryInto(incoming);
    EXPECT_TRUE(incoming[0].online);
    EXPECT_FALSE(incoming[1].online);

    QList<Root> moved = {root("a", "/home/anna/moved", "", false)};
    m_availability.carryInto(moved);
    EXPECT_FALSE(moved[0].online);
    // No verified result exists for the new path, so here the report is taken.
    EXPECT_TRUE(m_availability.overlay(moved, {{"a", true}}));
    EXPECT_TRUE(moved[0].online);
}

TEST_F(FolderAvailabilityTest, CanonicallyEquivalentFolderIdsAreOneFolder)
{
    // "й" precomposed, and as "и" with a combining breve.
    const QString composed = QStringLiteral("\u0439");
    const QString decomposed = QStringLiteral("\u0438\u0306");
    m_roots = {root(composed, "/home/anna/a", "", false)};
    setOnline({"/home/anna/a"});
    m_availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return m_reports.size() == 1; }));
    ASSERT_TRUE(m_roots[0].online);

    // The verified result was stored under the composed id; finding it for the decomposed one
    // takes a comparison by canonical form.
    QList<Root> respelled = {root(decomposed, "/home/anna/a", "", false)};
    m_availability.carryInto(respelled);
    EXPECT_TRUE(respelled[0].online) << "the verified result holds for the same folder";

    // The path differs from the verified "/home/anna/a", so that result does not overrule the
    // report, and what is tested is the match between the report's id and the root's.
    QList<Root> reported = {root("b", "/home/anna/b"), root(decomposed, "/home/anna/c")};
    EXPECT_TRUE(m_availability.overlay(reported, {{composed, false}}));
    EXPECT_FALSE(reported[1].online);
}

TEST_F(FolderAvailabilityTest, AnUnavailablePhotoTellsAGoneFolderFromAGoneFile)
{
    QTemporaryDir scratch;
    QDir dir(scratch.path());
    ASSERT_TRUE(dir.mkpath("present"));
    // Only "present" exists on disk. The offline root points at that same existing directory, so
    // its silence must come from its state and not from the disk.
    m_roots = {root("present", dir.filePath("present")), root("gone", dir.filePath("gone")),
               root("offline", dir.filePath("present"), "", false)};
    int missing = 0;
    QStringList gone;
    QObject::connect(&m_availability, &FolderAvailability::photoMissing, [&] { ++missing; });
    QObject::connect(&m_availability, &FolderAvailability::folderGone,
                     [&](const QString &id) { gone.append(id); });

    Photo photo;
    photo.root = "present";
    photo.path = dir.filePath("present/a.jpg");
    m_availability.checkUnavailablePhoto(photo);
    ASSERT_TRUE(waitUntil([&] { return missing == 1; }));

    photo.root = "gone";
    photo.path = dir.filePath("gone/a.jpg");
    m_availability.checkUnavailablePhoto(photo);
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    EXPECT_EQ(gone, QStringList{"gone"});

    // An offline folder, an unknown folder and a file that is there after all: nothing.
    photo.root = "offline";
    // The path is still the one under "gone", so a check that ignored the offline state would have
    // something to report.
    m_availability.checkUnavailablePhoto(photo);
    photo.root = "unknown";
    m_availability.checkUnavailablePhoto(photo);
    QFile file(dir.filePath("present/b.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    photo.root = "present";
    photo.path = file.fileName();
    m_availability.checkUnavailablePhoto(photo);
    // The condition is never met, so this lets the event loop run for 200 ms, time for an unwanted
    // signal to arrive. There is no event to wait for when nothing should happen.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(gone.size(), 1);
}

TEST(FolderAvailabilityMountTest, RealVolumesGoOfflineWhenUnmountedAndComeBackWithTheirMarker)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ensureQtApplication();
    const QString volume = QStringLiteral("/mnt/Photo Disk");
    const QString marker = QStringLiteral("kestrela:3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    // A tmpfs loses its contents when it is unmounted, so each mount has to create the folder and
    // the marker again. The marker's id is in capitals and the recorded one in small letters,
    // which must still match.
    auto mountVolume = [&] {
        ASSERT_TRUE(mountTmpfs(volume));
        ASSERT_TRUE(QDir().mkpath(volume + "/2020"));
        QFile file(volume + "/.kestrela-volume.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"format": "KestrelaVolume", "version": 1, "id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301"})");
    };
    mountVolume();

    // The first two start as offline and must come online, one by its marker and one without an
    // identity. The third expects another marker and starts as online, so it must be switched off.
    QList<Root> roots = {root("marked", volume + "/2020", marker, false), root("plain", volume, "", false),
                         root("wrong", volume, "kestrela:00000000-0000-0000-0000-000000000000", true)};
    // No check is set here, so the object's own one looks at the real file system.
    FolderAvailability availability([&] { return roots; });
    int reports = 0;
    QObject::connect(&availability, &FolderAvailability::availabilityChecked,
                     [&](const QHash<QString, bool> &u) {
                         availability.overlay(roots, u);
                         ++reports;
                     });

    availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return reports == 1; }));
    EXPECT_TRUE(roots[0].online);
    EXPECT_TRUE(roots[1].online);
    EXPECT_FALSE(roots[2].online);

    ASSERT_TRUE(unmount(volume));
    // The unmount sends no report, so the count of reports stays at one until the refresh below.
    availability.overlay(roots, availability.volumeUnmounted(volume));
    EXPECT_FALSE(roots[0].online);
    EXPECT_FALSE(roots[1].online);
    // The mount point still exists as a plain directory, so a check for a directory alone would
    // bring the root without an identity back online.
    availability.refresh();
    ASSERT_TRUE(waitUntil([&] { return reports == 2; }));
    EXPECT_FALSE(roots[0].online);
    EXPECT_FALSE(roots[1].online) << "the mount point left behind is not the drive";

    mountVolume();
    // The notice starts the third round of checks by itself, and both folders return without
    // another refresh.
    availability.volumeMounted(volume);
    ASSERT_TRUE(waitUntil([&] { return reports == 3; }));
    EXPECT_TRUE(roots[0].online);
    EXPECT_TRUE(roots[1].online);
    EXPECT_TRUE(availability.offlineVolumes().isEmpty());
}
