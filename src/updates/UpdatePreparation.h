#pragma once

#include "updates/UpdateConnection.h"
#include "updates/UpdateInstallError.h"
#include "updates/UpdateRelease.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>

class UpdatePackageDownload;

// Turns a verified release into an application folder ready to be swapped in: checks that the
// installed folder can be replaced in place, makes a private staging folder beside it, downloads the
// package there, checks its size and SHA-256, unpacks it by the package rules and checks the unpacked
// application. On any failure the staging folder is removed again.
class UpdatePreparation : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        UpdateRelease::Installer installer;
        UpdateRelease release;
        QString installed; // the running application folder
        std::optional<PreviewDownloadAccess> access;
        UpdateTransport transport;
    };

    struct Result
    {
        QString staged; // ".../.kestrela-update-…/replacement.app"; empty on failure
        QString failure;
    };

    explicit UpdatePreparation(Request request, QObject *parent = nullptr);
    ~UpdatePreparation() override;

    void start();

    static inline const QString packageName = QStringLiteral("update.tar.xz");

    // The package checks: `download` when the size differs, `signature` when the digest differs.
    static std::optional<UpdateInstallError> verifyPackage(const QString &path,
                                                           const UpdateRelease::Installer &installer);
    // Unpacks and checks the application folder into "replacement.app" of the staging folder.
    static std::optional<UpdateInstallError> stageApplication(const QString &package, const QString &staging,
                                                              const QString &installed,
                                                              const UpdateRelease &release);

Q_SIGNALS:
    void progress(double fraction);
    // The download is complete; the checks start now.
    void verifying();
    void finished(UpdatePreparation::Result result);

private:
    void downloaded(std::optional<UpdateInstallError> error);
    void fail(const QString &description);

    Request m_request;
    QString m_location;
    QString m_staging;
    std::unique_ptr<UpdatePackageDownload> m_download;
    QFutureWatcher<std::optional<UpdateInstallError>> m_checks;
};
