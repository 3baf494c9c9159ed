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

    enum class Outcome
    {
        opened,
        // The build has no page: nothing to say.
        missing,
        // The desktop has no program to open the page with: the user is told where the page is.
        refused,
    };

    static QString path(const QString &resourcesFolder);
    // Hands the page to the desktop when it is there as a file; `openUrl` answers whether the desktop
    // took it.
    static Outcome open(const QString &path, const std::function<bool(const QUrl &)> &openUrl);
    // What the user reads when the desktop refused the page.
    static QString refusal(const QString &path);
};
