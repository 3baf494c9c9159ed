#pragma once

#include <QString>

// File and folder names as the window shows them. A name is the user's data, but Unicode's
// bidirectional controls in it would reorder what follows them, so "photo<RLO>gpj.exe" could read as
// "photoexe.jpg". Each such control is replaced by a visible marker naming its code point
// ("[U+202E]"); every other character stays as it is.
class DisplayedFileName
{
public:
    static QString shown(const QString &name);
    // The shown name of the last component of a path; trailing separators do not count.
    static QString lastComponent(const QString &path);
    static bool isBidiControl(char16_t unit);
};
