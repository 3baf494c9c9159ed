/*
 * Pins down the rules behind a storage settings panel: how byte counts and dates are worded, which
 * backup limits can be saved, which entries can be ticked for cleanup, and how manual copies and
 * backup progress are shown. The rule functions are called directly with plain values, and their
 * results are compared with exact Russian text, id lists or flags, so a wording change has to be
 * made here too. Tests that need a report build one through a small helper and pass it to the rule
 * under test. The tests share no mutable state, only a constant time zone, so they can run in any
 * order.
 */
#include "StorageTestSupport.h"
#include "storage/BackupPolicyRules.h"
#include "storage/BackupProgressContent.h"
#include "storage/ManualBackupRules.h"
#include "storage/StorageCleanup.h"
#include "storage/StorageFormat.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Passed explicitly to the date helpers so that the expected texts do not depend on the time zone
// of the machine running the tests.
const QTimeZone utc = QTimeZone::utc();

// Fills in only the policy, entries and token; every other field keeps its default. The tests rely
// on that: a report built this way counts zero manual copies until a test sets some.
StorageInfo reportOf(QList<StorageEntry> entries, const QString &token = u"t1"_s)
{
    StorageInfo info;
    info.policy = BackupPolicyRules::initialPolicy();
    info.entries = std::move(entries);
    info.token = token;
    return info;
}

// Keeps the order of the entries, so comparing its result checks the ordering of a listing as well
// as its membership.
QStringList idsOf(const QList<StorageEntry> &entries)
{
    QStringList ids;
    for (const StorageEntry &e : entries)
        ids.append(e.id);
    return ids;
}

