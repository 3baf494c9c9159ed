/*
 * Checks how the store decides whether a catalog root is online, first with scripted folder
 * answers and then with real mounts. In the scripted tests a root list is set, the list of
 * reachable paths is changed, and a mount notice, a finished command or an unavailable photo makes
 * the store look again. Results of a check may arrive later, so tests poll for them with
 * waitUntil, while an unmount notice is expected to act at once. The real-mount tests work inside
 * a private mount namespace. Both fixtures pass the store pointers to their own watcher and
 * timers, so coordinator delays elapse only through timers.advance.
 */
#include "platform/MountWatcher.h"
#include "support/ManualTimerSource.h"
#include "support/MemoryCard.h"
#include "support/MountNamespace.h"
#include "support/StoreFixture.h"

#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

const QString volume = QStringLiteral("/media/anna/Photo");

// A store whose folder checks answer from a list of reachable paths and whose coordinator hears an
// unstarted mount watcher and manual timers.
class StoreAvailabilityTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        // The answer repeats the root's path and volume, and the path must match an entry exactly:
        // listing a volume's mount point would not make its "2020" subfolder reachable.
        setup.availabilityCheck = [this](const Root &root) {
            return RootAvailabilityResult{root.path, root.volume, reachable.contains(root.path)};
        };
        setup.mountWatcher = &watcher;
        setup.timers = &timers;
    }

    void setRoots(const QList<Root> &roots)
    {
        Catalog catalog;
        catalog.roots = roots;
        store().setData(catalog);
    }

    // An id that is not in the catalog reads as offline, so waiting for !online(id) would also
    // succeed if the root had been dropped. Tests that must tell the two apart check the root
    // count as well.
    bool online(const QString &id)
    {
        for (const Root &root : store().data().roots) {
            if (root.id == id)
                return root.online;
        }
        return false;
    }

    // Starts empty, so until a test fills it every scripted check answers "unreachable".
    QStringList reachable;
    // Never started here; tests call the store directly or emit the watcher's signals by hand.
    MountWatcher watcher{QStringLiteral("/nonexistent")};
    ManualTimerSource timers;
};

} // namespace

TEST_F(StoreAvailabilityTest, AnUnmountedVolumeKeepsItsFoldersOfflineWhateverTheBackendSays)
{
    // The volume field of "a" is empty, so it can be tied to the volume only by its path; "b" lies
    // outside and must stay untouched.
    setRoots({{"a", volume + "/2020", "", true}, {"b", "/home/anna/Pictures", "", true}});
    store().volumeUnmounted(volume);
    EXPECT_FALSE(online("a"));
    EXPECT_TRUE(online("b"));
    EXPECT_EQ(store().offlineVolumes(), QSet<QString>{volume});

    // A later claim by the backend must not lift the offline state, neither in the published root
    // nor in the verified answer.
    store().applyRootAvailability({{"a", true}});
    EXPECT_FALSE(online("a"));
    EXPECT_EQ(store().verifiedAvailability().value("a").online, false);
}

TEST_F(StoreAvailabilityTest, AMountedVolumeIsCheckedAgainAndAnsweredByItsFolders)
{
    setRoots({{"a", volume + "/2020", "", true}});
    store().volumeUnmounted(volume);
    // Has to be filled before knownVolume, which is more than a query: it takes the volume off the
    // offline list and leads to the folder being checked again.
    reachable = {volume + "/2020"};
    EXPECT_TRUE(store().knownVolume(volume));
    EXPECT_TRUE(store().offlineVolumes().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return online("a"); }));
    EXPECT_FALSE(store().knownVolume(QStringLiteral("/media/anna/Other")));
}

TEST_F(StoreAvailabilityTest, BeforeAnyFolderAMountCountsOnlyWhileTheBackendRuns)
{
    EXPECT_FALSE(store().knownVolume(volume));
    // The sleep keeps list running while knownVolume is asked again; with no roots set, the
    // running command is what turns the answer to true.
    backend.script(QStringLiteral("list"), {QStringLiteral("sleep 0.3"), catalogLine()});
    store().run({QStringLiteral("list")});
    EXPECT_TRUE(store().knownVolume(volume));
    ASSERT_TRUE(waitIdle());
}

