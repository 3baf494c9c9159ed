/*
 * Opens a folder by walking its path through descriptors and then compares the result with the
 * recorded device and inode. open starts at the root and calls openInside for each name;
 * isRecordedFolder makes the final decision, with keepsInodeNumbers telling it whether the inode
 * counts. A failure at any step comes back as an Opened with a refusal and an error number, not as
 * an exception.
 */
#include "platform/AddedFolder.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// O_NOFOLLOW guards only the last name of a path, which is why the walk opens one name per call.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isLink(int folder, const QByteArray &name)
{
    struct stat facts;
    return ::fstatat(folder, name.constData(), &facts, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(facts.st_mode);
}

} // namespace

// "64769:1234" gives device 64769 and inode 1234. A text without exactly two parts, or with a part
// that is empty or not a number, gives no identity.
std::optional<AddedFolder::Identity> AddedFolder::Identity::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool deviceRead = false;
    bool inodeRead = false;
    if (parts.size() != 2)
        return std::nullopt;
    const qulonglong device = parts[0].toULongLong(&deviceRead);
    const qulonglong inode = parts[1].toULongLong(&inodeRead);
    if (!deviceRead || !inodeRead)
        return std::nullopt;
    return Identity{dev_t(device), ino_t(inode)};
}

AddedFolder::Opened AddedFolder::openInside(int folder, const QByteArray &name)
{
    const int inner = ::openat(folder, name.constData(), folderFlags);
    if (inner >= 0)
        return {OpenDescriptor(inner)};
    // Saved at once, because the fstatat call in isLink may overwrite errno.
    const int error = errno;
    // A plain file also fails with ENOTDIR, so the entry itself is examined before it is reported
    // as a link.
    if ((error == ELOOP || error == ENOTDIR) && isLink(folder, name))
        return {OpenDescriptor(), Refusal::swapped, error};
    return {OpenDescriptor(), Refusal::system, error};
}

AddedFolder::Opened AddedFolder::open(const QString &path, const std::optional<Identity> &recorded,
                                      const std::function<bool()> &onRecordedDrive)
{
    Opened walked{OpenDescriptor(::open("/", folderFlags))};
    if (walked.folder.get() < 0)
        return {OpenDescriptor(), Refusal::system, errno};
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray name = QFile::encodeName(part);
        if (name == "." || name == "..")
            return {OpenDescriptor(), Refusal::swapped, EINVAL};
        Opened inner = openInside(walked.folder.get(), name);
        if (inner.refusal != Refusal::none)
            return inner;
        // The walk now stands in the new folder, and the previous descriptor leaves with `inner`
        // at the end of the step.
        swap(walked.folder, inner.folder);
    }
    if (!recorded)
        return walked;
    struct stat facts;
    // Asks about the open descriptor, not the path, so the answer concerns the very folder that
    // was reached even if the path has changed since.
    if (::fstat(walked.folder.get(), &facts) != 0)
        return {OpenDescriptor(), Refusal::system, errno};
    if (!isRecordedFolder(*recorded, {facts.st_dev, facts.st_ino}, keepsInodeNumbers(walked.folder.get()),
                          onRecordedDrive))
        return {OpenDescriptor(), Refusal::replaced, 0};
    return walked;
}

bool AddedFolder::isRecordedFolder(const Identity &recorded, const Identity &now, bool keepsInodeNumbers,
                                   const std::function<bool()> &onRecordedDrive)
{
    // Recorded 64769:1234 and found 64770:1234, the inode passes and the drive question decides;
    // found 64769:99, the folder is refused where inodes are kept. Without a callback another
    // device means no.
    if (keepsInodeNumbers && now.inode != recorded.inode)
        return false;
    if (now.device == recorded.device)
        return true;
    return onRecordedDrive && onRecordedDrive();
}

bool AddedFolder::keepsInodeNumbers(int descriptor)
{
    // statfs f_type: FUSE, FAT, exFAT, the two SMB clients and the old Samba one.
    static constexpr unsigned long madeUp[] = {0x65735546, 0x4D44,     0x2011BAB0,
                                               0xFF534D42, 0xFE534D42, 0x517B};
    struct statfs facts;
    // When the file system's type cannot be read, inodes count as kept, which is the stricter
    // answer.
    if (::fstatfs(descriptor, &facts) != 0)
        return true;
    // Only the low 32 bits are compared, so a type with its top bit set, such as 0xFF534D42, still
    // matches if it was sign-extended on the way.
    const auto type = static_cast<unsigned long>(facts.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long kind : madeUp) {
        if (kind == type)
            return false;
    }
    return true;
}
