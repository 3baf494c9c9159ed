#pragma once

#include "updates/UpdateConnection.h"
#include "updates/UpdateRelease.h"

#include <QObject>
#include <functional>
#include <memory>

// Fetches the release record from the channel and verifies it. The body is refused as soon as it
// grows past the record's limit, not after it has all arrived.
class UpdateFeedFetch : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        std::optional<UpdateRelease> release;
        UpdateFeedError error = UpdateFeedError::transport;
    };

    UpdateFeedFetch(const QUrl &feed, QByteArray publicKey, const UpdateTransport &transport,
                    std::optional<PreviewDownloadAccess> access, QObject *parent = nullptr);
    ~UpdateFeedFetch() override;

Q_SIGNALS:
    void finished(UpdateFeedFetch::Outcome outcome);

private:
    void readBody();
    void complete();

    QByteArray m_publicKey;
    std::unique_ptr<UpdateConnection> m_connection;
    QByteArray m_body;
    bool m_tooLong = false;
    bool m_done = false;
};
