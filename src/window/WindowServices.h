#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// What the main window asks of the desktop and of the application delegate, as replaceable calls so
// tests run without panels, browsers or a delegate. The main window's composition fills them with the
// real ones.
struct WindowServices
{
    // Runs the modal folder panel with a title and a confirm-button title; the chosen folder's path,
    // or none when cancelled.
    std::function<std::optional<QString>(const QString &title, const QString &prompt)> chooseFolder;
    // Opens a file or folder with the desktop (the file manager, the default browser); false when the
    // desktop has nothing to open it with.
    std::function<bool(const QUrl &)> openUrl;
    // Asks the application delegate for the settings window ("Kestrela.OpenSettings").
    std::function<void()> openSettings;
    // Asks whether to index the text of every photo and then sends "index-photo-text"; supplied by
    // the file operations.
    std::function<void()> indexPhotoText;
    // Cancels the running copy of photo files, when the file operations run one.
    std::function<void()> cancelPhotoCopy;
    // `HelpPage::path` of the resources folder (the page may not exist).
    QString helpPagePath;
};
