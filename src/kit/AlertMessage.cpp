#include "kit/AlertMessage.h"

#include <QMessageBox>
#include <QStringList>

namespace {

QString cut(const QString &line)
{
    if (line.size() <= AlertMessage::lineCharacters)
        return line;
    qsizetype end = AlertMessage::lineCharacters - 1;
    // Never half of a character outside the basic plane.
    if (line.at(end).isLowSurrogate())
        --end;
    return line.left(end) + QChar(0x2026);
}

// A label wraps only where the line may break, so a long name without spaces (a path, a file name
// of many words joined by underscores) runs past the alert's edge and is cut there; a zero-width space
// every few characters of such a run lets it wrap instead.
QString breakable(const QString &line)
{
    QString result;
    result.reserve(line.size() + line.size() / AlertMessage::unbrokenCharacters);
    qsizetype run = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        run = c.isSpace() ? 0 : run + 1;
        if (run > AlertMessage::unbrokenCharacters && !c.isLowSurrogate()) {
            result.append(QChar(0x200B));
            run = 1;
        }
        result.append(c);
    }
    return result;
}

} // namespace

AlertMessage::Bounded AlertMessage::bounded(const QString &message)
{
    const QStringList lines = message.split(QLatin1Char('\n'));
    const qsizetype kept = lines.size() > shownLines ? shownLines - 1 : lines.size();
    QStringList shown;
    bool shortened = kept < lines.size();
    for (qsizetype i = 0; i < kept; ++i) {
        shown.append(breakable(cut(lines.at(i))));
        shortened = shortened || shown.constLast() != lines.at(i);
    }
    if (kept < lines.size())
        shown.append(QStringLiteral("…и ещё %1").arg(lines.size() - kept));
    return {shown.join(QLatin1Char('\n')), shortened ? message : QString()};
}

void AlertMessage::set(QMessageBox &box, const QString &message)
{
    const Bounded text = bounded(message);
    box.setInformativeText(text.shown);
    box.setDetailedText(text.details);
}
