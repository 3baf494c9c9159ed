/*
 * Works out whether animations should be cut down by asking gsettings first and then reading GTK
 * settings files, through two parsers that turn each source's text into an optional answer. Both
 * sources store whether animations are enabled, so each parser inverts the value, and an
 * unrecognised value counts as no answer. The whole query can block on a child process, which is
 * why the process-wide result is kept after its first use.
 */
#include "platform/DesktopReduceMotion.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

QStringList DesktopReduceMotion::userGtkSettingsFiles()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The GTK 4 file stands first because read() stops at the first file that gives an answer.
    return {config + QStringLiteral("/gtk-4.0/settings.ini"),
            config + QStringLiteral("/gtk-3.0/settings.ini")};
}

std::optional<bool> DesktopReduceMotion::reduceFromGsettings(const QByteArray &output)
{
    const QByteArray value = output.trimmed();
    if (value == "true")
        return false;
    if (value == "false")
        return true;
    return std::nullopt;
}

std::optional<bool> DesktopReduceMotion::reduceFromGtkSettings(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    // A missing key yields an empty string, which matches neither spelling below and so ends as no
    // answer.
    const QString value =
        ini.value(QStringLiteral("Settings/gtk-enable-animations")).toString().trimmed().toLower();
    if (value == QLatin1String("1") || value == QLatin1String("true"))
        return false;
    if (value == QLatin1String("0") || value == QLatin1String("false"))
        return true;
    return std::nullopt;
}

bool DesktopReduceMotion::read(const Sources &sources)
{
    // gsettings answers its schema's default where nobody set the key, so a "true" from it does not
    // outvote a settings.ini that asks for less motion.
    if (!sources.gsettings.isEmpty()) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(sources.gsettings,
                      {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                       QStringLiteral("enable-animations")});
        // A program that could not be started also fails this wait, but is then not running, so
        // control goes straight on to the settings files.
        if (process.waitForFinished(sources.timeoutMs)) {
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                reduceFromGsettings(process.readAllStandardOutput()) == true)
                return true;
        } else if (process.state() != QProcess::NotRunning) {
            process.kill();
            // Waits again after the kill so that the child is collected before the QProcess is
            // destroyed.
            process.waitForFinished(sources.timeoutMs);
        }
    }
    for (const QString &path : sources.gtkSettingsFiles)
        if (const auto reduce = reduceFromGtkSettings(path))
            return *reduce;
    return false;
}

bool DesktopReduceMotion::system()
{
    static const bool reduce = read({.gtkSettingsFiles = userGtkSettingsFiles()});
    return reduce;
}
