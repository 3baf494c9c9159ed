/*
 * Turns local paths into file URIs and asks the desktop's file manager to select them. reveal()
 * builds a fallback closure and hands it to the stored ShowItems function, which may run it at
 * once or later from the event loop. Both steps are replaceable through the second constructor.
 */
#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

FileManagerReveal::FileManagerReveal()
    : FileManagerReveal(showItemsOnSessionBus,
                        [](const QUrl &folder) { return QDesktopServices::openUrl(folder); })
{
}

FileManagerReveal::FileManagerReveal(ShowItems showItems, OpenFolder openFolder)
    : m_showItems(std::move(showItems)), m_openFolder(std::move(openFolder))
{
}

QStringList FileManagerReveal::uris(const QStringList &paths)
{
    QStringList result;
    result.reserve(paths.size());
    for (const QString &path : paths)
        result.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    return result;
}

void FileManagerReveal::showItemsOnSessionBus(const QStringList &uris, std::function<void()> failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: a file manager started by the call itself may take a while, and the window must not
    // wait for it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    // Covers an error reply and the ten-second timeout alike. The watcher owns itself:
    // deleteLater() is used because it is still emitting its signal here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             failed();
                         finished->deleteLater();
                     });
}

void FileManagerReveal::reveal(const QStringList &paths, Refused refused) const
{
    if (paths.isEmpty())
        return;
    // Only the first path decides the fallback folder: "/a/b/c.jpg" gives "/a/b".
    const QString folder = QFileInfo(paths.first()).absolutePath();
    // Copied so that the closure does not capture `this`: the bus may report failure after this
    // object is gone.
    const OpenFolder openFolder = m_openFolder;
    const auto fallBack = [openFolder, folder, refused = std::move(refused)] {
        if (openFolder && openFolder(QUrl::fromLocalFile(folder)))
            return;
        if (refused)
            refused(folder);
    };
    if (m_showItems)
        m_showItems(uris(paths), fallBack);
    else
        fallBack();
}
