#include "platform/VolumeLookup.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(VolumeLookupTest, FindsTheMountAndTheFileSystemUuidOfAFolder)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // A stand-in device node and UUID folder: the mount names the node as its source.
    QFile device(QStringLiteral("/mnt/sdz1"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/mnt/by-uuid")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../sdz1"), QStringLiteral("/mnt/by-uuid/ABCD-1234")));
    ASSERT_TRUE(mountTmpfs(QStringLiteral("/mnt/Photo Disk"), QStringLiteral("/mnt/sdz1")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/mnt/Photo Disk/2020")));
    QFile photo(QStringLiteral("/mnt/Photo Disk/2020/a.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();

    VolumeLookup lookup(QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/mnt/by-uuid"));
    PathVolume folder = lookup.examine(QStringLiteral("/mnt/Photo Disk/2020"));
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_EQ(folder.volumePath, QStringLiteral("/mnt/Photo Disk"));
    EXPECT_EQ(folder.volumeUuid, QStringLiteral("ABCD-1234"));

    PathVolume file = lookup.examine(QStringLiteral("/mnt/Photo Disk/2020/a.jpg"));
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.volumePath, QStringLiteral("/mnt/Photo Disk"));

    // The tmpfs over /mnt has no UUID.
    PathVolume plain = lookup.examine(QStringLiteral("/mnt/by-uuid"));
    EXPECT_EQ(plain.volumePath, QStringLiteral("/mnt"));
    EXPECT_EQ(plain.volumeUuid, std::nullopt);

    ASSERT_TRUE(unmount(QStringLiteral("/mnt/Photo Disk")));
    PathVolume gone = lookup.examine(QStringLiteral("/mnt/Photo Disk/2020"));
    EXPECT_FALSE(gone.isDirectory);
    EXPECT_EQ(gone.volumePath, std::nullopt);
}
