/*
 * Keeps one running instance per key by means of a lock file and a local socket side by side in
 * one folder. start() tries the lock: the winner listens on the socket, and a later start connects
 * to it, sends its display and acts on the one-line answer. The lock alone decides who is primary;
 * the socket only carries the request. holdCatalog() takes a second, independent lock inside the
 * catalog folder, which also stops instances that run under different keys from sharing a catalog.
 */
#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// The later start sends "activate <display>\n"; the running one answers with one of the two lines.
const QByteArray kActivate = "activate ";
const QByteArray kActivated = "activated\n";
const QByteArray kElsewhere = "elsewhere\n";

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString folder, QString key, QString display, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_key(std::move(key)), m_display(std::move(display))
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

// The key becomes part of file names, so whatever could act as a path separator or need quoting
// turns into an underscore: "a/b c" gives "kestrela-a_b_c".
QString SingleInstanceGuard::keyFor(const QString &identifier)
{
    QString key = QStringLiteral("kestrela-");
    for (const QChar c : identifier) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'.' || c == u'-' || c == u'_';
        key += safe ? c : u'_';
    }
    return key;
}

QString SingleInstanceGuard::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The platform name is part of the result, so the two kinds of display cannot be confused:
// DISPLAY=":0" under xcb gives "xcb::0". It needs the QGuiApplication to exist, since that is what
// determines the platform name.
QString SingleInstanceGuard::currentDisplay()
{
    const QString platform = QGuiApplication::platformName();
    const char *variable = platform.startsWith(QStringLiteral("wayland")) ? "WAYLAND_DISPLAY" : "DISPLAY";
    return platform + QLatin1Char(':') + qEnvironmentVariable(variable);
}

QString SingleInstanceGuard::runningElsewhereText()
{
    return QStringLiteral("Kestrela уже запущена на другом экране или в другом сеансе либо не отвечает. "
                          "Заверши ту копию, чтобы открыть Kestrela здесь.");
}

SingleInstanceGuard::Outcome SingleInstanceGuard::start()
{
    QDir().mkpath(m_folder);
    InstanceLockResult result =
        InstanceLock::acquire(QDir(m_folder).filePath(m_key + QStringLiteral(".lock")));
    if (result.lock) {
        m_lock = std::move(result.lock);
        listen();
        return Outcome::primary;
    }
    // Without a usable lock nobody can be said to be running, so no hand-over is tried.
    if (result.failure == InstanceLock::Failure::unavailable)
        return Outcome::unavailable;
    return handOver();
}

SingleInstanceGuard::CatalogHold SingleInstanceGuard::holdCatalog(const QString &catalogFolder)
{
    // Cleaning also drops a trailing slash, without which info.path() below would name the folder
    // itself instead of its parent.
    const QString folder = QDir::cleanPath(QDir(catalogFolder).absolutePath());
    // The catalog may hold photos' faces and names: a folder made here is the user's alone.
    if (!QFileInfo(folder).isDir()) {
        const QFileInfo info(folder);
        // Missing parents get default permissions; only the last folder is restricted to its
        // owner. A folder that already exists keeps the permissions it has.
        if (!QDir().mkpath(info.path()) ||
            !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return CatalogHold::unavailable;
    }
    InstanceLockResult result = InstanceLock::acquire(QDir(folder).filePath(catalogLockName));
    if (!result.lock) {
        return result.failure == InstanceLock::Failure::heldElsewhere ? CatalogHold::heldElsewhere
                                                                      : CatalogHold::unavailable;
    }
    // Kept in a member so that the lock outlives this call.
    m_catalogLock = std::move(result.lock);
    return CatalogHold::held;
}

QString SingleInstanceGuard::catalogRefusal(CatalogHold hold, const QString &catalogFolder)
{
    switch (hold) {
    case CatalogHold::held:
        return {};
    case CatalogHold::heldElsewhere:
        return QStringLiteral("Каталог ") + catalogFolder +
               QStringLiteral(" уже открыт в другой копии Kestrela.");
    case CatalogHold::unavailable:
        return QStringLiteral("Не удалось открыть каталог ") + catalogFolder +
               QStringLiteral(": папка недоступна для записи. Проверь права доступа к ней.");
    }
    return {};
}

bool SingleInstanceGuard::listen()
{
    const QString path = QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
    // We hold the lock, so a socket file left there belongs to an instance that has ended.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            auto readRequest = [this, peer] {
                // The line may arrive in pieces; until its newline is there, the next readyRead
                // tries again.
                if (!peer->canReadLine())
                    return;
                const QByteArray request = peer->readLine(512);
                if (request.startsWith(kActivate)) {
                    // Trimming removes the newline that ends the request, which would otherwise
                    // make equal displays differ.
                    const QString display = QString::fromUtf8(request.mid(kActivate.size())).trimmed();
                    if (display == m_display) {
                        // Emitted before the answer is written, so directly connected slots have
                        // run by the time the later start learns that it can end.
                        Q_EMIT activationRequested();
                        peer->write(kActivated);
                    } else {
                        peer->write(kElsewhere);
                    }
                }
                // Closes only after the pending answer has been written. An unknown request gets
                // no answer, which handOver() takes as running elsewhere.
                peer->disconnectFromServer();
            };
            connect(peer, &QLocalSocket::readyRead, this, readRequest);
            // Called once by hand because the request may have arrived before readyRead was
            // connected.
            readRequest();
        }
    });
    return true;
}

// Blocks the caller while it waits. Failed connections are retried 20 times, each taking up to 250
// ms plus a 100 ms pause, so about 7 seconds at most; once connected, there is no second try.
SingleInstanceGuard::Outcome SingleInstanceGuard::handOver() const
{
    const QString path = QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
    // The running instance may have taken its lock a moment before it starts listening.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(250)) {
            socket.write(kActivate + m_display.toUtf8() + '\n');
            if (!socket.waitForBytesWritten(1000))
                return Outcome::runningElsewhere;
            // A running instance busy with its start may take a moment to answer.
            while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
            }
            // A timeout or a closed connection without a full line leaves the answer empty, which
            // counts as running elsewhere.
            const QByteArray answer = socket.canReadLine() ? socket.readLine(64) : QByteArray();
            socket.disconnectFromServer();
            // Compared with its newline, as readLine() keeps it.
            return answer == kActivated ? Outcome::handedOver : Outcome::runningElsewhere;
        }
        QThread::msleep(100);
    }
    return Outcome::runningElsewhere;
}
