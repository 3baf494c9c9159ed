#include "kit/StatusTextFit.h"

#include <QList>

namespace StatusTextFit {

namespace {

const QString ellipsis = QStringLiteral("…");

struct QuotedPath
{
    qsizetype start = 0; // after «
    qsizetype length = 0;
};

QList<QuotedPath> quotedPaths(const QString &text)
{
    QList<QuotedPath> paths;
    for (qsizetype open = text.indexOf(u'«'); open >= 0; open = text.indexOf(u'«', open + 1)) {
        const qsizetype close = text.indexOf(u'»', open + 1);
        if (close < 0)
            break;
        const QStringView inside = QStringView(text).sliced(open + 1, close - open - 1);
        if (inside.contains(u'/'))
            paths.append({open + 1, close - open - 1});
        open = close;
    }
    return paths;
}

// The path without its first remaining folder ("/a/b/c.jpg" → "…/b/c.jpg" → "…/c.jpg"); the same
// path when only its file name is left.
QString shorter(QStringView path)
{
    const qsizetype from =
        path.startsWith(ellipsis + u'/') ? ellipsis.size() + 1 : (path.startsWith(u'/') ? 1 : 0);
    const qsizetype slash = path.indexOf(u'/', from);
    if (slash < 0)
        return path.toString();
    return ellipsis + path.sliced(slash).toString();
}

} // namespace

Fitted fit(const QString &text, const std::function<bool(const QString &)> &fits)
{
    Fitted fitted{text, fits(text)};
    while (!fitted.fits) {
        const QList<QuotedPath> paths = quotedPaths(fitted.text);
        // The longest path gives up a folder first, so paths of one status end up alike.
        const QuotedPath *longest = nullptr;
        QString replacement;
        for (const QuotedPath &path : paths) {
            const QStringView inside = QStringView(fitted.text).sliced(path.start, path.length);
            const QString cut = shorter(inside);
            if (cut.size() != inside.size() && (!longest || path.length > longest->length)) {
                longest = &path;
                replacement = cut;
            }
        }
        if (!longest)
            return fitted;
        fitted.text.replace(longest->start, longest->length, replacement);
        fitted.fits = fits(fitted.text);
    }
    return fitted;
}

} // namespace StatusTextFit