TEST_F(StoreAvailabilityTest, ANewCatalogKeepsWhatTheStoreFoundAndIsCheckedAgain)
{
    setRoots({{"a", volume + "/2020", "", true}, {"b", "/home/anna/Pictures", "", false}});
    store().volumeUnmounted(volume);
    reachable = {"/home/anna/Pictures"};
    // Works by text replacement, so it relies on catalogLine writing an empty roots array exactly
    // as spelled here. The backend reports the opposite of the truth for both roots: "a" online,
    // "b" offline.
    backend.script(
        QStringLiteral("list"),
        {catalogLine().replace(
            QStringLiteral(R"("roots":[])"),
            QStringLiteral(R"("roots":[{"id":"a","path":"%1/2020","volume":"","online":true},)"
                           R"({"id":"b","path":"/home/anna/Pictures","volume":"","online":false}])")
                .arg(volume))});
    store().run({QStringLiteral("list")});
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(online("a")) << "the unmounted volume wins over the backend";
    ASSERT_TRUE(waitUntil([&] { return online("b"); })) << "the re-check after the catalog brings b online";
}

TEST_F(StoreAvailabilityTest, ACommandThatEndsInAnErrorHasTheFoldersCheckedAgain)
{
    // The root is first brought online, so that its later fall to offline can come only from the
    // check after the failed command.
    setRoots({{"a", volume + "/2020", "", false}});
    reachable = {volume + "/2020"};
    store().refreshRootAvailability();
    ASSERT_TRUE(waitUntil([&] { return online("a"); }));
    // The card is pulled during a turn: its mount stays in the table, only the failed turn tells.
    reachable.clear();
    backend.script(
        QStringLiteral("photo-rotate"),
        {QStringLiteral(R"({"error":"Поворот отменён: диск отключён."})"), QStringLiteral("exit 1")});
    store().run({QStringLiteral("photo-rotate"), QStringLiteral("@x"), QStringLiteral("clockwise")});
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return !online("a"); }));
}

TEST_F(StoreAvailabilityTest, AMissingPhotoAsksForASynchronisationAndAGoneFolderGoesOffline)
{
    QTemporaryDir scratch;
    QDir dir(scratch.path());
    ASSERT_TRUE(dir.mkpath("present"));
    // Just "present" exists on disk and a.jpg exists in neither folder: the first photo is a lost
    // file in a living folder, the second a lost folder.
    setRoots({{"present", dir.filePath("present"), "", true}, {"gone", dir.filePath("gone"), "", true}});
    // While paused, a request stays in pendingFileSync instead of starting a command, which lets
    // the test read its reason.
    store().pauseAutomaticSync(true);

    Photo photo;
    photo.root = "present";
    photo.path = dir.filePath("present/a.jpg");
    store().checkUnavailablePhoto(photo);
    ASSERT_TRUE(
        waitUntil([&] { return store().pendingFileSync().contains(AutomaticSyncReason::missingPhoto); }));

    photo.root = "gone";
    photo.path = dir.filePath("gone/a.jpg");
    store().checkUnavailablePhoto(photo);
    ASSERT_TRUE(waitUntil([&] { return !online("gone"); }));
    // Unlike an unmount, which records a false answer, this path leaves no verified entry for the
    // folder.
    EXPECT_FALSE(store().verifiedAvailability().contains("gone"));
}

TEST_F(StoreAvailabilityTest, TheCoordinatorIsMadeOnFirstUseAndWiredToTheStore)
{
    EXPECT_FALSE(store().hasSyncCoordinator());
    SyncCoordinator &coordinator = store().syncCoordinator();
    EXPECT_EQ(&store().syncCoordinator(), &coordinator);
    // Must come before the signals below are emitted, since the coordinator is what listens to the
    // watcher.
    coordinator.start();

    setRoots({{"a", volume + "/2020", "", true}});
    store().pauseAutomaticSync(true);
    reachable = {volume + "/2020"};
    Q_EMIT watcher.volumeMounted(volume);
    // A mount is answered after a delay, so the clock has to move first; the unmount below needs
    // no advance.
    timers.advance(600ms);
    EXPECT_TRUE(store().pendingFileSync().contains(AutomaticSyncReason::mounted));

    Q_EMIT watcher.volumeUnmounted(volume);
    EXPECT_FALSE(online("a"));
}

namespace {

// The real folder check and a started watcher of the real mount table.
class StoreRealMountTest : public StoreFixture
{
protected:
    void adjustSetup(StoreSetup &setup) override
    {
        setup.mountWatcher = &watcher;
        setup.timers = &timers;
    }

    bool online(const QString &id)
    {
        for (const Root &root : store().data().roots) {
            if (root.id == id)
                return root.online;
        }
        return false;
    }

    MountWatcher watcher;
    ManualTimerSource timers;
};

} // namespace

