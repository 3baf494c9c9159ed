#pragma once

#include "updates/PreviewDownloadAccess.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The TLS settings every update request uses: the system's trusted certificates with peer
// verification always on; tests add the certificate of their local server.
struct UpdateTransport
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
};

// One GET of the update channel in a fresh manager of its own (nothing cached, no credentials kept):
// follows only redirections to acceptable addresses and answers HTTP Basic challenges only as the
// preview access permits.
class UpdateConnection
{
public:
    UpdateConnection(const QUrl &url, const UpdateTransport &transport, std::chrono::milliseconds timeout,
                     std::optional<PreviewDownloadAccess> access, bool acceptJson);
    ~UpdateConnection();
    UpdateConnection(const UpdateConnection &) = delete;
    UpdateConnection &operator=(const UpdateConnection &) = delete;

    QNetworkReply *reply() const { return m_reply; }
    // The HTTP status, or absent when the answer was no HTTP answer.
    std::optional<int> status() const;
    // Whether the answer is a 200 from an acceptable final address.
    bool acceptedAnswer() const;
    // Whether a redirection to an unacceptable address was refused (the request then ended there).
    bool redirectRefused() const { return m_redirectRefused; }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    std::optional<PreviewDownloadAccess> m_access;
    int m_failedChallenges = 0;
    bool m_redirectRefused = false;
};
