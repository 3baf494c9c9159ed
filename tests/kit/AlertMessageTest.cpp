#include "kit/AlertMessage.h"

#include "support/QtPrinters.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString lines(int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(u"Лето/IMG_%1.JPG: Файл не найден."_s.arg(i, 4, 10, QLatin1Char('0')));
    return result.join(u'\n');
}

// The text as the user reads it, without the places it may wrap at.
QString read(QString shown)
{
    return shown.remove(QChar(0x200B));
}

// The longest run of characters the label could not wrap inside.
qsizetype longestUnbroken(const QString &shown)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : shown) {
        run = c.isSpace() || c == QChar(0x200B) ? 0 : run + (c.isLowSurrogate() ? 0 : 1);
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

TEST(AlertMessage, ShowsAFewLinesCutToALengthAndTheRestInTheDetails)
{
    const QString joinedName =
        u"Поездка_на_дачу_летом_с_друзьями_и_родственниками.jpg: Копируется только обычный файл."_s;
    const QString longLine = QString(300, u'ж');
    // A character outside the basic plane straddling the cut goes whole or not at all.
    const QString straddling = QString(AlertMessage::lineCharacters - 2, u'a') + u"😀😀"_s;
    const struct
    {
        const char *what;
        QString message;
        QString shown;
        bool details;
    } cases[] = {
        {"one short line", u"Нет доступа"_s, u"Нет доступа"_s, false},
        {"as many lines as are shown", lines(6), lines(6), false},
        {"one line more", lines(7),
         QStringList(lines(7).split(u'\n').mid(0, 5)).join(u'\n') + u"\n…и ещё 2"_s, true},
        {"two hundred lines", lines(200),
         QStringList(lines(200).split(u'\n').mid(0, 5)).join(u'\n') + u"\n…и ещё 195"_s, true},
        {"a line too long", longLine, QString(AlertMessage::lineCharacters - 1, u'ж') + u"…"_s, true},
        {"a line of exactly the length", QString(AlertMessage::lineCharacters, u'ж'),
         QString(AlertMessage::lineCharacters, u'ж'), true},
        // Whole, but free to wrap inside the name, so nothing runs past the alert's edge.
        {"a long name without spaces", joinedName, joinedName, true},
        {"a pair at the cut", straddling, straddling.left(AlertMessage::lineCharacters - 2) + u"…"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const AlertMessage::Bounded bounded = AlertMessage::bounded(c.message);
        EXPECT_EQ(read(bounded.shown), c.shown);
        EXPECT_LE(longestUnbroken(bounded.shown), AlertMessage::unbrokenCharacters);
        EXPECT_EQ(bounded.details, c.details ? c.message : QString());
    }
}
