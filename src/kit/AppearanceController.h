#pragma once

#include "kit/KestrelaAppearance.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>
#include <optional>

// Puts the chosen appearance into effect for the whole application. "light" and "dark" force the
// Fusion style with the application's palette; "system" follows the desktop's colour scheme and
// keeps the platform's own style and palette while they match that scheme, so a desktop theme is
// kept as it is, and switches to the designed palette when they do not. The button style of the
// application is installed over whichever base style is in use.
class AppearanceController : public QObject
{
    Q_OBJECT
public:
    using DesktopScheme = std::function<std::optional<DesktopColorScheme>()>;

    // desktopScheme: asks the desktop for its colour scheme (the portal by default).
    explicit AppearanceController(DesktopScheme desktopScheme = {}, QObject *parent = nullptr);
    ~AppearanceController() override;

    // The controller of the running application, for the settings window's picker.
    static AppearanceController *instance();

    void apply(KestrelaAppearance appearance);
    // Applies the value stored under "appearance.mode" (missing or unknown: system).
    void applyStored(const std::optional<QString> &stored);
    KestrelaAppearance appearance() const { return m_appearance; }
    bool isDark() const { return m_dark; }
    // Whether the platform's own look is in use (only ever with "system").
    bool usesPlatformLook() const { return m_platformLook; }

public Q_SLOTS:
    // The desktop changed its colour scheme; matters only while following it.
    void desktopSchemeChanged(std::optional<DesktopColorScheme> scheme);

Q_SIGNALS:
    void schemeChanged(bool dark);

private:
    void put(bool dark, bool platformLook);

    DesktopScheme m_desktopScheme;
    std::optional<DesktopColorScheme> m_desktop;
    QString m_platformStyle;
    QPalette m_platformPalette;
    KestrelaAppearance m_appearance = KestrelaAppearance::system;
    bool m_dark = false;
    bool m_platformLook = true;
    bool m_applied = false;
};
