/*
 * Covers a trace that appends event lines, each led by an uptime, to a file whose path comes from
 * the environment. The tests check the number format, which of two variables is used, that lines
 * written from two threads stay whole, and that an unreachable path is passed over quietly.
 */
#include "store/PerformanceTrace.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Counts on a newline after the last line: the split then leaves one empty piece at the end, which
// is dropped. An unfinished last line would be dropped in its place. A file that can't be opened
// gives an empty list.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

} // namespace

TEST(PerformanceTrace, UptimeIsTheShortestDecimalWithAPoint)
{
    // A whole number keeps its point, 42 becoming "42.0", and 0.1 shows no rounding noise.
    const QList<std::pair<double, QByteArray>> cases = {
        {42.0, "42.0"}, {5123.25, "5123.25"}, {86400.123456789, "86400.123456789"}, {0.1, "0.1"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(PerformanceTrace::formatUptime(seconds), text);
}

TEST(PerformanceTrace, TheNewVariableWinsOverTheOldOne)
{
    ::unsetenv("KESTRELA_TRACE");
    ::unsetenv("OMBRISK_TRACE");
    EXPECT_FALSE(PerformanceTrace::pathFromEnvironment());
    ::setenv("OMBRISK_TRACE", "/old", 1);
    EXPECT_EQ(PerformanceTrace::pathFromEnvironment(), QByteArray("/old"));
    ::setenv("KESTRELA_TRACE", "", 1);
    // A variable that is set but empty still wins: the answer is an empty path, neither "/old" nor
    // no value.
    EXPECT_EQ(PerformanceTrace::pathFromEnvironment(), QByteArray(""));
    ::unsetenv("KESTRELA_TRACE");
    ::unsetenv("OMBRISK_TRACE");
}

TEST(PerformanceTrace, AppendsCompleteLinesAfterWhatIsThere)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("trace.txt"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\n");
    existing.close();

    std::thread other([&] {
        for (int i = 0; i < 200; ++i)
            PerformanceTrace::append(QFile::encodeName(path), QStringLiteral("other"));
    });
    for (int i = 0; i < 200; ++i)
        PerformanceTrace::append(QFile::encodeName(path), QStringLiteral("выбор фото"));
    other.join();

    const QStringList lines = linesOf(path);
    // 1 earlier line and 200 from each thread make 401. A lost line changes the count, and two
    // mixed lines fail the comparison below.
    ASSERT_EQ(lines.size(), 401);
    EXPECT_EQ(lines.first(), QStringLiteral("earlier"));
    for (const QString &line : lines.mid(1)) {
        // Everything after the first space, so an event may hold spaces itself.
        const QString event = line.section(QLatin1Char(' '), 1);
        EXPECT_TRUE(event == u"other" || event == u"выбор фото") << line.toStdString();
        EXPECT_TRUE(line.section(QLatin1Char(' '), 0, 0).contains(QLatin1Char('.')));
    }
}

TEST(PerformanceTrace, AFolderThatDoesNotExistCostsNothing)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("missing/trace.txt"));
    PerformanceTrace::append(QFile::encodeName(path), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(path));
}
