/*
 * Downloads the release record over one connection with a 15-second transfer timeout, gathers the
 * body up to a size limit and reports one outcome, a verified release or an error. Arriving bytes
 * go through readBody; the end of the reply leads to complete, which sorts out transport and
 * server failures before the body is verified.
 */
#include "updates/UpdateFeedFetch.h"

UpdateFeedFetch::UpdateFeedFetch(const QUrl &feed, QByteArray publicKey, const UpdateTransport &transport,
                                 std::optional<PreviewDownloadAccess> access, QObject *parent)
    : QObject(parent), m_publicKey(std::move(publicKey)),
      m_connection(std::make_unique<UpdateConnection>(feed, transport, std::chrono::seconds(15),
                                                      std::move(access), true))
{
    QNetworkReply *reply = m_connection->reply();
    connect(reply, &QNetworkReply::readyRead, this, &UpdateFeedFetch::readBody);
    // Queued because abort in readBody can end the reply at once; complete then runs after
    // readBody has returned.
    connect(reply, &QNetworkReply::finished, this, &UpdateFeedFetch::complete, Qt::QueuedConnection);
}

UpdateFeedFetch::~UpdateFeedFetch() = default;

void UpdateFeedFetch::readBody()
{
    QNetworkReply *reply = m_connection->reply();
    if (m_tooLong)
        return;
    // The extra byte tells a full body from an overlong one: with 10 bytes of room left this takes
    // at most 11, and the eleventh trips the limit.
    m_body += reply->read(UpdateRelease::maximumBodySize + 1 - m_body.size());
    if (m_body.size() > UpdateRelease::maximumBodySize) {
        m_tooLong = true;
        reply->abort();
    }
}

void UpdateFeedFetch::complete()
{
    if (m_done)
        return;
    m_done = true;
    Outcome outcome;
    if (m_tooLong) {
        outcome.error = UpdateFeedError::tooLong;
    } else if (!m_connection->status() && !m_connection->redirectRefused()) {
        outcome.error = UpdateFeedError::transport;
    } else if (!m_connection->acceptedAnswer()) {
        outcome.error = UpdateFeedError::badServerResponse;
    } else {
        readBody();
        if (m_tooLong) {
            outcome.error = UpdateFeedError::tooLong;
        } else {
            UpdateRelease::Verified verified = UpdateRelease::verified(m_body, m_publicKey);
            outcome.release = std::move(verified.release);
            outcome.error = verified.error;
        }
    }
    Q_EMIT finished(outcome);
}
