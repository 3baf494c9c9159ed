#pragma once

// The desktop's colour-scheme preference as the XDG desktop portal publishes it
// (org.freedesktop.appearance color-scheme).
enum class DesktopColorScheme
{
    noPreference = 0,
    preferDark = 1,
    preferLight = 2,
};
