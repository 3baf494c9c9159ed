/*
 * Turns the appearance choice into its stored text, its label and finally a dark or light answer.
 * Reading a stored text compares it with `rawValue` of each listed choice, so writing and reading
 * share one spelling. `resolvesToDark` then weighs the choice, the desktop's preference and the
 * window colour, in that order.
 */
#include "kit/KestrelaAppearance.h"

QString rawValue(KestrelaAppearance appearance)
{
    switch (appearance) {
    case KestrelaAppearance::light:
        return QStringLiteral("light");
    case KestrelaAppearance::dark:
        return QStringLiteral("dark");
    case KestrelaAppearance::system:
        break;
    }
    return QStringLiteral("system");
}

QString title(KestrelaAppearance appearance)
{
    switch (appearance) {
    case KestrelaAppearance::light:
        return QStringLiteral("Светлое");
    case KestrelaAppearance::dark:
        return QStringLiteral("Тёмное");
    case KestrelaAppearance::system:
        break;
    }
    return QStringLiteral("Как в системе");
}

std::optional<KestrelaAppearance> kestrelaAppearance(QStringView raw)
{
    // Only listed choices can be read back: one left out of `allKestrelaAppearances` would be
    // stored but load as `system`.
    for (KestrelaAppearance appearance : allKestrelaAppearances()) {
        if (raw == rawValue(appearance))
            return appearance;
    }
    return std::nullopt;
}

KestrelaAppearance storedKestrelaAppearance(const std::optional<QString> &stored)
{
    if (!stored)
        return KestrelaAppearance::system;
    return kestrelaAppearance(*stored).value_or(KestrelaAppearance::system);
}

const QList<KestrelaAppearance> &allKestrelaAppearances()
{
    static const QList<KestrelaAppearance> all{KestrelaAppearance::system, KestrelaAppearance::light,
                                               KestrelaAppearance::dark};
    return all;
}

bool resolvesToDark(KestrelaAppearance appearance, std::optional<DesktopColorScheme> desktop,
                    const QColor &platformWindowColor)
{
    switch (appearance) {
    case KestrelaAppearance::light:
        return false;
    case KestrelaAppearance::dark:
        return true;
    case KestrelaAppearance::system:
        break;
    }
    // An empty `desktop` equals neither value and falls through to the colour.
    if (desktop == DesktopColorScheme::preferDark)
        return true;
    if (desktop == DesktopColorScheme::preferLight)
        return false;
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return platformWindowColor.lightness() < 128;
}