TEST_F(StoreRealMountTest, UnpluggingAndReplugADriveTakesItsFoldersOfflineAndBackWithOneSynchronisation)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString disk = QStringLiteral("/mnt/Photo Disk");
    // An ASSERT inside the lambda returns from the lambda alone. The space in the disk's name
    // matters too, as Linux mount tables write it as \040.
    auto plugIn = [&] {
        ASSERT_TRUE(mountTmpfs(disk));
        ASSERT_TRUE(QDir().mkpath(disk + "/2020"));
    };
    plugIn();
    ASSERT_TRUE(watcher.start());
    Catalog catalog;
    // Both roots start offline, so seeing them online proves that a check ran; "/" stays reachable
    // throughout as the control.
    catalog.roots = {{"disk", disk + "/2020", "", false}, {"home", "/", "", false}};
    store().setData(catalog);
    store().syncCoordinator().start();
    store().pauseAutomaticSync(true);
    store().refreshRootAvailability();
    ASSERT_TRUE(waitUntil([&] { return online("disk") && online("home"); }));

    ASSERT_TRUE(unmount(disk));
    ASSERT_TRUE(waitUntil([&] { return !online("disk"); }));
    EXPECT_EQ(store().offlineVolumes(), QSet<QString>{disk});
    EXPECT_TRUE(online("home"));
    EXPECT_EQ(store().data().roots.size(), 2) << "offline, never removed";

    plugIn();
    ASSERT_TRUE(waitUntil([&] { return online("disk"); }));
    EXPECT_TRUE(store().offlineVolumes().isEmpty());
    // The folder is back before any synchronisation is asked for; after 600 ms exactly one reason
    // is pending.
    EXPECT_TRUE(store().pendingFileSync().isEmpty());
    timers.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(store().pendingFileSync(), QSet<AutomaticSyncReason>{AutomaticSyncReason::mounted});
}

TEST_F(StoreRealMountTest, AnotherCardMountedWhereTheFolderWasTakesItOfflineWithoutACheck)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    const QString card = QStringLiteral("/mnt/EOS_DIGITAL");
    // The marker below holds the same id in capitals and without the "kestrela:" prefix, so the
    // card comes online only if the comparison allows for both.
    const QString identity = QStringLiteral("kestrela:3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    ASSERT_TRUE(mountTmpfs(card, QStringLiteral("card-a")));
    ASSERT_TRUE(QDir().mkpath(card + "/DCIM"));
    QFile marker(card + "/.kestrela-volume.json");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(R"({"format":"KestrelaVolume","version":1,"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301"})");
    marker.close();
    ASSERT_TRUE(watcher.start());
    Catalog catalog;
    catalog.roots = {{"card", card + "/DCIM", identity, false}};
    store().setData(catalog);
    store().syncCoordinator().start();
    store().pauseAutomaticSync(true);
    store().refreshRootAvailability();
    ASSERT_TRUE(waitUntil([&] { return online("card"); }));

    // The same camera's other card, the same label and folders, mounted where the first one was:
    // the mount table's notice alone has the folder checked, and it is not this card's.
    ASSERT_TRUE(mountTmpfs(card, QStringLiteral("card-b")));
    // The same folder path exists again, but no marker is written, so the path alone must not keep
    // the root online.
    ASSERT_TRUE(QDir().mkpath(card + "/DCIM"));
    ASSERT_TRUE(waitUntil([&] { return !online("card"); }));
}

TEST_F(StoreRealMountTest, ACardPulledOutIsOfflineAtTheFirstCheckAfterItsPull)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // Declared before the card, so the folder with its image is destroyed after it.
    QTemporaryDir images;
    MemoryCard card(MemoryCard::Kind::exfat, images.filePath(QStringLiteral("card.img")));
    if (const QString problem = card.mountAt(QStringLiteral("/mnt/EOS_DIGITAL")); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/mnt/EOS_DIGITAL/DCIM")));
    Catalog catalog;
    catalog.roots = {{"card", QStringLiteral("/mnt/EOS_DIGITAL/DCIM"), "", false}};
    store().setData(catalog);
    // The watcher is not started in this test, so checks have to be asked for explicitly.
    store().refreshRootAvailability();
    ASSERT_TRUE(waitUntil([&] { return online("card"); }));

    // Its dead mount stays in the table, and the kernel still answers stat from its cache for a moment:
    // the check right after the pull (as after a turn that failed on it) must not take that for the card.
    ASSERT_TRUE(card.pull());
    store().refreshRootAvailability();
    ASSERT_TRUE(waitUntil([&] { return !online("card"); }));
}
