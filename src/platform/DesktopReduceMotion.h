#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Whether the desktop asks applications to keep motion down. GNOME keeps the switch as
// org.gnome.desktop.interface enable-animations (false asks for less motion); GTK's settings.ini carries
// the same switch as gtk-enable-animations for other desktops. Either asking is enough; the first
// settings.ini that has the key speaks for GTK. No answer means motion is fine.
class DesktopReduceMotion
{
public:
    struct Sources
    {
        // The gsettings program; empty skips it.
        QString gsettings = QStringLiteral("gsettings");
        // settings.ini files, the first that answers wins.
        QStringList gtkSettingsFiles = {};
        int timeoutMs = 300;
    };

    // The user's GTK 4 and GTK 3 settings.ini.
    static QStringList userGtkSettingsFiles();
    static bool read(const Sources &sources);
    // Read once per process; a hung gsettings costs at most the timeout, once.
    static bool system();

    // gsettings prints the boolean as "true" or "false".
    static std::optional<bool> reduceFromGsettings(const QByteArray &output);
    static std::optional<bool> reduceFromGtkSettings(const QString &path);
};
