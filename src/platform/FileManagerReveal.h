#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Shows files in the desktop's file manager with them selected, through the freedesktop
// "org.freedesktop.FileManager1" D-Bus interface. Where no file manager answers on the session bus,
// the folder of the first file is opened instead. Never runs a shell or a program by name.
class FileManagerReveal
{
public:
    // Calls ShowItems with the files' URIs and, when the call cannot be made or fails, `failed` (maybe
    // later: the call does not wait for the file manager).
    using ShowItems = std::function<void(const QStringList &uris, std::function<void()> failed)>;
    // Opens a folder with the desktop's default handler; false when the desktop has none.
    using OpenFolder = std::function<bool(const QUrl &folder)>;
    // Told the folder's path when neither the file manager nor the desktop's handler took it.
    using Refused = std::function<void(const QString &folder)>;

    FileManagerReveal();
    FileManagerReveal(ShowItems showItems, OpenFolder openFolder);

    // Nothing for an empty list.
    void reveal(const QStringList &paths, Refused refused = {}) const;

    static QStringList uris(const QStringList &paths);
    static void showItemsOnSessionBus(const QStringList &uris, std::function<void()> failed);

private:
    ShowItems m_showItems;
    OpenFolder m_openFolder;
};
