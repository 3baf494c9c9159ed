#include "platform/VolumeLookup.h"

#include "platform/MountTable.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

VolumeLookup::VolumeLookup(const QString &mountInfoPath, const QString &uuidFolder)
    : m_mountInfoPath(mountInfoPath), m_uuidFolder(uuidFolder)
{
}

PathVolume VolumeLookup::examine(const QString &path) const
{
    PathVolume result;
    struct stat status = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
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
    return std::nullopt;
}
