#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <functional>
#include <memory>

class QSslServer;
class QSslSocket;

// An HTTPS server on the loopback interface with a certificate made for the test run ("localhost"
// and 127.0.0.1), so update requests run with TLS verification on, trusting only that certificate.
class LocalHttpsServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    using Handler = std::function<Response(const Request &)>;

    LocalHttpsServer();
    ~LocalHttpsServer() override;

    void route(const QByteArray &path, Handler handler) { m_routes.insert(path, std::move(handler)); }
    void serve(const QByteArray &path, Response response)
    {
        route(path, [response](const Request &) { return response; });
    }
    // "https://localhost:<port><path>"; `host` may be "127.0.0.1" for a second host name.
    QUrl url(const QByteArray &path, const QString &host = QStringLiteral("localhost")) const;
    const QSslCertificate &certificate() const { return m_certificate; }
    const QList<Request> &requests() const { return m_requests; }

private:
    void accept();
    void read(QSslSocket *socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
    std::unique_ptr<QSslServer> m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_buffers;
};