// QSet iterates in an unspecified order, so the ids are sorted before they are compared with a
// fixed list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// Units step by 1000, and precision grows with the unit: none for КБ (1500 gives 2), one decimal
// for МБ, two for ГБ, with trailing zeros dropped. Rounding can carry into the next unit: 999499
// stays 999 КБ, but 999999 becomes 1 МБ, not 1000 КБ. The word for bytes follows Russian plural
// rules, where 2, 22 and 104 differ from 12 and 111, and a minus sign does not change the form. ПБ
// is still used for the largest 64-bit count.
TEST(ByteCountText, SizesAreDecimalWithRussianUnitsAndACommaDecimalSeparator)
{
    const qint64 most = std::numeric_limits<qint64>::max();
    const QList<std::pair<qint64, QString>> cases = {
        {0, u"0 байт"_s},           {999, u"999 байт"_s},
        {-5, u"-5 байт"_s},         {2, u"2 байта"_s},
        {22, u"22 байта"_s},        {12, u"12 байт"_s},
        {-3, u"-3 байта"_s},        {104, u"104 байта"_s},
        {111, u"111 байт"_s},       {1000, u"1 КБ"_s},
        {1500, u"2 КБ"_s},          {999999, u"1 МБ"_s},
        {999499, u"999 КБ"_s},      {1000000, u"1 МБ"_s},
        {536870912, u"536,9 МБ"_s}, {999999999, u"1 ГБ"_s},
        {1000000000, u"1 ГБ"_s},    {10737418240, u"10,74 ГБ"_s},
        {999999999999, u"1 ТБ"_s},  {1500000000000, u"1,5 ТБ"_s},
        {-2500000, u"-2,5 МБ"_s},   {most, u"9223,37 ПБ"_s},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(byteCountText(count), text) << count;
}

// Addition saturates at both ends of the 64-bit range. Plain signed overflow would be undefined
// behaviour in C++, and a wrapped total could turn a huge size negative.
TEST(StorageFormat, SumsStopAtTheLargestCount)
{
    const qint64 most = std::numeric_limits<qint64>::max();
    EXPECT_EQ(StorageFormat::sum(2, 3), 5);
    EXPECT_EQ(StorageFormat::sum(most, 1), most);
    EXPECT_EQ(StorageFormat::sum(std::numeric_limits<qint64>::min(), -1), std::numeric_limits<qint64>::min());
}

TEST(StorageFormat, DatesUseExplicitRussianFormsInTheGivenZone)
{
    const QTimeZone moscow(QByteArrayLiteral("Europe/Moscow"));
    // The zone comes from the system's time zone data. If that is absent, the Moscow case means
    // nothing, so the test stops here.
    ASSERT_TRUE(moscow.isValid());
    struct Case
    {
        double seconds;
        QTimeZone zone;
        QString longDate;
        QString dateTime;
    };
    // The long form uses the genitive month name and no leading zero on the day. The upper bound
    // lands on midnight at the start of 31 December 9999, not on the last second of that day, and
    // NaN falls back to the epoch.
    const QList<Case> cases = {
        {0, utc, u"1 января 1970 г."_s, u"01.01.1970 00:00"_s},
        {0.999, utc, u"1 января 1970 г."_s, u"01.01.1970 00:00"_s},
        // 4 March 2026 21:30 UTC is already 5 March in Moscow.
        {1772659800, utc, u"4 марта 2026 г."_s, u"04.03.2026 21:30"_s},
        {1772659800, moscow, u"5 марта 2026 г."_s, u"05.03.2026 00:30"_s},
        {1798675200, utc, u"31 декабря 2026 г."_s, u"31.12.2026 00:00"_s},
        // Values no date form can hold are kept within years 1 and 9999 instead of failing.
        {1e300, utc, u"31 декабря 9999 г."_s, u"31.12.9999 00:00"_s},
        {std::numeric_limits<double>::quiet_NaN(), utc, u"1 января 1970 г."_s, u"01.01.1970 00:00"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StorageFormat::longDate(c.seconds, c.zone), c.longDate) << c.seconds;
        EXPECT_EQ(StorageFormat::dateTime(c.seconds, c.zone), c.dateTime) << c.seconds;
    }
}

// Choice labels count in binary units while byteCountText counts in decimal ones, so the same
// 536870912 bytes read 512 МБ in the list of choices and 536,9 МБ elsewhere. The choices must also
// stay in ascending order.
TEST(BackupPolicyRules, SizeChoicesAndStepperLabels)
{
    QStringList labels;
    for (const qint64 choice : BackupPolicyRules::sizeChoices())
        labels.append(BackupPolicyRules::sizeChoiceLabel(choice));
    EXPECT_EQ(labels, QStringList({u"128 МБ"_s, u"256 МБ"_s, u"512 МБ"_s, u"1 ГБ"_s, u"2 ГБ"_s, u"5 ГБ"_s,
                                   u"10 ГБ"_s}));
    // The default choice stores mebibytes, which the decimal format prints as it is.
    EXPECT_EQ(BackupPolicyRules::initialPolicy(), (StoragePolicy{true, 3, 536870912}));
    EXPECT_EQ(byteCountText(BackupPolicyRules::initialPolicy().maxBytes), u"536,9 МБ"_s);
    EXPECT_EQ(BackupPolicyRules::copiesLabel(1), u"1 копия"_s);
    EXPECT_EQ(BackupPolicyRules::copiesLabel(3), u"3 копии"_s);
    EXPECT_EQ(BackupPolicyRules::copiesLabel(11), u"11 копий"_s);
    // The allowed number of copies runs from 1 to 50, and values outside are pulled to the nearer
    // end.
    EXPECT_EQ(BackupPolicyRules::clampedCopies(0), 1);
    EXPECT_EQ(BackupPolicyRules::clampedCopies(51), 50);
    EXPECT_EQ(BackupPolicyRules::clampedCopies(7), 7);
}

// The number that fits is the size limit divided by the size of one copy, held between 1 and the
// copy limit. With 400000000 bytes per copy and a limit of 536870912, one of three fits, and three
// need 1,2 ГБ. At 900000000 not even one fits, yet the text still says 1. At 100000000 with a
// 10737418240 limit, 107 would fit, but the copy limit caps it at 5.
TEST(BackupPolicyRules, EstimateFollowsTheEditedLimitsAndNeverSaysNoCopyFits)
{
    struct Case
    {
        std::optional<qint64> snapshot;
        StoragePolicy edited;
        std::optional<QString> text;
        // Expected to be true when the size limit holds fewer copies than the copy limit asks for.
        bool short_;
    };
    const QString tail =
        u". Это оценка по последнему резерву; общие блоки файловой системы в лимите не вычитаются."_s;
    const QList<Case> cases = {
        {std::nullopt, {true, 3, 536870912}, std::nullopt, false},
        {0, {true, 3, 536870912}, std::nullopt, false},
        {400000000,
         {true, 3, 536870912},
         u"При размере одной копии около 400 МБ в выбранные ограничения помещается примерно 1 из 3. Для 3 "
         u"копий нужно около 1,2 ГБ"_s +
             tail,
         true},
        {900000000,
         {true, 3, 536870912},
         u"При размере одной копии около 900 МБ в выбранные ограничения помещается примерно 1 из 3. Для 3 "
         u"копий нужно около 2,7 ГБ"_s +
             tail,
         true},
        {100000000,
         {true, 1, 134217728},
         u"При размере одной копии около 100 МБ в выбранные ограничения помещается примерно 1 из 1. Для 1 "
         u"копии нужно около 100 МБ"_s +
             tail,
         false},
        {100000000,
         {false, 5, 10737418240},
         u"При размере одной копии около 100 МБ в выбранные ограничения помещается примерно 5 из 5. Для 5 "
         u"копий нужно около 500 МБ"_s +
             tail,
         false},
        // A product beyond 64 bits is shown at the largest count instead of wrapping round.
        {std::numeric_limits<qint64>::max() / 2,
         {true, 50, 536870912},
         u"При размере одной копии около 4611,69 ПБ в выбранные ограничения помещается примерно 1 из 50. "
         u"Для "
         u"50 копий нужно около 9223,37 ПБ"_s +
             tail,
         true},
    };
    for (const Case &c : cases) {
        // The report carries the initial policy while the limits under test are passed separately,
        // so the cases with other limits prove that the edited values are the ones used. A
        // switched-off policy still gets an estimate.
        StorageInfo report = reportOf({});
        report.estimatedSnapshotBytes = c.snapshot;
        const auto estimate = BackupPolicyRules::estimate(report, c.edited);
        // This has to be an ASSERT: the code below dereferences c.text whenever an estimate
        // exists, which would be undefined if the two disagreed.
        ASSERT_EQ(estimate.has_value(), c.text.has_value()) << c.snapshot.value_or(-1);
        if (estimate) {
            EXPECT_EQ(estimate->text, *c.text);
            EXPECT_EQ(estimate->short_, c.short_) << estimate->text.toStdString();
        }
    }
}

// The limit fields stay usable if backups are on in either the edited or the saved policy, and
// being busy or synchronising does not lock them. Saving needs a real difference and neither of
// those two states. When both policies are off, differing limits do not count as a change: {false,
// 9, 1} against {false, 3, 536870912} leaves saving disabled.
TEST(BackupPolicyRules, SaveAndLimitsFollowTheEditedCopyAgainstThePolicyInForce)
{
    const StoragePolicy on{true, 3, 536870912};
    const StoragePolicy off{false, 3, 536870912};
    const StoragePolicy more{true, 4, 536870912};
    struct Case
    {
        StoragePolicy edited;
        StoragePolicy inForce;
        bool busy;
        bool syncing;
        bool limits;
        bool save;
    };
    for (const Case &c : {
             Case{on, on, false, false, true, false},    // unchanged
             Case{more, on, false, false, true, true},   // a limit changed
             Case{more, on, true, false, true, false},   // busy
             Case{more, on, false, true, true, false},   // synchronising
             Case{off, on, false, false, true, true},    // switched off, not yet saved
             Case{off, off, false, false, false, false}, // off in force and in the editor
             Case{{false, 9, 1}, off, false, false, false, false},
             Case{on, off, false, false, true, true},
         }) {
        EXPECT_EQ(BackupPolicyRules::limitsEnabled(c.edited, c.inForce), c.limits);
        EXPECT_EQ(BackupPolicyRules::saveEnabled(c.edited, c.inForce, c.busy, c.syncing), c.save)
            << c.edited.enabled << c.edited.maxCopies << " busy " << c.busy << " syncing " << c.syncing;
    }
    EXPECT_TRUE(BackupPolicyRules::warnsWithoutBackups(off));
    EXPECT_FALSE(BackupPolicyRules::warnsWithoutBackups(on));
    // The policy travels as one compact JSON argument after the command name. The comparison is on
    // the exact string, so key order and spacing matter here.
    EXPECT_EQ(
        BackupPolicyRules::saveCommand({true, 7, 2147483648}),
        QStringList({u"storage-policy"_s, uR"({"enabled":true,"maxCopies":7,"maxBytes":2147483648})"_s}));
}

// The home folder is shortened to ~ only at a folder boundary: /home/adam is not inside /home/ada,
// although the text starts the same way. A trailing slash on either path must not produce a
// doubled or missing one, and paths outside home are printed whole.
TEST(BackupPolicyRules, LocationNoteNamesTheBackupsFolderOfTheRunsCatalog)
{
    const QString second =
        u"\nЧтобы открыть нужную копию, нажми «Файловый менеджер» рядом с ней. Ручные копии показаны на отдельной вкладке."_s;
    struct Case
    {
        QString catalog;
        QString home;
        QString folder;
    };
    for (const Case &c : {
             Case{u"/home/ada/.local/share/Kestrela/Catalogs/Default"_s, u"/home/ada"_s,
                  u"~/.local/share/Kestrela/Catalogs/Default/backups/"_s},
             Case{u"/home/ada/.local/share/KestrelaPythonTest/"_s, u"/home/ada/"_s,
                  u"~/.local/share/KestrelaPythonTest/backups/"_s},
             Case{u"/home/adam/catalog"_s, u"/home/ada"_s, u"/home/adam/catalog/backups/"_s},
             Case{u"/srv/Kestrela — тестовая база Python"_s, u"/root"_s,
                  u"/srv/Kestrela — тестовая база Python/backups/"_s},
         })
        EXPECT_EQ(BackupPolicyRules::locationNote(c.catalog, c.home),
                  u"Автоматические резервные копии базы: "_s + c.folder + second);
}

// The kind is matched case-sensitively: "original" is hidden from the default listing, while O2
// with kind "Original" stays visible.
TEST(StorageCleanup, ListedRowsHideOriginalsAndChosenEntriesSkipProtectedOnes)
{
    const StorageInfo report =
        reportOf({storageEntry(u"b3"_s, 300, true), storageEntry(u"b2"_s, 200),
                  storageEntry(u"o1"_s, 50, false, u"original"_s), storageEntry(u"b1"_s, 100),
                  storageEntry(u"O2"_s, 60, false, u"Original"_s)});
    EXPECT_EQ(idsOf(StorageCleanup::rows(report, false)), QStringList({u"b3"_s, u"b2"_s, u"b1"_s, u"O2"_s}));
    EXPECT_EQ(idsOf(StorageCleanup::rows(report, true)),
              QStringList({u"b3"_s, u"b2"_s, u"o1"_s, u"b1"_s, u"O2"_s}));
    EXPECT_TRUE(StorageCleanup::rows(std::nullopt, true).isEmpty());

    // Report order, every kind (listed or not), never a protected entry or an unknown id.
    const QSet<QString> ticked = {u"b1"_s, u"b3"_s, u"o1"_s, u"gone"_s};
    const QList<StorageEntry> chosen = StorageCleanup::chosen(report, ticked);
    // Four ids are ticked and two survive: b3 is protected and "gone" is not in the report. The
    // hidden o1 still counts, so the footer adds 50 and 100 to get 150.
    EXPECT_EQ(idsOf(chosen), QStringList({u"o1"_s, u"b1"_s}));
    EXPECT_EQ(StorageCleanup::footer(chosen), u"Выбрано: 2 · 150 байт"_s);
    EXPECT_EQ(StorageCleanup::headerCounts(StorageCleanup::rows(report, false)),
              u"Доступно: 3 · Защищено: 1"_s);
    EXPECT_EQ(StorageCleanup::headerCounts({}), u"Доступно: 0 · Защищено: 0"_s);
    EXPECT_EQ(StorageCleanup::footer({}), u"Выбрано: 0 · 0 байт"_s);
    EXPECT_EQ(
        StorageCleanup::confirmationMessage(chosen),
        u"Выбрано копий: 2, объём 150 байт.\n\nРабочая база, миниатюры и фотографии на дисках сохранятся. "
        u"Если "
        u"выбраны исходники до правок, после очистки Корзины они больше не смогут служить резервом прежних "
        u"файлов."_s);

    // Cleanup needs at least one chosen entry, and either of the two flags alone is enough to
    // block it.
    EXPECT_FALSE(StorageCleanup::cleanupEnabled({}, false, false));
    EXPECT_TRUE(StorageCleanup::cleanupEnabled(chosen, false, false));
    EXPECT_FALSE(StorageCleanup::cleanupEnabled(chosen, true, false));
    EXPECT_FALSE(StorageCleanup::cleanupEnabled(chosen, false, true));
}

// Ticks are kept as a set of ids apart from the report, so they must be adjusted when the user
// selects in bulk, hides originals or receives a new listing.
TEST(StorageCleanup, SelectionFollowsListingsAndHiddenOriginals)
{
    const StorageInfo report = reportOf({storageEntry(u"b3"_s, 300, true), storageEntry(u"b2"_s, 200),
                                         storageEntry(u"o1"_s, 50, false, u"original"_s)});
    // "Выделить доступные" adds the listed unprotected rows and keeps earlier ticks.
    EXPECT_EQ(sorted(StorageCleanup::withAvailable({u"elsewhere"_s}, StorageCleanup::rows(report, false))),
              QStringList({u"b2"_s, u"elsewhere"_s}));
    // Hiding originals unticks them only.
    EXPECT_EQ(sorted(StorageCleanup::withoutOriginals({u"o1"_s, u"b2"_s}, report)), QStringList({u"b2"_s}));
    // A new listing keeps ticks of its entries that are not protected.
    const StorageInfo next = reportOf(
        {storageEntry(u"b3"_s, 300), storageEntry(u"b2"_s, 200, true), storageEntry(u"b4"_s, 10)}, u"t2"_s);
    // Protection is judged by the new listing, not the old one: b3 has lost its protection and
    // stays ticked, b2 has gained it and is dropped, and o1 is no longer listed. The new b4 is not
    // ticked by itself.
    EXPECT_EQ(sorted(StorageCleanup::forListing({u"b3"_s, u"b2"_s, u"o1"_s}, next)), QStringList({u"b3"_s}));
    // The total saturates like StorageFormat::sum, so one absurd size cannot turn it negative.
    EXPECT_EQ(StorageCleanup::totalBytes(
                  {storageEntry(u"a"_s, std::numeric_limits<qint64>::max()), storageEntry(u"b"_s, 5)}),
              std::numeric_limits<qint64>::max());
}

TEST(ManualBackupRules, TabTitleRowsAndRemoval)
{
    StorageInfo report = reportOf({});
    // A report that has not arrived yet and one without manual copies give the same title.
    EXPECT_EQ(ManualBackupRules::tabTitle(std::nullopt), u"Ручные копии (0)"_s);
    EXPECT_EQ(ManualBackupRules::tabTitle(report), u"Ручные копии (0)"_s);
    const ManualBackup newest{u"m2"_s,
                              u"KestrelaLocal-2026-03-04-050607"_s,
                              u"/media/usb/KestrelaLocal"_s,
                              u"Копия на месте"_s,
                              2500000,
                              1772600767,
                              1772659800,
                              true,
                              true};
    // The counterpart of the record above: no verification time, a false flag and an unset last
    // field. Its row must then warn, offer nothing to reveal, and still be tickable so that the
    // stale record can be removed.
    const ManualBackup missing{u"m1"_s, u"old"_s, u"/media/gone/old"_s, u"Копия не найдена"_s, 999, 0.5,
                               0,       false,    std::nullopt};
    report.manualBackups = QList<ManualBackup>{newest, missing};
    EXPECT_EQ(ManualBackupRules::tabTitle(report), u"Ручные копии (2)"_s);

    const ManualBackupRules::Row top = ManualBackupRules::row(newest, utc);
    EXPECT_EQ(top.protectedLine, u"Последняя копия · запись защищена"_s);
    EXPECT_EQ(top.created, u"Создана: 04.03.2026 05:06"_s);
    // The state line joins the stored state text with the verification time, which is a separate
    // value from the creation time shown above.
    EXPECT_EQ(top.state, u"Копия на месте · Проверена: 04.03.2026 21:30"_s);
    EXPECT_EQ(top.size, u"2,5 МБ"_s);
    EXPECT_FALSE(top.stateWarns);
    // A protected record cannot be ticked, even though its copy can still be revealed.
    EXPECT_FALSE(top.tickable);
    EXPECT_TRUE(top.revealable);

    const ManualBackupRules::Row gone = ManualBackupRules::row(missing, utc);
    EXPECT_FALSE(gone.protectedLine);
    EXPECT_EQ(gone.created, u"Создана: 01.01.1970 00:00"_s);
    EXPECT_TRUE(gone.stateWarns);
    EXPECT_TRUE(gone.tickable);
    EXPECT_FALSE(gone.revealable);
    EXPECT_EQ(gone.size, u"999 байт"_s);

    EXPECT_FALSE(ManualBackupRules::forgetEnabled({}, false));
    EXPECT_TRUE(ManualBackupRules::forgetEnabled({u"m1"_s}, false));
    EXPECT_FALSE(ManualBackupRules::forgetEnabled({u"m1"_s}, true));
    // A background synchronisation holds only the panel back; a removal then waits in the queue.
    EXPECT_FALSE(ManualBackupRules::registerEnabled(false, true));
    EXPECT_TRUE(ManualBackupRules::registerEnabled(false, false));
    // The ids come out sorted, so the result does not depend on the order in which they were
    // given.
    EXPECT_EQ(ManualBackupRules::forgetIDs({u"m3"_s, u"m1"_s, u"m2"_s}),
              QStringList({u"m1"_s, u"m2"_s, u"m3"_s}));
}

// The fraction is clamped to 0 to 1 for the bar, and NaN counts as 0. The percentage is rounded
// down, so 0.999 shows 99% and 100% appears only at completion. Plain truncation is not enough: in
// binary floating point 0.29 * 100 comes out just under 29 and would print 28%, which is why
// 29/100 and 57/100 are among the cases.
TEST(BackupProgressContent, TitlePercentAndBarFromTheStoresValues)
{
    struct Case
    {
        double fraction;
        bool restoring;
        double bar;
        QString percent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case &c : {
             Case{29.0 / 100, false, 0.29, u"29%"_s},
             Case{57.0 / 100, false, 0.57, u"57%"_s},
             Case{0.999, false, 0.999, u"99%"_s},
             Case{1.0, true, 1.0, u"100%"_s},
             Case{1.7, true, 1.0, u"100%"_s},
             Case{-0.3, false, 0.0, u"0%"_s},
             Case{nan, false, 0.0, u"0%"_s},
             Case{0, false, 0.0, u"0%"_s},
         }) {
        const BackupProgressContent content =
            BackupProgressContent::make(c.fraction, u"Сохраняю…"_s, c.restoring);
        EXPECT_DOUBLE_EQ(content.fraction, c.bar) << c.fraction;
        EXPECT_EQ(content.percent, c.percent) << c.fraction;
        EXPECT_EQ(content.status, u"Сохраняю…"_s);
        // Only the restoring flag selects the title; the status text is passed through unchanged
        // in both modes.
        EXPECT_EQ(content.title, c.restoring ? u"Восстановление базы из резервной копии"_s
                                             : u"Создание резервной копии базы"_s);
    }
}
