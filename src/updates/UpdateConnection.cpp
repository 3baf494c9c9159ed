#include "updates/UpdateConnection.h"

#include "updates/UpdateRelease.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

UpdateConnection::UpdateConnection(const QUrl &url, const UpdateTransport &transport,
                                   std::chrono::milliseconds timeout,
                                   std::optional<PreviewDownloadAccess> access, bool acceptJson)
    : m_manager(std::make_unique<QNetworkAccessManager>()), m_access(std::move(access))
{
    QNetworkRequest request(url);
    // The manager has no cache, so every answer comes from the network; Qt's AlwaysNetwork would
    // only add "Cache-Control" and "Pragma" headers the request must not carry.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(int(timeout.count()));
    request.setSslConfiguration(transport.tls);
    if (acceptJson)
        request.setRawHeader("Accept", "application/json");
    // Without it Qt offers gzip, deflate and br: a server that took the offer would announce the
    // compressed length, and the package's exact size and digest would no longer match. Qt's other
    // transport headers (Host, Connection, User-Agent, Accept-Language) cannot be left out.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_manager->get(request);

    QObject::connect(m_reply, &QNetworkReply::redirected, m_reply, [this](const QUrl &target) {
        if (UpdateRelease::secureURL(target)) {
            Q_EMIT m_reply->redirectAllowed();
        } else {
            m_redirectRefused = true;
            m_reply->abort();
        }
    });
    QObject::connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, m_reply,
                     [this](QNetworkReply *reply, QAuthenticator *authenticator) {
                         const int previous = m_failedChallenges++;
                         if (!m_access)
                             return;
                         PreviewDownloadAccess::Challenge challenge;
                         challenge.previousFailures = previous;
                         challenge.method = QString::fromLatin1(reply->rawHeader("WWW-Authenticate"))
                                                .section(u' ', 0, 0, QString::SectionSkipEmpty);
                         challenge.protocol = reply->url().scheme().toLower();
                         challenge.host = reply->url().host();
                         challenge.port = reply->url().port(443);
                         if (m_access->permits(challenge, reply->url())) {
                             authenticator->setUser(m_access->user);
                             authenticator->setPassword(m_access->password);
                         }
                     });
}

UpdateConnection::~UpdateConnection()
{
    if (m_reply) {
        m_reply->disconnect();
        m_reply->abort();
        delete m_reply;
    }
}

std::optional<int> UpdateConnection::status() const
{
    const QVariant status =
        m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool UpdateConnection::acceptedAnswer() const
{
    return !m_redirectRefused && status() == 200 && UpdateRelease::secureURL(m_reply->url());
}
