/*
 * Checks that a path is traced to the mount it lies on and to that file system's UUID. Both tests
 * set up their mounts in a private mount namespace, then give VolumeLookup a mount table and a
 * folder of UUID links. The first expects the UUID from a link that leads to the mount's source,
 * the second from the card's device, because its link folder does not exist.
 */
#include "platform/VolumeLookup.h"

#include "support/MemoryCard.h"
#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VolumeLookupTest, FindsTheMountAndTheFileSystemUuidOfAFolder)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    // A stand-in device node and UUID folder: the mount names the node as its source.
    QFile device(QStringLiteral("/mnt/sdz1"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/mnt/by-uuid")));
    // The relative target resolves from /mnt/by-uuid to /mnt/sdz1, the same node the mount below
    // names as its source.
    ASSERT_TRUE(QFile::link(QStringLiteral("../sdz1"), QStringLiteral("/mnt/by-uuid/ABCD-1234")));
    // The kernel writes the space in this mount point as \040 in mountinfo, so the plain path
    // expected below also needs that escape decoded.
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
    // The same lookup object is asked again, so an answer kept from before the unmount would fail
    // here. The folder went with the mount, and the result must be no volume rather than the /mnt
    // that still lies above it.
    PathVolume gone = lookup.examine(QStringLiteral("/mnt/Photo Disk/2020"));
    EXPECT_FALSE(gone.isDirectory);
    EXPECT_EQ(gone.volumePath, std::nullopt);
}

TEST(VolumeLookupTest, ReadsACardsSerialFromItsDeviceWhereUdevMadeNoLinks)
{
    KESTRELA_RUN_IN_PRIVATE_MOUNT_NAMESPACE();
    QTemporaryDir images;
    const QString image = images.filePath(QStringLiteral("card.img"));
    MemoryCard card(MemoryCard::Kind::exfat, image);
    if (QString why = card.mountAt(QStringLiteral("/mnt/EOS_DIGITAL")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/mnt/EOS_DIGITAL/DCIM")));
    QProcess blkid;
    // With -p blkid probes the image itself instead of its cache, which gives an expected serial
    // that does not depend on VolumeLookup.
    blkid.start(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("value"),
                                          QStringLiteral("-s"), QStringLiteral("UUID"), image});
    ASSERT_TRUE(blkid.waitForFinished());
    const QString serial = QString::fromUtf8(blkid.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(serial.isEmpty());

    // No /dev/disk/by-uuid, as on a machine without udev: the serial comes from the card's own device.
    VolumeLookup lookup(QStringLiteral("/proc/self/mountinfo"), images.filePath(QStringLiteral("no-links")));
    EXPECT_EQ(lookup.examine(QStringLiteral("/mnt/EOS_DIGITAL/DCIM")).volumeUuid, serial);
}
