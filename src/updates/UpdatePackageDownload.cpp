/*
 * Streams the reply body into a ".part" file beside the destination and gives it the final name
 * only after the transfer has ended without an error. receive() appends each portion while data
 * arrives; complete() drains the rest, chooses the error and emits finished. The flags m_cancelled
 * and m_writeFailed carry the cause of an early stop from receive() to complete().
 */
#include "updates/UpdatePackageDownload.h"

#include <QNetworkRequest>
#include <cstdio>

// m_part is built from the member m_destination because the parameter has already been moved from;
// this relies on m_destination being declared first.
UpdatePackageDownload::UpdatePackageDownload(const QUrl &url, QString destination, qint64 expected,
                                             const UpdateTransport &transport,
                                             std::optional<PreviewDownloadAccess> access, QObject *parent)
    : QObject(parent), m_destination(std::move(destination)), m_expected(expected),
      m_connection(std::make_unique<UpdateConnection>(url, transport, std::chrono::minutes(30),
                                                      std::move(access), false)),
      m_part(m_destination + QStringLiteral(".part"))
{
    QNetworkReply *reply = m_connection->reply();
    // Without a limit the network thread keeps reading while the main thread is busy, and the backlog,
    // up to the whole package, then lands on the main thread in one piece.
    reply->setReadBufferSize(readBufferSize);
    connect(reply, &QNetworkReply::readyRead, this, &UpdatePackageDownload::receive);
    // Queued because abort() can emit finished at once: complete() must not run inside a receive()
    // that is still cancelling.
    connect(reply, &QNetworkReply::finished, this, &UpdatePackageDownload::complete, Qt::QueuedConnection);
}

UpdatePackageDownload::~UpdatePackageDownload()
{
    if (m_part.isOpen())
        m_part.close();
    // After a successful rename the QFile refers to the destination, so removing it without this
    // check would delete the finished package.
    if (!m_done)
        m_part.remove();
}

void UpdatePackageDownload::cancel()
{
    m_cancelled = true;
    m_connection->reply()->abort();
}

void UpdatePackageDownload::receive()
{
    QNetworkReply *reply = m_connection->reply();
    if (m_cancelled)
        return;
    const QByteArray data = reply->readAll();
    // An error page is read and dropped; only a 200 answer is kept.
    if (m_connection->status() != 200)
        return;
    m_written += data.size();
    // Counted before writing, so the file never grows past the limit: with 1000 expected and 900
    // received, a further 200 cancels the download and none of them is written.
    if (m_written > m_expected)
        return cancel();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing or zero length header is tolerated; the running count above still applies.
    if (announced.isValid() && announced.toLongLong() >= 1 && announced.toLongLong() != m_expected)
        return cancel();
    if (!m_part.isOpen() && !m_part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_writeFailed = true;
        return cancel();
    }
    if (m_part.write(data) != data.size()) {
        m_writeFailed = true;
        return cancel();
    }
    Q_EMIT progress(double(m_written) / double(m_expected));
}

void UpdatePackageDownload::complete()
{
    if (m_done)
        return;
    receive();
    const std::optional<int> status = m_connection->status();
    std::optional<UpdateInstallError> error = UpdateInstallError::download;
    // Tested first because a failed write also cancels the transfer, which would otherwise be
    // reported as a download error.
    if (m_writeFailed) {
        error = UpdateInstallError::preparation;
    } else if (status == 401 || status == 403) {
        error = UpdateInstallError::access;
    } else if (!m_cancelled && m_connection->acceptedAnswer() &&
               m_connection->reply()->error() == QNetworkReply::NoError) {
        // An empty body never opened the file; the size check afterwards refuses it.
        if (!m_part.isOpen())
            m_part.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        const bool flushed = m_part.isOpen() && m_part.flush();
        m_part.close();
        // The rename does not overwrite, so an existing destination ends as a preparation error. A
        // body shorter than expected passes here and is refused by
        // UpdatePreparation::verifyPackage.
        error = flushed && m_part.rename(m_destination) ? std::nullopt
                                                        : std::optional(UpdateInstallError::preparation);
    }
    if (error)
        m_part.remove();
    m_done = true;
    Q_EMIT finished(error);
}
