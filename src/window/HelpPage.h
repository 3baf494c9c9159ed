#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The help page "Начало работы.html" among the application's resources, opened by the menu's and the
// gear menu's help commands alike.
class HelpPage
{
public:
    static inline const QString fileName = QStringLiteral("Начало работы.html");

    static QString path(const QString &resourcesFolder);
    // Hands the page to the desktop when it is there as a file; a build without it shows nothing.
    static void open(const QString &path, const std::function<void(const QUrl &)> &openUrl);
};
