#include "platform/MountWatcher.h"

#include "support/EventLoopWait.h"
#include "support/MountNamespace.h"

#include <gtest/gtest.h>

TEST(MountWatcherTest, ReportsRemovableMountsAndUnmountsAsTheKernelAnnouncesThem)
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

    // /mnt itself is not inside a removable root, so a mount there is no volume.
    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt")));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(mounted.size(), 1);
    EXPECT_EQ(unmounted.size(), 1);
}
