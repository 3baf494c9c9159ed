#include "kit/PlainToolTip.h"

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped, and kept as typed: no line break at a space or a hyphen, a line feed kept.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
