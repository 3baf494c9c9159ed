#include "platform/MountWatcher.h"

#include "support/EventLoopWait.h"
#include "support/MountNamespace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MountWatcherTest, ReportsDrivesMountedAndUnmountedWhereverTheKernelAnnouncesThem)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ensureQtApplication();

    MountWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QStringList mounted, unmounted;
    QObject::connect(&watcher, &MountWatcher::volumeMounted, [&](const QString &p) { mounted.append(p); });
    QObject::connect(&watcher, &MountWatcher::volumeUnmounted,
                     [&](const QString &p) { unmounted.append(p); });

    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt/Photo Archive")));
    ASSERT_TRUE(waitUntil([&] { return !mounted.isEmpty(); }));
    EXPECT_EQ(mounted, QStringList{QStringLiteral("/mnt/Photo Archive")});

    ASSERT_TRUE(unmount(QStringLiteral("/mnt/Photo Archive")));
    ASSERT_TRUE(waitUntil([&] { return !unmounted.isEmpty(); }));
    EXPECT_EQ(unmounted, QStringList{QStringLiteral("/mnt/Photo Archive")});

    // A drive in a folder under home, as an fstab entry puts it, is as much a drive.
    QTemporaryDir home;
    const QString disk = home.filePath(QStringLiteral("anna/Диск"));
    ASSERT_TRUE(mountTmpfs(disk));
    ASSERT_TRUE(waitUntil([&] { return mounted.size() == 2; }));
    EXPECT_EQ(mounted.last(), disk);
    ASSERT_TRUE(unmount(disk));
    ASSERT_TRUE(waitUntil([&] { return unmounted.size() == 2; }));
    EXPECT_EQ(unmounted.last(), disk);
}

TEST(MountWatcherTest, ReportsAMountPointThatHoldsAnotherDriveAsGoneAndBack)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    ensureQtApplication();
    const QString card = QStringLiteral("/mnt/EOS_DIGITAL");
    ASSERT_TRUE(mountTmpfs(card, QStringLiteral("card-a")));

    MountWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QStringList events;
    QObject::connect(&watcher, &MountWatcher::volumeMounted,
                     [&](const QString &p) { events.append(QStringLiteral("mounted ") + p); });
    QObject::connect(&watcher, &MountWatcher::volumeUnmounted,
                     [&](const QString &p) { events.append(QStringLiteral("unmounted ") + p); });

    // Another card of the same label mounted where the first one's dead mount still is: the set of
    // mount points is the same, the drive there is not.
    ASSERT_TRUE(mountTmpfs(card, QStringLiteral("card-b")));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{QStringLiteral("unmounted ") + card, QStringLiteral("mounted ") + card}));
}
