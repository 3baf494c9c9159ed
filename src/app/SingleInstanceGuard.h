#pragma once

#include "platform/InstanceLock.h"

#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;

// One running Kestrela per user and build. The first start takes a lock file and listens on a local
// socket beside it; a later start finds the lock taken, asks the running one through the socket to
// bring its window forward, and ends. The runtime folder may be shared by several displays (without
// XDG_RUNTIME_DIR every session of the user falls back to one folder), so the later start names its
// display and the running one comes forward only on the same display; otherwise the later start
// learns that Kestrela runs elsewhere and says so.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        primary,          // this process is the one instance
        handedOver,       // another instance runs on this display; it came forward
        runningElsewhere, // another instance runs on another display, or did not answer
        unavailable,      // no lock could be taken at all
    };

    // folder: a private folder of the user (the runtime folder); key: names the lock and socket;
    // display: the display this process shows its windows on (`currentDisplay()`).
    SingleInstanceGuard(QString folder, QString key, QString display, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    Outcome start();
    enum class CatalogHold
    {
        held,
        heldElsewhere, // another running Kestrela, of any build, drives this catalog
        unavailable,   // the catalog folder cannot be made or written
    };
    // Also claims a catalog folder, so two builds that share one catalog never run together, whatever
    // their runtime folders: the lock lives in the catalog folder, which is made (private) when missing.
    CatalogHold holdCatalog(const QString &catalogFolder);
    // The name of the lock file in a catalog folder.
    static inline const QString catalogLockName = QStringLiteral("kestrela.lock");
    // What the user is told when a catalog cannot be held.
    static QString catalogRefusal(CatalogHold hold, const QString &catalogFolder);

    // A file-name-safe key for a build identifier.
    static QString keyFor(const QString &identifier);
    // The user's runtime folder (private to the user), where locks and sockets live.
    static QString defaultFolder();
    // The window system and display of this process, e.g. "xcb::1" or "wayland:wayland-0".
    static QString currentDisplay();
    // What a later start tells the user when Kestrela runs elsewhere.
    static QString runningElsewhereText();

Q_SIGNALS:
    // A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    bool listen();
    Outcome handOver() const;

    QString m_folder;
    QString m_key;
    QString m_display;
    std::optional<InstanceLock> m_lock;
    std::optional<InstanceLock> m_catalogLock;
    QLocalServer *m_server = nullptr;
};
