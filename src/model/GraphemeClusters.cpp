/*
 * Cuts text at the boundaries of user-perceived characters, from the front or from the back. Both
 * methods first try simple(), where one code unit is one character and plain index arithmetic is
 * enough, and otherwise walk a QTextBoundaryFinder.
 */
#include "model/GraphemeClusters.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// Below U+0300 every code unit is a character of its own, except CR followed by LF.
bool simple(QStringView text)
{
    for (const QChar c : text) {
        // A lone LF is fine here; CR is refused because an LF may follow it.
        if (c.unicode() >= 0x300 || c.unicode() == '\r')
            return false;
    }
    return true;
}

} // namespace

QList<QStringView> GraphemeClusters::leading(QStringView text, qsizetype limit)
{
    QList<QStringView> result;
    if (simple(text)) {
        for (qsizetype i = 0; i < text.size() && i < limit; ++i)
            result.append(text.mid(i, 1));
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (result.size() < limit) {
        const qsizetype end = finder.toNextBoundary();
        // The finder returns -1 past the last boundary, which ends the walk when the text is
        // shorter than the limit.
        if (end < 0)
            break;
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype GraphemeClusters::trailingStart(QStringView text, qsizetype limit)
{
    if (simple(text))
        return std::max<qsizetype>(0, text.size() - limit);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // The finder starts at the front, so it must be moved to the end before stepping backwards.
    finder.toEnd();
    qsizetype start = text.size();
    for (qsizetype count = 0; count < limit && start > 0; ++count)
        start = finder.toPreviousBoundary();
    return std::max<qsizetype>(0, start);
}
