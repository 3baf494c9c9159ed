/*
 * Checks how SyncPreferences reads, stores and announces its settings and how it words them for
 * display. The suites of one test share a name and a temporary folder, so values written through
 * one object can be read back through another, once sync() has written them out. Much of it
 * concerns intervals outside the allowed list, where the stored number, the value read and the
 * label shown can all differ.
 */
#include "store/SyncPreferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SyncPreferencesTest : public ::testing::Test
{
protected:
    // Opens the same suite anew at each call. The folder belongs to the fixture, so tests do not
    // see each other's values.
    SettingsSuite suite() const
    {
        return std::move(*SettingsSuite::open(QStringLiteral("sync"), m_folder.path()));
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(SyncPreferencesTest, AFreshSuiteGivesTheDefaults)
{
    SyncPreferences preferences(suite());
    EXPECT_TRUE(preferences.recognizeNew());
    EXPECT_TRUE(preferences.onLaunch());
    EXPECT_TRUE(preferences.onMount());
    EXPECT_FALSE(preferences.periodic());
    EXPECT_EQ(preferences.interval(), 60);
    EXPECT_FALSE(preferences.portableAnnotations());
    EXPECT_EQ(preferences.summary(), QStringLiteral("автоматически · при запуске и подключении диска"));
    // Defaults are registered, not stored.
    EXPECT_FALSE(preferences.defaults().contains(SyncPreferences::intervalKey));
}

TEST_F(SyncPreferencesTest, StoredValuesAreReadAndAnIntervalOutsideTheListReadsAs60)
{
    {
        // The block ends this suite's life before the preferences open their own, so they depend
        // on what was stored.
        SettingsSuite stored = suite();
        stored.setValue(SyncPreferences::intervalKey, 45);
        stored.setValue(SyncPreferences::periodicKey, true);
        stored.setValue(SyncPreferences::onMountKey, false);
        stored.setValue(SyncPreferences::portableAnnotationsKey, true);
        ASSERT_TRUE(stored.sync());
    }
    SyncPreferences preferences(suite());
    EXPECT_EQ(preferences.interval(), 60);
    // The stored 45 is left alone; only reading turns it into 60.
    EXPECT_EQ(preferences.defaults().integerValue(SyncPreferences::intervalKey), 45);
    EXPECT_TRUE(preferences.periodic());
    EXPECT_FALSE(preferences.onMount());
    EXPECT_TRUE(preferences.portableAnnotations());

    // 15 and 3600 are the ends of the allowed list, and 61 lies just beside an allowed value.
    // 4294967356 is 2^32 + 60: a check that cut it down to 32 bits would see 60 and allow it, and
    // the comparison would then fail.
    for (qint64 stored : {15LL, 3600LL, 0LL, -60LL, 61LL, 4294967356LL}) {
        SettingsSuite values = suite();
        values.setValue(SyncPreferences::intervalKey, stored);
        values.sync();
        EXPECT_EQ(SyncPreferences(suite()).interval(),
                  SyncPreferences::isAllowedInterval(stored) ? stored : 60)
            << stored;
    }
}

TEST_F(SyncPreferencesTest, SettersWriteTheirKeyAndAllButTheAnnotationFlagReportAChange)
{
    SyncPreferences preferences(suite());
    int changes = 0;
    preferences.setChanged([&] { ++changes; });

    struct Case
    {
        const char *name;
        std::function<void()> set;
        QString key;
        QVariant stored;
        int changes;
    };
    // The rows run in turn on one object, and each sets something other than the default. What
    // they leave behind is what the checks after the loop read.
    const Case cases[] = {
        {"annotations", [&] { preferences.setPortableAnnotations(true); },
         SyncPreferences::portableAnnotationsKey, true, 0},
        {"recognizeNew", [&] { preferences.setRecognizeNew(false); }, SyncPreferences::recognizeNewKey, false,
         1},
        {"onLaunch", [&] { preferences.setOnLaunch(false); }, SyncPreferences::onLaunchKey, false, 1},
        {"onMount", [&] { preferences.setOnMount(false); }, SyncPreferences::onMountKey, false, 1},
        {"periodic", [&] { preferences.setPeriodic(true); }, SyncPreferences::periodicKey, true, 1},
        {"interval", [&] { preferences.setInterval(45); }, SyncPreferences::intervalKey, 45, 1},
    };
    for (const Case &c : cases) {
        // Reset for each row, so that the count covers this setter alone.
        changes = 0;
        c.set();
        EXPECT_EQ(changes, c.changes) << c.name;
        // Compared as text, so the type in which the suite hands the value back does not matter.
        EXPECT_EQ(preferences.defaults().value(c.key).toString(), c.stored.toString()) << c.name;
    }
    // The interval setter keeps what it is given.
    EXPECT_EQ(preferences.interval(), 45);
    // Periodic is on after the loop, so the summary names the interval, and 45 gets the label used
    // for values outside the list.
    EXPECT_EQ(preferences.summary(), QStringLiteral("автоматически · 1 час"));

    // Writes the values out before a second suite reads them.
    preferences.defaults().sync();
    SyncPreferences reread(suite());
    EXPECT_TRUE(reread.portableAnnotations());
    EXPECT_FALSE(reread.recognizeNew());
    EXPECT_FALSE(reread.onLaunch());
    EXPECT_FALSE(reread.onMount());
    EXPECT_TRUE(reread.periodic());
    // The object that was given 45 still answers 45, while a new one reads the same stored number
    // as 60.
    EXPECT_EQ(reread.interval(), 60);
}

TEST_F(SyncPreferencesTest, SetterSignalsCarryTheNewValue)
{
    SyncPreferences preferences(suite());
    // Empty until the signal comes, so a missing signal cannot pass for a value.
    std::optional<int> interval;
    QObject::connect(&preferences, &SyncPreferences::intervalChanged,
                     [&](int seconds) { interval = seconds; });
    preferences.setInterval(300);
    EXPECT_EQ(interval, 300);
}

TEST(SyncPreferencesLabelTest, IntervalsAndTheirLabels)
{
    EXPECT_EQ(SyncPreferences::intervals(), (QList<int>{15, 30, 60, 120, 300, 600, 900, 1800, 3600}));
    // The last two rows, 45 and 0, are outside the list and share the label of 3600.
    const std::pair<qint64, const char *> labels[] = {
        {15, "15 секунд"}, {30, "30 секунд"}, {60, "1 минута"},  {120, "2 минуты"},
        {300, "5 минут"},  {600, "10 минут"}, {900, "15 минут"}, {1800, "30 минут"},
        {3600, "1 час"},   {45, "1 час"},     {0, "1 час"},
    };
    for (auto [seconds, label] : labels)
        EXPECT_EQ(SyncPreferences::intervalLabel(seconds), QString::fromUtf8(label)) << seconds;
}

TEST_F(SyncPreferencesTest, SummaryNamesTheFirstRuleThatApplies)
{
    struct Case
    {
        bool periodic, onLaunch, onMount;
        int interval;
        const char *summary;
    };
    // Periodic wins over the other two switches, as the first two rows show. With it off, launch
    // and mount are named together or singly, and with all three off the summary says that
    // synchronising is manual.
    const Case cases[] = {
        {true, true, true, 300, "автоматически · 5 минут"},
        {true, false, false, 15, "автоматически · 15 секунд"},
        {false, true, true, 60, "автоматически · при запуске и подключении диска"},
        {false, true, false, 60, "автоматически · при запуске программы"},
        {false, false, true, 60, "автоматически · при подключении диска"},
        {false, false, false, 60, "вручную"},
    };
    // One object serves all rows, so each row sets all three switches and the interval; otherwise
    // values of the row before would carry over.
    SyncPreferences preferences(suite());
    for (const Case &c : cases) {
        preferences.setPeriodic(c.periodic);
        preferences.setOnLaunch(c.onLaunch);
        preferences.setOnMount(c.onMount);
        preferences.setInterval(c.interval);
        // Takes both values over the rows, so a summary that depended on it would not match.
        preferences.setRecognizeNew(!c.onMount); // does not enter the summary
        EXPECT_EQ(preferences.summary(), QString::fromUtf8(c.summary));
    }
}
