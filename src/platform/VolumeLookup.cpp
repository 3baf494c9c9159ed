#include "platform/VolumeLookup.h"

#include "platform/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The serial in the superblock of the file system on the open block device, as libblkid reads it for
// udev's links, so both give the same text.
std::optional<QString> probedSerial(int descriptor)
{
    blkid_probe probe = blkid_new_probe();
    if (!probe)
        return std::nullopt;
    std::optional<QString> serial;
    const char *value = nullptr;
    size_t length = 0;
    if (blkid_probe_set_device(probe, descriptor, 0, 0) == 0 && blkid_do_safeprobe(probe) == 0 &&
        blkid_probe_lookup_value(probe, "UUID", &value, &length) == 0 && value && *value) {
        const QString text = QString::fromLatin1(value);
        // udev escapes what a link's name cannot hold; such a serial is none of the links' form.
        if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(' ')))
            serial = text;
    }
    blkid_free_probe(probe);
    return serial;
}

} // namespace

VolumeLookup::VolumeLookup(const QString &mountInfoPath, const QString &uuidFolder)
    : m_mountInfoPath(mountInfoPath), m_uuidFolder(uuidFolder)
{
}

bool VolumeLookup::answers(const QString &path)
{
    struct statvfs drive = {};
    return ::statvfs(QFile::encodeName(path).constData(), &drive) == 0;
}

PathVolume VolumeLookup::examine(const QString &path) const
{
    PathVolume result;
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !answers(path))
        return result;
    result.isDirectory = S_ISDIR(status.st_mode);
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return result;
    MountTable table = MountTable::read(m_mountInfoPath);
    const MountEntry *mount = table.containing(canonical);
    if (!mount)
        return result;
    result.volumePath = mount->mountPoint;
    result.volumeUuid = uuidOf(*mount);
    return result;
}

std::optional<QString> VolumeLookup::uuidOf(const MountEntry &mount) const
{
    const dev_t device = makedev(mount.major, mount.minor);
    const QString source =
        mount.source.startsWith(QLatin1Char('/')) ? QFileInfo(mount.source).canonicalFilePath() : QString();
    const QFileInfoList links =
        QDir(m_uuidFolder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        struct stat node = {};
        if (::stat(QFile::encodeName(link.filePath()).constData(), &node) == 0 && S_ISBLK(node.st_mode) &&
            node.st_rdev == device)
            return link.fileName();
    }
    // File systems such as btrfs report an anonymous device number; their source still names the node.
    if (!source.isEmpty()) {
        for (const QFileInfo &link : links) {
            if (link.canonicalFilePath() == source)
                return link.fileName();
        }
    }
    return serialFromDevice(mount);
}

std::optional<QString> VolumeLookup::serialFromDevice(const MountEntry &mount)
{
    if (!mount.source.startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    const int descriptor =
        ::open(QFile::encodeName(mount.source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QString> serial;
    struct stat node = {};
    // Only the device the kernel holds the mount on: a dead mount's source may name a node that holds
    // another card by now.
    if (::fstat(descriptor, &node) == 0 && S_ISBLK(node.st_mode) &&
        node.st_rdev == makedev(mount.major, mount.minor))
        serial = probedSerial(descriptor);
    ::close(descriptor);
    return serial;
}
