/*
 * Carries a release from its record to a checked application folder waiting beside the installed
 * one. start() makes the location checks, creates the staging folder and begins the download;
 * downloaded() moves the hashing and unpacking to a worker thread, and the future watcher brings
 * the result back. Failures in these steps go through fail(), which deletes the staging folder and
 * emits finished with a description, while success emits finished with the staged path.
 */
#include "updates/UpdatePreparation.h"

#include "platform/Sha256.h"
#include "updates/ApplicationFolderCheck.h"
#include "updates/LogCategories.h"
#include "updates/UpdateArchive.h"
#include "updates/UpdateInstallHelper.h"
#include "updates/UpdatePackageDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/stat.h>

namespace {

// The staging folder is made private at once: the umask could only take bits away.
bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // mkdir fails when the name already exists, so a folder created by something else is never
    // taken over.
    return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 0700) == 0;
}

// The swap needs a file system that can exchange two names in one step; asked here, before anything
// is downloaded, rather than after the application has quit.
bool exchangeSupported(const QString &staging)
{
    const QString first = QDir(staging).filePath(QStringLiteral("probe-a"));
    const QString second = QDir(staging).filePath(QStringLiteral("probe-b"));
    const bool made = QDir().mkdir(first) && QDir().mkdir(second);
    // exchange() returns an error or nothing, hence the negation. It is not tried unless both
    // probe folders were made, and both names are removed whatever the outcome.
    const bool exchanged = made && !UpdateInstallHelper::exchange(first, second);
    QDir().rmdir(first);
    QDir().rmdir(second);
    return exchanged;
}

} // namespace

UpdatePreparation::UpdatePreparation(Request request, QObject *parent)
    : QObject(parent), m_request(std::move(request))
{
    connect(&m_checks, &QFutureWatcher<std::optional<UpdateInstallError>>::finished, this, [this] {
        const std::optional<UpdateInstallError> error = m_checks.result();
        if (error)
            return fail(describe(*error));
        qCDebug(updatesLog).noquote() << "update verified and unpacked in" << m_staging;
        Q_EMIT finished({QDir(m_staging).filePath(UpdateInstallHelper::stagedName), {}});
    });
}

UpdatePreparation::~UpdatePreparation()
{
    // Blocks until a running check ends, so no worker is still writing into the staging folder
    // once this object is gone.
    m_checks.waitForFinished();
}

void UpdatePreparation::start()
{
    const ApplicationFolderCheck::Location location =
        ApplicationFolderCheck::installationLocation(m_request.installed);
    if (location.error)
        return fail(describe(*location.error));
    m_location = location.folder;
    const QString parent = QFileInfo(m_location).absolutePath();
    if (std::optional<UpdateInstallError> error = ApplicationFolderCheck::replaceableInPlace(parent))
        return fail(describe(*error));
    // Placed next to the installed folder: for an application in /opt/app the staging folder is
    // /opt/.kestrela-update- followed by a UUID. The probe below therefore tests the directory
    // where the swap will take place.
    const QString staging = QDir(parent).filePath(UpdateInstallHelper::newStagingName());
    if (!makePrivateFolder(staging))
        return fail(describe(UpdateInstallError::location));
    // Set only once the folder exists, so an earlier fail() has nothing to delete and a later one
    // removes the folder with everything in it.
    m_staging = staging;
    if (!exchangeSupported(m_staging))
        return fail(describe(UpdateInstallError::location));

    qCDebug(updatesLog).noquote() << "downloading" << m_request.installer.url.toString() << "into"
                                  << m_staging;
    m_download = std::make_unique<UpdatePackageDownload>(
        m_request.installer.url, QDir(m_staging).filePath(packageName), m_request.installer.bytes,
        m_request.transport, m_request.access);
    connect(m_download.get(), &UpdatePackageDownload::progress, this, &UpdatePreparation::progress);
    connect(m_download.get(), &UpdatePackageDownload::finished, this, &UpdatePreparation::downloaded);
}

void UpdatePreparation::downloaded(std::optional<UpdateInstallError> error)
{
    // This slot runs inside the download's own finished signal, so the object may not be deleted
    // here directly; the event loop does it after the signal has returned.
    m_download.release()->deleteLater();
    if (error)
        return fail(describe(*error));
    Q_EMIT verifying();
    // Hashing and unpacking a large package take seconds: off the main thread.
    m_checks.setFuture(
        QtConcurrent::run([package = QDir(m_staging).filePath(packageName), staging = m_staging,
                           installed = m_location, request = m_request]() {
            // The worker uses copies captured by value and static functions, so it never reads
            // this object's members. The digest comes before the unpacking: a package that does
            // not match is never unpacked.
            if (std::optional<UpdateInstallError> refused = verifyPackage(package, request.installer))
                return refused;
            std::optional<UpdateInstallError> refused =
                stageApplication(package, staging, installed, request.release);
            // Only success needs this, since on a refusal fail() deletes the package together with
            // the staging folder.
            if (!refused)
                QFile::remove(package);
            return refused;
        }));
}

void UpdatePreparation::fail(const QString &description)
{
    qCDebug(updatesLog).noquote() << "update not prepared:" << description;
    // QDir takes an empty path as the current directory, so without this check a failure before
    // staging would delete that directory's contents.
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
    m_staging.clear();
    Q_EMIT finished({{}, description});
}

std::optional<UpdateInstallError> UpdatePreparation::verifyPackage(const QString &path,
                                                                   const UpdateRelease::Installer &installer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UpdateInstallError::preparation;
    // The size is compared before the whole file is read for its digest. A package cut off at 900
    // of 1000 bytes is reported as a download error here, not as a signature error.
    if (quint64(file.size()) != quint64(installer.bytes))
        return UpdateInstallError::download;
    const Sha256::FileDigest digest = Sha256::ofDescriptor(file.handle());
    if (digest.error != 0)
        return UpdateInstallError::preparation;
    // An exact comparison, so the release record must write the digest in the same letter case as
    // Sha256 does.
    if (digest.hex != installer.sha256)
        return UpdateInstallError::signature;
    return std::nullopt;
}

std::optional<UpdateInstallError> UpdatePreparation::stageApplication(const QString &package,
                                                                      const QString &staging,
                                                                      const QString &installed,
                                                                      const UpdateRelease &release)
{
    // Unpacked into a folder of its own, so archive entries cannot collide with the package or
    // with the staged name.
    const QString unpacked = QDir(staging).filePath(QStringLiteral("unpacked"));
    if (!makePrivateFolder(unpacked))
        return UpdateInstallError::preparation;
    if (std::optional<UpdateInstallError> refused = UpdateArchive::unpack(package, unpacked))
        return refused;
    const QString staged = QDir(staging).filePath(UpdateInstallHelper::stagedName);
    // Only the archive's root folder is moved out; whatever else was unpacked is dropped with the
    // folder below.
    if (!QDir().rename(QDir(unpacked).filePath(UpdateArchive::rootName), staged))
        return UpdateInstallError::preparation;
    QDir(unpacked).removeRecursively();
    // Checked under its final staged name, against the installed folder and the version and build
    // of the release. A refusal leaves the staged folder in place, so the caller has to clean up,
    // as fail() does.
    return ApplicationFolderCheck::verifyApplication(staged, installed, release.version, release.build);
}
