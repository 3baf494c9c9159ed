/*
 * Makes bidirectional control characters in file names visible as bracketed code points, and takes
 * the last component of a path for display.
 */
#include "model/DisplayedFileName.h"

#include <QFileInfo>
#include <algorithm>

bool DisplayedFileName::isBidiControl(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) || unit == 0x200E ||
           unit == 0x200F || unit == 0x061C;
}

QString DisplayedFileName::shown(const QString &name)
{
    // Names without a control, nearly all of them, are handed back without a copy.
    if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return isBidiControl(c.unicode()); }))
        return name;
    QString visible;
    visible.reserve(name.size() + 16);
    for (const QChar c : name) {
        // Padded to four digits and upper-cased, so 0x061C becomes "[U+061C]".
        if (isBidiControl(c.unicode()))
            visible += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            visible += c;
    }
    return visible;
}

QString DisplayedFileName::lastComponent(const QString &path)
{
    QString trimmed = path;
    // QFileInfo gives an empty file name for a path ending in a slash. A lone "/" is left as it
    // is.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return shown(QFileInfo(trimmed).fileName());
}
