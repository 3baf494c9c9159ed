#include "kit/PlainToolTip.h"

namespace {

// Qt breaks a line at spaces, hyphens and a path's separators; a run of letters with none of them
// gets a break every so many characters, so not even one long name is wider than the tooltip.
constexpr qsizetype longestUnbrokenRun = 40;
constexpr QChar breakOpportunity(0x200B); // zero-width space

QString breakable(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'-') {
            run = 0;
        } else if (++run > longestUnbrokenRun && !c.isLowSurrogate() && !c.isMark()) {
            result.append(breakOpportunity);
            run = 1;
        }
        result.append(c);
    }
    return result;
}

} // namespace

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaped; spaces and line feeds kept as typed, lines wrapped where they may break.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + breakable(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}
