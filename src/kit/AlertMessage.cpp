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

} // namespace

AlertMessage::Bounded AlertMessage::bounded(const QString &message)
{
    const QStringList lines = message.split(QLatin1Char('\n'));
    const qsizetype kept = lines.size() > shownLines ? shownLines - 1 : lines.size();
    QStringList shown;
    bool shortened = kept < lines.size();
    for (qsizetype i = 0; i < kept; ++i) {
        shown.append(cut(lines.at(i)));
        shortened = shortened || shown.constLast().size() != lines.at(i).size();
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
