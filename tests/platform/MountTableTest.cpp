/*
 * Checks how MountTable turns the kernel's mount table text into entries and finds the mount a
 * path lies on, then which mount points MountWatcher counts as drives. The parsing and lookup
 * tests share one sample text, and nothing here depends on what is mounted on the machine.
 */
#include "platform/MountTable.h"

#include "platform/MountWatcher.h"

#include <gtest/gtest.h>

namespace {

// Holds an escaped path, mounts with zero, one and two optional fields, a second mount over
// /media/anna/Photo, and two lines that cannot be parsed.
const QByteArray sampleTable =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "40 22 0:35 / /proc rw,nosuid - proc proc rw\n"
    "51 22 8:17 / /media/anna/Photo\\040Archive rw,nosuid shared:30 - exfat /dev/sdb1 rw\n"
    "52 22 8:33 / /media/anna/Photo rw,nosuid shared:31 master:2 - vfat /dev/sdc1 rw\n"
    "53 52 0:50 / /media/anna/Photo rw - tmpfs over rw\n"
    "broken line\n"
    "60 22 x:y / /mnt/bad rw - tmpfs none rw\n";

} // namespace

TEST(MountTableTest, ParsesFieldsAndUnescapesPaths)
{
    MountTable table = MountTable::parse(sampleTable);
    // Seven lines, less the broken one and the one whose device number is x:y, leave five; bad
    // lines are skipped without losing the rest.
    ASSERT_EQ(table.entries().size(), 5);
    const MountEntry &archive = table.entries()[2];
    // The kernel writes a space in a path as octal 040 after a backslash, because spaces separate
    // the fields.
    EXPECT_EQ(archive.mountPoint, QStringLiteral("/media/anna/Photo Archive"));
    EXPECT_EQ(archive.source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(archive.fileSystemType, QStringLiteral("exfat"));
    EXPECT_EQ(archive.major, 8u);
    EXPECT_EQ(archive.minor, 17u);
    // Optional fields of any number come before the separator.
    EXPECT_EQ(table.entries()[3].source, QStringLiteral("/dev/sdc1"));
}

TEST(MountTableTest, TheContainingMountIsTheLongestWholeComponentMatch)
{
    MountTable table = MountTable::parse(sampleTable);
    struct Case
    {
        const char *path;
        const char *source;
    };
    const Case cases[] = {
        {"/home/anna/Pictures", "/dev/sda2"},
        {"/media/anna/Photo Archive/2020", "/dev/sdb1"},
        // A prefix that is not a whole component does not count, and the later mount on a point wins.
        {"/media/anna/Photo/2020", "over"},
        {"/media/anna/Photo", "over"},
        {"/media/anna/Photos", "/dev/sda2"},
    };
    for (const Case &c : cases) {
        const MountEntry *entry = table.containing(QString::fromUtf8(c.path));
        ASSERT_NE(entry, nullptr) << c.path;
        EXPECT_EQ(entry->source, QString::fromUtf8(c.source)) << c.path;
    }
    // Without even a root entry no mount contains the path, so callers have to expect null.
    EXPECT_EQ(MountTable().containing(QStringLiteral("/x")), nullptr);
}

TEST(MountTableTest, DrivesAreMountedAnywhereButTheRootAndTheKernelsOwnTrees)
{
    // Kernel trees are matched by whole components too: /dev/shm lies under /dev, while /devices
    // only shares its first letters and is a drive. A path that is not absolute is refused.
    const std::pair<const char *, bool> cases[] = {
        {"/media/anna/Photo", true},
        {"/run/media/anna/Disk", true},
        {"/mnt/backup", true},
        {"/mnt", true},
        {"/data", true},
        {"/srv/photos", true},
        {"/home/anna/Диск", true},
        {"/", false},
        {"/proc", false},
        {"/proc/sys/fs/binfmt_misc", false},
        {"/sys/fs/cgroup", false},
        {"/dev/shm", false},
        {"/devices", true},
        {"relative", false},
    };
    for (auto [path, drive] : cases)
        EXPECT_EQ(MountWatcher::isDriveMountPoint(QString::fromUtf8(path)), drive) << path;
}
