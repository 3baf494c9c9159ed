#pragma once

#include "platform/FileManagerReveal.h"

#include <QString>
#include <QStringList>
#include <functional>

class Store;

// Shows files in the desktop's file manager for the window's panes and sheets. Where the desktop has
// nothing to show them with, the store's error says so and names the folder, as the help command does
// for its page, instead of a click that does nothing.
class RevealFiles
{
public:
    static std::function<void(const QStringList &paths)> reportingTo(Store &store,
                                                                     FileManagerReveal reveal = {});
    // For the panes that show one file at a time.
    static std::function<void(const QString &path)> oneReportingTo(Store &store,
                                                                   FileManagerReveal reveal = {});
    static QString refusal(const QString &folder);
    // The gear menu's "Открыть папку каталога" when the desktop refused the folder.
    static QString catalogFolderRefusal(const QString &folder);
};
