#pragma once

#include "updates/UpdateConnection.h"
#include "updates/UpdateInstallError.h"

#include <QFile>
#include <QObject>
#include <functional>
#include <memory>

// Downloads one installer package into a file, never past the size the release record names, and
// never keeps an answer that is not a 200 from an acceptable address.
class UpdatePackageDownload : public QObject
{
    Q_OBJECT
public:
    UpdatePackageDownload(const QUrl &url, QString destination, qint64 expected,
                          const UpdateTransport &transport, std::optional<PreviewDownloadAccess> access,
                          QObject *parent = nullptr);
    ~UpdatePackageDownload() override;

    // The most the download holds in memory before it is written to the file.
    static constexpr qint64 readBufferSize = 256 * 1024;

Q_SIGNALS:
    // The fraction received, 0 to 1, only for a 200 answer of the announced size.
    void progress(double fraction);
    // Once: no error when the file is in place.
    void finished(std::optional<UpdateInstallError> error);

private:
    void receive();
    void complete();
    void cancel();

    QString m_destination;
    qint64 m_expected;
    std::unique_ptr<UpdateConnection> m_connection;
    QFile m_part;
    qint64 m_written = 0;
    bool m_cancelled = false;
    bool m_writeFailed = false;
    bool m_done = false;
};
