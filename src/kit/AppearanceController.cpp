#include "kit/AppearanceController.h"

#include "kit/ClassicButtonStyle.h"
#include "kit/ClassicPalette.h"
#include "platform/PortalColorScheme.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace {

AppearanceController *g_instance = nullptr;

// The name of the style the platform chose, looking through a button style already installed.
QString platformStyleName()
{
    QStyle *style = QApplication::style();
    if (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->name();
}

} // namespace

AppearanceController::AppearanceController(DesktopScheme desktopScheme, QObject *parent)
    : QObject(parent), m_desktopScheme(std::move(desktopScheme)), m_platformStyle(platformStyleName()),
      m_platformPalette(QApplication::palette())
{
    if (!m_desktopScheme) {
        auto *portal = new PortalColorScheme(this);
        m_desktopScheme = [portal] { return portal->read(); };
        connect(portal, &PortalColorScheme::changed, this, &AppearanceController::desktopSchemeChanged);
    }
    g_instance = this;
}

AppearanceController::~AppearanceController()
{
    if (g_instance == this)
        g_instance = nullptr;
}

AppearanceController *AppearanceController::instance()
{
    return g_instance;
}

void AppearanceController::applyStored(const std::optional<QString> &stored)
{
    apply(storedKestrelaAppearance(stored));
}

void AppearanceController::apply(KestrelaAppearance appearance)
{
    m_appearance = appearance;
    if (appearance == KestrelaAppearance::system)
        m_desktop = m_desktopScheme();
    const bool dark = resolvesToDark(appearance, m_desktop, m_platformPalette.color(QPalette::Window));
    const bool platformLook =
        appearance == KestrelaAppearance::system && ClassicPalette::isDark(m_platformPalette) == dark;
    put(dark, platformLook);
}

void AppearanceController::desktopSchemeChanged(std::optional<DesktopColorScheme> scheme)
{
    m_desktop = scheme;
    if (m_appearance != KestrelaAppearance::system)
        return;
    const bool dark = resolvesToDark(m_appearance, m_desktop, m_platformPalette.color(QPalette::Window));
    put(dark, ClassicPalette::isDark(m_platformPalette) == dark);
}

void AppearanceController::put(bool dark, bool platformLook)
{
    if (m_applied && dark == m_dark && platformLook == m_platformLook)
        return;
    const bool schemeChanges = !m_applied || dark != m_dark;
    m_applied = true;
    m_dark = dark;
    m_platformLook = platformLook;
    QStyle *base = QStyleFactory::create(platformLook ? m_platformStyle : QStringLiteral("Fusion"));
    if (!base)
        base = QStyleFactory::create(QStringLiteral("Fusion"));
    QApplication::setStyle(new ClassicButtonStyle(base));
    QApplication::setPalette(platformLook ? m_platformPalette : ClassicPalette::applicationPalette(dark));
    if (schemeChanges)
        Q_EMIT schemeChanged(dark);
}
