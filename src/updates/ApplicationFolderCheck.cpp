/*
 * Checks application folders on disk before an update may use them: the installed folder's place,
 * its file system, and the staged candidate. The candidate checks build on each other, from
 * runnable() through offerable() to verifyApplication(), which adds the comparison with the
 * installed build. Each of them returns an error on refusal and an empty optional on success, so a
 * true condition means "refused". Nothing is changed on disk, and the answers hold only for the
 * moment of the call.
 */
#include "updates/ApplicationFolderCheck.h"

#include "platform/BundleManifest.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// File systems served over the network; SMB2 and CIFS have no name in linux/magic.h.
constexpr long smb2Magic = 0xFE534D42;
constexpr long cifsMagic = 0xFF534D42;

// The SMB2 and CIFS numbers exceed 0x7FFFFFFF, so comparing them as long relies on a 64-bit long
// to keep them positive.
bool networkFileSystem(long type)
{
    return type == NFS_SUPER_MAGIC || type == SMB_SUPER_MAGIC || type == smb2Magic || type == cifsMagic ||
           type == CODA_SUPER_MAGIC || type == AFS_SUPER_MAGIC;
}

std::optional<QString> executablePath(const BundleManifest &manifest)
{
    std::optional<QString> name = manifest.text(ApplicationFolderCheck::executableKey);
    // The name must be a single path component, so that the result lies directly in bin/. A name
    // such as "../tool" is refused for its slash.
    if (!name || name->isEmpty() || name->contains(u'/') || *name == u"." || *name == u"..")
        return std::nullopt;
    return QDir(manifest.applicationFolder()).filePath(QStringLiteral("bin/") + *name);
}

// Uses lstat, which does not follow links: a symbolic link to a regular file gives false.
bool regularFile(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

ApplicationFolderCheck::Location
ApplicationFolderCheck::installationLocation(const QString &applicationFolder)
{
    struct stat info;
    // Tested on the path as given, because canonicalFilePath() below would resolve a link and hide
    // it. Links in parent folders are accepted and resolved.
    if (::lstat(QFile::encodeName(applicationFolder).constData(), &info) != 0 || S_ISLNK(info.st_mode) ||
        !S_ISDIR(info.st_mode))
        return {{}, UpdateInstallError::location};
    const QString resolved = QFileInfo(applicationFolder).canonicalFilePath();
    // canonicalFilePath() gives an empty string when the path cannot be resolved, for instance
    // when the folder has vanished since the lstat.
    if (resolved.isEmpty() || !regularFile(QDir(resolved).filePath(BundleManifest::fileName)))
        return {{}, UpdateInstallError::location};
    return {resolved, std::nullopt};
}

std::optional<UpdateInstallError> ApplicationFolderCheck::replaceableInPlace(const QString &parentFolder)
{
    const QByteArray native = QFile::encodeName(parentFolder);
    struct statfs fileSystem;
    struct statvfs volume;
    // statfs gives the file system type and statvfs the read-only flag. Creating or renaming
    // entries in a folder needs both write and search permission on it, hence W_OK together with
    // X_OK.
    if (::statfs(native.constData(), &fileSystem) != 0 || ::statvfs(native.constData(), &volume) != 0 ||
        networkFileSystem(long(fileSystem.f_type)) || (volume.f_flag & ST_RDONLY) ||
        ::access(native.constData(), W_OK | X_OK) != 0)
        return UpdateInstallError::location;
    return std::nullopt;
}

bool ApplicationFolderCheck::isX86_64Executable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    constexpr char elfClass64 = 2, littleEndian = 1, machineX86_64 = 62;
    // The size test comes first, so a shorter file is refused before any byte is indexed. The
    // literal is split because "\x7fE" would be read as one longer hex escape. Bytes 18 and 19
    // hold the machine number, low byte first: 62 and 0 make 62.
    return header.size() == 20 &&
           header.startsWith("\x7f"
                             "ELF") &&
           header[4] == elfClass64 && header[5] == littleEndian && header[18] == machineX86_64 &&
           header[19] == 0;
}

std::optional<UpdateInstallError> ApplicationFolderCheck::runnable(const QString &candidate)
{
    constexpr UpdateInstallError refused = UpdateInstallError::signature;
    if (!regularFile(QDir(candidate).filePath(BundleManifest::fileName)))
        return refused;
    const BundleManifest offered = BundleManifest::load(candidate);
    const std::optional<QString> version = offered.text(versionKey);
    const std::optional<QString> build = offered.text(buildKey);
    if (!version || !build || !UpdateVersion::parse(*version, *build))
        return refused;
    const std::optional<QString> executable = executablePath(offered);
    if (!executable || !regularFile(*executable) || !isX86_64Executable(*executable))
        return refused;
    return std::nullopt;
}

std::optional<UpdateInstallError> ApplicationFolderCheck::offerable(const QString &candidate)
{
    // A value from either call is a refusal; whatever its kind, the caller gets `signature`.
    if (runnable(candidate) || UpdateArchive::firstRefusal(candidate))
        return UpdateInstallError::signature;
    return std::nullopt;
}

std::optional<UpdateInstallError>
ApplicationFolderCheck::verifyApplication(const QString &candidate, const QString &installed,
                                          const std::optional<QString> &version,
                                          const std::optional<QString> &build)
{
    constexpr UpdateInstallError refused = UpdateInstallError::signature;
    // offerable() must stay first. It has established that the candidate's version, build and
    // executable name are present and that the version parses, which is why the offered values
    // below are dereferenced without a test of their own.
    if (offerable(candidate) || !regularFile(QDir(installed).filePath(BundleManifest::fileName)))
        return refused;
    const BundleManifest current = BundleManifest::load(installed);
    const BundleManifest offered = BundleManifest::load(candidate);
    if (current.identifier() != offered.identifier())
        return refused;
    const std::optional<QString> currentVersion = current.text(versionKey);
    const std::optional<QString> currentBuild = current.text(buildKey);
    const std::optional<QString> offeredVersion = offered.text(versionKey);
    const std::optional<QString> offeredBuild = offered.text(buildKey);
    if (!currentVersion || !currentBuild)
        return refused;
    const std::optional<UpdateVersion> from = UpdateVersion::parse(*currentVersion, *currentBuild);
    const std::optional<UpdateVersion> to = UpdateVersion::parse(*offeredVersion, *offeredBuild);
    // Equal builds are refused as well as older ones, since the comparison is strict.
    if (!from || !(*from < *to))
        return refused;
    if ((version && *version != *offeredVersion) || (build && *build != *offeredBuild))
        return refused;
    const std::optional<QString> currentExecutable = executablePath(current);
    const std::optional<QString> offeredExecutable = executablePath(offered);
    // Only the file names are compared, as the two executables lie in different folders. The
    // installed one must also exist under the name its manifest gives.
    if (!currentExecutable ||
        QFileInfo(*currentExecutable).fileName() != QFileInfo(*offeredExecutable).fileName() ||
        !QFileInfo::exists(*currentExecutable))
        return refused;
    return std::nullopt;
}
