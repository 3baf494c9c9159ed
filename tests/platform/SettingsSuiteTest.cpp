/*
 * Exercises SettingsSuite on ini files in temporary folders. Values that are set reach the file
 * and are seen by another object opened on the same name and folder, while registered defaults
 * stay with the object they were given to. Values come back from the file as text and get their
 * meaning as a flag or a number when asked for.
 */
#include "platform/SettingsSuite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

SettingsSuite openSuite(const QTemporaryDir &folder, const QString &name = QStringLiteral("test.settings"))
{
    std::optional<SettingsSuite> suite = SettingsSuite::open(name, folder.path());
    EXPECT_TRUE(suite.has_value());
    // The suite sits inside a local optional, so returning it would ask for a copy without the
    // explicit move.
    return std::move(*suite);
}

} // namespace

TEST(SettingsSuiteTest, RegisteredDefaultsAnswerOnlyForMissingKeysAndAreNeverWritten)
{
    QTemporaryDir folder;
    SettingsSuite suite = openSuite(folder);
    suite.registerDefaults({{QStringLiteral("sync.interval"), 60}, {QStringLiteral("sync.onMount"), true}});
    suite.setValue(QStringLiteral("sync.interval"), 300);

    EXPECT_EQ(suite.integerValue(QStringLiteral("sync.interval")), 300);
    EXPECT_TRUE(suite.boolValue(QStringLiteral("sync.onMount")));
    EXPECT_FALSE(suite.contains(QStringLiteral("sync.onMount")));
    // The write is asked for and checked here, before a second object and a plain read look at the
    // same file.
    ASSERT_TRUE(suite.sync());

    // A fresh object of the same suite sees the stored value but not the other object's registration.
    SettingsSuite again = openSuite(folder);
    EXPECT_EQ(again.integerValue(QStringLiteral("sync.interval")), 300);
    EXPECT_FALSE(again.value(QStringLiteral("sync.onMount")).isValid());
    QFile file(suite.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("onMount"));
}

TEST(SettingsSuiteTest, ValuesReadBackFromTheFileKeepTheirMeaning)
{
    QTemporaryDir folder;
    {
        // The block closes the file, which flushes QFile's buffer, before the suite opens it.
        QFile file(QDir(folder.path()).filePath(QStringLiteral("typed.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n"
                   "yes=true\nno=false\none=1\nzero=0\nword=maybe\nupper=YES\n"
                   "number=45\nfraction=4.7\nnegative=-3\ntext=abc\n");
    }
    SettingsSuite suite = openSuite(folder, QStringLiteral("typed"));
    struct Case
    {
        const char *key;
        bool flag;
        qint64 integer;
    };
    // A flag is true for true and yes in either case and for numbers other than zero, so -3 counts
    // as true. An integer drops the fraction, 4.7 giving 4, and words give 0, even yes. A missing
    // key reads as false and 0.
    const Case cases[] = {
        {"yes", true, 0},       {"no", false, 0},   {"one", true, 1},      {"zero", false, 0},
        {"word", false, 0},     {"upper", true, 0}, {"number", true, 45},  {"fraction", true, 4},
        {"negative", true, -3}, {"text", false, 0}, {"missing", false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(suite.boolValue(QString::fromLatin1(c.key)), c.flag) << c.key;
        EXPECT_EQ(suite.integerValue(QString::fromLatin1(c.key)), c.integer) << c.key;
    }
}

TEST(SettingsSuiteTest, OnlyPlainFileNamesNameASuite)
{
    QTemporaryDir folder;
    for (const char *name : {"", ".hidden", "../escape", "a/b", "a\\b"})
        EXPECT_FALSE(SettingsSuite::open(QString::fromUtf8(name), folder.path()).has_value()) << name;
    // A C string in the list above would end at the null character, so this name is built as a
    // QString.
    EXPECT_FALSE(SettingsSuite::acceptsName(QStringLiteral("a") + QChar(0)));
    std::optional<SettingsSuite> suite =
        SettingsSuite::open(QStringLiteral("local.kestrela.settings"), folder.path());
    ASSERT_TRUE(suite.has_value());
    // The extension goes after the whole name, even when the name already has dots in it.
    EXPECT_EQ(suite->filePath(), QDir(folder.path()).filePath(QStringLiteral("local.kestrela.settings.ini")));
}
