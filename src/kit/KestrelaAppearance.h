#pragma once

#include "platform/DesktopColorScheme.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The user's choice between following the desktop and keeping one colour scheme.
enum class KestrelaAppearance
{
    system,
    light,
    dark,
};

// The key under which the settings suite keeps the raw value of the choice.
inline constexpr QStringView kestrelaAppearancePreferenceKey = u"appearance.mode";

QString rawValue(KestrelaAppearance appearance);
// The picker's text in the settings window.
QString title(KestrelaAppearance appearance);
// Exact, case-sensitive match; "Dark" or "" name no appearance.
std::optional<KestrelaAppearance> kestrelaAppearance(QStringView rawValue);
// What every reader of the stored value uses: a missing or unknown value means "system".
KestrelaAppearance storedKestrelaAppearance(const std::optional<QString> &stored);
const QList<KestrelaAppearance> &allKestrelaAppearances();

// Decides whether the application draws in its dark scheme. "system" follows the portal when it
// states a preference and otherwise the lightness of the platform palette's window colour.
bool resolvesToDark(KestrelaAppearance appearance, std::optional<DesktopColorScheme> desktop,
                    const QColor &platformWindowColor);
