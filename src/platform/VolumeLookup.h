#pragma once

#include <QString>
#include <optional>

struct MountEntry;

// What the file system says about a folder path: whether it is a directory, the mount point of the
// volume holding it and that volume's file-system UUID.
struct PathVolume
{
    bool isDirectory = false;
    // The mount point of the volume; unknown when the path cannot be examined.
    std::optional<QString> volumePath;
    // The file system's own serial (its UUID or volume serial) as /dev/disk/by-uuid names it; unknown for
    // volumes without one (tmpfs, network) and where neither udev's link nor the device can be read.
    std::optional<QString> volumeUuid;
};

class VolumeLookup
{
public:
    static inline const QString systemUuidFolder = QStringLiteral("/dev/disk/by-uuid");

    explicit VolumeLookup(const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                          const QString &uuidFolder = systemUuidFolder);

    // Whether the file system holding `path` answers now: the kernel answers stat of a FUSE drive whose
    // process ended (a card pulled out) from its cache for a moment, statvfs never. Blocks.
    static bool answers(const QString &path);
    // Examines `path` (links resolved); blocks on the file system, so never call it on the main thread.
    PathVolume examine(const QString &path) const;
    // The UUID of the device a mount comes from: the entry of the UUID folder whose device node has the
    // mount's device number, or else whose target is the mount's source; without udev's links, read
    // from the device itself (serialFromDevice).
    std::optional<QString> uuidOf(const MountEntry &mount) const;
    // The serial in the superblock of the mount's source, read through libblkid (udev's own reader),
    // only when that source is the block device the kernel holds the mount on and it can be read (by
    // root or the disk group). Never a label, size or mount point.
    static std::optional<QString> serialFromDevice(const MountEntry &mount);

private:
    QString m_mountInfoPath;
    QString m_uuidFolder;
};
