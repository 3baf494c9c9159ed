/*
 * Tests the storage sheet at three depths: the window model alone, the whole sheet with its tabs
 * and confirmations, and the backup progress strip. The fixture gives the store scripted panels
 * and a fake backend; the tests put reports into the store by hand with setStorageInfo, then read
 * what the widgets show or which arguments a command was sent with. Where an answer is scripted,
 * that happens before the action that starts the command, and waitIdle has to pass before results
 * are read. Many expected values come from sampleReport, so a change to its entries, sizes or
 * policy reaches assertions in several tests.
 */
#include "StorageTestSupport.h"
#include "kit/AlertTitleWidth.h"
#include "model/RecordJson.h"
#include "storage/BackupPolicyRules.h"
#include "storage/BackupProgressView.h"
#include "storage/ContentHeightScrollArea.h"
#include "storage/ManualBackupsTab.h"
#include "storage/StorageEntriesTab.h"
#include "storage/StorageView.h"
#include "storage/StorageWindowModel.h"
#include "support/QtPrinters.h"
#include "support/StoreFixture.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The four entries cover the cases the tests tell apart: b3 is protected, b2 and b1 can be cleaned
// up, and o1 is an original. Their order matters, because the sent IDs and removeAt(3) are checked
// against it.
StorageInfo sampleReport(const QString &token = u"t1"_s, StoragePolicy policy = {true, 3, 536870912})
{
    StorageInfo info;
    info.policy = policy;
    info.entries = {storageEntry(u"b3"_s, 3000000, true), storageEntry(u"b2"_s, 2000000),
                    storageEntry(u"o1"_s, 500, false, u"original"_s), storageEntry(u"b1"_s, 1000000)};
    // Clean-up sends this token along with the chosen IDs, so a test passes a different one to
    // play a newer listing.
    info.token = token;
    info.databaseBytes = 12500000;
    info.thumbnailBytes = 4000;
    info.cacheBytes = 999;
    // The sum of the three copies, 3000000 + 2000000 + 1000000, without the 500 bytes of the
    // original.
    info.backupBytes = 6000000;
    info.estimatedSnapshotBytes = 400000000;
    // m1 has both of its last two flags set and m2 has neither, which gives the manual tab one
    // protected record whose folder can be opened and one that can be ticked but not opened.
    info.manualBackups = QList<ManualBackup>{{u"m1"_s, u"KestrelaLocal-1"_s, u"/media/usb/KestrelaLocal-1"_s,
                                              u"Копия на месте"_s, 10, 100, 200, true, true},
                                             {u"m2"_s, u"KestrelaLocal-0"_s, u"/media/gone/KestrelaLocal-0"_s,
                                              u"Копия не найдена"_s, 10, 50, 60, false, std::nullopt}};
    return info;
}

class StorageWindowFixture : public StoreFixture
{
protected:
    // The store gets the same panels object that the test keeps, so a test can set the next answer
    // and read the recorded texts while the store is in use.
    void adjustSetup(StoreSetup &setup) override { setup.panels = panels; }

    // The arguments after the name of the last run of `command`, with a selection file read in place of its
    // "@" path.
    QStringList lastRun(const QString &command) const
    {
        // Searches from the newest run back, so an earlier run of the same command does not hide
        // the latest one.
        for (qsizetype i = backend.runs().size() - 1; i >= 0; --i) {
            const FakeBackend::Run run = backend.runs()[i];
            if (run.command != command)
                continue;
            QStringList arguments;
            // The first argument is the command name and is dropped. A file behind "@" is read
            // now, not when the command ran, so it must still exist; one that cannot be opened
            // gives an empty string instead of an error.
            for (const QString &argument : run.arguments.mid(1))
                arguments.append(argument.startsWith(u'@') ? QString::fromUtf8(fileContent(argument.mid(1)))
                                                           : argument);
            return arguments;
        }
        // A marker rather than an empty list, so that a command that did not run cannot pass for
        // one that ran without arguments.
        return {u"<not run>"_s};
    }
    // The storage view in a sheet of its designed size, shown; its report is asked for and not answered.
    StorageView *openSheet(QDialog &sheet)
    {
        // Adding the view to the layout makes it a child of the sheet, which deletes it; the
        // returned pointer is good only while the caller's sheet lives.
        auto *view = new StorageView(store(), sheet, [](const QString &) {});
        (new QVBoxLayout(&sheet))->addWidget(view);
        sheet.resize(1030, 790);
        // Showing the sheet starts this command, so its answer has to be in place first. It
        // succeeds without output, which leaves the report to the test.
        backend.script(u"storage-info"_s, {u"exit 0"_s});
        sheet.show();
        return view;
    }
    // Waiting begins as soon as the action returns, so the action has to start its command itself
    // and not from a later event. Callers assert the result before they read anything the command
    // changed.
    bool runAndWait(const std::function<void()> &action)
    {
        action();
        return waitIdle();
    }

    std::shared_ptr<ScriptedStoragePanels> panels = std::make_shared<ScriptedStoragePanels>();
};

} // namespace

TEST_F(StorageWindowFixture, OpeningAsksForAFreshReportAndTakesThePolicyInForce)
{
    // With no report in the store the editor holds the initial policy, and a run that brings no
    // report leaves it there.
    StorageWindowModel first(store());
    EXPECT_EQ(first.policy(), BackupPolicyRules::initialPolicy());
    ASSERT_TRUE(runAndWait([&] { first.shown(); }));
    EXPECT_EQ(backend.commandNames(), QStringList({u"storage-info"_s}));
    EXPECT_EQ(first.policy(), BackupPolicyRules::initialPolicy());

    // The second model finds a report in the store and takes its policy, yet still asks for a
    // fresh one: the command list grows to two.
    store().setStorageInfo(sampleReport(u"t1"_s, {false, 9, 134217728}));
    StorageWindowModel second(store());
    ASSERT_TRUE(runAndWait([&] { second.shown(); }));
    EXPECT_EQ(second.policy(), (StoragePolicy{false, 9, 134217728}));
    EXPECT_EQ(backend.commandNames(), QStringList({u"storage-info"_s, u"storage-info"_s}));
}

TEST_F(StorageWindowFixture, EditsStayUntilAReportBringsAnotherPolicyAndSaveSendsTheEditedOne)
{
    // There is no view in this test, so reportChanged is called by hand after each new report.
    store().setStorageInfo(sampleReport());
    StorageWindowModel model(store());
    model.shown();
    ASSERT_TRUE(waitIdle());
    // Saving depends on comparing the edited policy with the reported one, not on whether a setter
    // was called, so it is off until the two differ.
    EXPECT_FALSE(model.saveEnabled());
    // 80 is above the range and is brought down to 50; had it been refused, the 3 from the report
    // would have stayed.
    model.setMaxCopies(80);
    EXPECT_EQ(model.policy().maxCopies, 50);
    model.setMaxCopies(3);
    EXPECT_FALSE(model.saveEnabled()) << "changed and changed back";
    model.setEnabled(false);
    // The report still has automatic backups on, so the limits stay editable although the editor
    // has just switched them off. They rest further down, once the report says off as well.
    EXPECT_TRUE(model.limitsEnabled());
    EXPECT_TRUE(model.saveEnabled());

    // A new listing with the same policy keeps the edit.
    store().setStorageInfo(sampleReport(u"t2"_s));
    model.reportChanged();
    EXPECT_FALSE(model.policy().enabled);

    ASSERT_TRUE(runAndWait([&] { model.savePolicy(); }));
    // The edited switch travels together with the untouched limits. The comparison is on the text,
    // so it also fixes the order of the keys and the absence of spaces.
    EXPECT_EQ(lastRun(u"storage-policy"_s),
              QStringList({uR"({"enabled":false,"maxCopies":3,"maxBytes":536870912})"_s}));

    // The saved policy arrives: the editor equals it, and with automatic backups off the row rests.
    store().setStorageInfo(sampleReport(u"t3"_s, {false, 3, 536870912}));
    model.reportChanged();
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_FALSE(model.limitsEnabled());

    // Another policy replaces unsaved edits.
    model.setMaxBytes(10737418240);
    store().setStorageInfo(sampleReport(u"t4"_s, {true, 5, 268435456}));
    model.reportChanged();
    EXPECT_EQ(model.policy(), (StoragePolicy{true, 5, 268435456}));
}

TEST_F(StorageWindowFixture, CleanUpSendsTheChosenEntriesWithTheListingTokenAndForgetsTheTicks)
{
    store().setStorageInfo(sampleReport());
    StorageWindowModel model(store());
    model.shown();
    ASSERT_TRUE(waitIdle());
    model.setShowOriginals(true);
    model.setTicked(u"o1"_s, true);
    model.setTicked(u"b3"_s, true); // protected: never chosen
    // b2 and b1 join the ticked o1, which makes three; b3 stays out.
    model.selectAvailable();
    EXPECT_EQ(model.chosen().size(), 3);
    // Hiding the originals drops their ticks, so nothing out of sight is sent to the Trash, and
    // showing them again does not bring the ticks back.
    model.setShowOriginals(false);
    EXPECT_FALSE(model.selected().contains(u"o1"_s));
    model.setShowOriginals(true);
    EXPECT_FALSE(model.selected().contains(u"o1"_s));

    // A listing with another token keeps only ticks of its own unprotected entries.
    StorageInfo next = sampleReport(u"t2"_s);
    // Index 3 is b1. Of the ticked b2 and b1 only b2 is left in the new listing, hence one chosen
    // entry.
    next.entries.removeAt(3);
    store().setStorageInfo(next);
    model.reportChanged();
    EXPECT_EQ(model.chosen().size(), 1);

    backend.script(u"storage-trash"_s, {u"exit 0"_s});
    ASSERT_TRUE(runAndWait([&] { model.cleanUp(); }));
    EXPECT_TRUE(model.selected().isEmpty());
    // The token is that of the current listing, t2, although the tick on b2 was made under t1.
    EXPECT_EQ(lastRun(u"storage-trash"_s), QStringList({u"t2"_s, uR"(["b2"])"_s}));
}

TEST_F(StorageWindowFixture, ManualBackupsAreRegisteredFromAChosenFolderAndForgottenByTheirIDs)
{
    store().setStorageInfo(sampleReport());
    StorageWindowModel model(store());
    // No folder is set on the panels yet, so the chooser returns nothing, as it does when the user
    // cancels.
    model.registerBackup();
    ASSERT_EQ(panels->asked.size(), 1);
    EXPECT_EQ(panels->asked[0].title, u"Выбери папку резервной копии базы"_s);
    EXPECT_EQ(panels->asked[0].prompt, u"Открыть"_s);
    EXPECT_EQ(panels->asked[0].message, QString());
    EXPECT_TRUE(backend.runs().isEmpty()) << "a cancelled panel sends nothing";

    panels->folder = u"/media/usb/KestrelaLocal-2026-03-04-050607"_s;
    ASSERT_TRUE(runAndWait([&] { model.registerBackup(); }));
    EXPECT_EQ(lastRun(u"register-backup"_s), QStringList({*panels->folder}));

    EXPECT_FALSE(model.forgetEnabled());
    // Only m2 is in the report. Manual ticks are not checked against it, so all three IDs are
    // sent, and they go out sorted rather than in the order of ticking.
    model.setManualTicked(u"m2"_s, true);
    model.setManualTicked(u"gone"_s, true);
    model.setManualTicked(u"m0"_s, true);
    ASSERT_TRUE(runAndWait([&] { model.forgetManual(); }));
    EXPECT_EQ(lastRun(u"forget-manual-backups"_s), QStringList({uR"(["gone","m0","m2"])"_s}));
    EXPECT_TRUE(model.selectedManual().isEmpty());
}

TEST_F(StorageWindowFixture, TheSheetShowsTheReportAndItsControlsActThroughTheStore)
{
    QDialog sheet;
    StorageView *view = openSheet(sheet);
    ASSERT_TRUE(waitIdle());
    // The command ended without bringing a report, so the sheet goes on saying that it is
    // counting.
    EXPECT_TRUE(showsText(*view, u"Подсчитываю размер базы и копий…"_s));

    // Changing the store is enough here: the sheet follows it without the reportChanged calls that
    // the model tests make.
    store().setStorageInfo(sampleReport());
    store().setStatus(u"Размер базы и резервных копий обновлён"_s);
    EXPECT_FALSE(showsText(*view, u"Подсчитываю размер базы и копий…"_s));
    // Sizes use decimal units and a decimal comma: 12500000 bytes reads as 12,5 МБ, while 999 is
    // too small for a larger unit and stays in bytes.
    EXPECT_TRUE(showsText(*view, u"12,5 МБ"_s));
    EXPECT_TRUE(showsText(*view, u"Служебные данные поиска дублей: 999 байт."_s));
    // b2 and b1 are available and b3 is protected; the original o1 is counted in neither number.
    EXPECT_TRUE(showsText(*view, u"Доступно: 2 · Защищено: 1"_s));
    const auto *tabs = view->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(1), u"Ручные копии (2)"_s);

    // The stepper changes the estimate before anything is saved.
    auto *copies = view->findChild<QSpinBox *>();
    ASSERT_TRUE(copies);
    // The noun is inflected with the number, so the suffix has to change together with the value.
    EXPECT_EQ(copies->text(), u"3 копии"_s);
    copies->setValue(1);
    EXPECT_EQ(copies->text(), u"1 копия"_s);
    EXPECT_TRUE(buttonNamed(*view, u"Сохранить ограничения"_s)->isEnabled());
    // The report estimates 400000000 bytes a copy and the limit is 536870912, so 536870912 /
    // 400000000 leaves room for one whole copy, and one copy is also what the stepper now asks
    // for.
    EXPECT_TRUE(showsText(*view, u"При размере одной копии около 400 МБ в выбранные ограничения помещается "
                                 u"примерно 1 из 1. Для 1 копии нужно около 400 МБ. Это оценка по последнему "
                                 u"резерву; общие блоки файловой системы в лимите не вычитаются."_s));

    QAbstractButton *cleanup = buttonNamed(*view, u"Переместить выбранные копии в Корзину…"_s);
    ASSERT_TRUE(cleanup);
    EXPECT_FALSE(cleanup->isEnabled());
    // Takes b2 and b1, 2000000 + 1000000 bytes, which gives the 3 МБ shown here and in the
    // confirmation.
    buttonNamed(*view, u"Выделить доступные"_s)->click();
    EXPECT_TRUE(showsText(*view, u"Выбрано: 2 · 3 МБ"_s));
    ASSERT_TRUE(cleanup->isEnabled());
    // The click returns while the confirmation is open, so the test can go on to read it and press
    // its buttons.
    cleanup->click();
    ASSERT_TRUE(view->openAlert());
    EXPECT_EQ(view->openAlert()->informativeText().section(u'\n', 0, 0), u"Выбрано копий: 2, объём 3 МБ."_s);
    backend.script(u"storage-trash"_s, {u"exit 0"_s});
    buttonNamed(*view->openAlert(), u"В Корзину"_s)->click();
    ASSERT_TRUE(waitIdle());
    // The IDs follow the order of the listing, b2 before b1.
    EXPECT_EQ(lastRun(u"storage-trash"_s), QStringList({u"t1"_s, uR"(["b2","b1"])"_s}));
    EXPECT_TRUE(showsText(*view, u"Выбрано: 0 · 0 байт"_s));

    // While a command runs the commands wait and the busy row shows the status.
    backend.script(u"storage-optimize"_s, {u"sleep 30"_s});
    buttonNamed(*view, u"Уменьшить размер базы"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return store().busy(); }));
    EXPECT_FALSE(buttonNamed(*view, u"Обновить"_s)->isEnabled());
    EXPECT_FALSE(buttonNamed(*view, u"Уменьшить размер базы"_s)->isEnabled());
    EXPECT_FALSE(buttonNamed(*view, u"Добавить существующую копию…"_s)->isEnabled());
    EXPECT_TRUE(buttonNamed(*view, u"Готово"_s)->isEnabled());
    EXPECT_TRUE(showsText(*view, u"Обработка…"_s));
    store().terminateProcess();
    ASSERT_TRUE(waitIdle());

    // An error of the store is shown over the sheet and cleared by "Понятно".
    store().setError(u"Не удалось переместить в Корзину: x"_s);
    ASSERT_TRUE(view->errorAlert());
    EXPECT_EQ(view->errorAlert()->informativeText(), u"Не удалось переместить в Корзину: x"_s);
    // Dismissing the alert has to clear the error in the store too, not just close the message.
    buttonNamed(*view->errorAlert(), u"Понятно"_s)->click();
    EXPECT_FALSE(store().error());

    buttonNamed(*view, u"Готово"_s)->click();
    EXPECT_FALSE(sheet.isVisible());
}

// The sheet opens at its designed width, as the window's sheet host makes it, and on both tabs
// every control shows whole within it.
TEST_F(StorageWindowFixture, TheSheetKeepsItsDesignedWidthWithNothingCut)
{
    QDialog sheet;
    StorageView *view = openSheet(sheet);
    ASSERT_TRUE(waitIdle());
    store().setStorageInfo(sampleReport());
    auto *tabs = view->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        // Widgets of a tab are visible only while it is current, so the loop below measures one
        // tab at a time.
        tabs->setCurrentIndex(tab);
        // Runs the pending layout work; without it the geometry read below could still be that of
        // the previous tab.
        QApplication::processEvents();
        // A larger minimum would force the sheet wider than its design, so the hint is checked as
        // well as the width it was given.
        EXPECT_LE(sheet.minimumSizeHint().width(), 1030);
        EXPECT_EQ(sheet.width(), 1030);
        for (QWidget *control : view->findChildren<QWidget *>()) {
            if (!control->isVisible() ||
                (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLabel *>(control)))
                continue;
            const auto *label = qobject_cast<QLabel *>(control);
            // A wrapping label can trade width for height, so being narrow does not mean that its
            // text is cut.
            if (label && label->wordWrap())
                continue;
            SCOPED_TRACE(control->property("text").toString().toStdString());
            EXPECT_GE(control->width(), control->minimumSizeHint().width());
            // Maps the right edge into the sheet: a control at x 900 that is 100 wide ends at 1000
            // and fits in 1030. This catches one that has its full width but is pushed past the
            // edge.
            EXPECT_LE(control->mapTo(&sheet, QPoint(control->width(), 0)).x(), sheet.width());
        }
    }
}

// At the designed 790 points, and on a shorter screen, the list of copies keeps its first rows in sight
// (it had room for one): the sizes and the policy above it scroll instead.
TEST_F(StorageWindowFixture, TheListsKeepTheirRowsInSightAndThePolicyAboveScrollsWhereTheSheetIsShort)
{
    StorageInfo report = sampleReport();
    // Adds o2 to o9, numbered from 2 because o1 is taken, which makes twelve entries once the
    // originals are shown.
    for (int i = 0; i < 8; ++i)
        report.entries.append(storageEntry(u"o%1"_s.arg(i + 2), 100 + i, false, u"original"_s));
    QDialog sheet;
    StorageView *view = openSheet(sheet);
    ASSERT_TRUE(waitIdle());
    store().setStorageInfo(report);
    auto *entries = view->findChild<StorageEntriesTab *>();
    auto *manual = view->findChild<ManualBackupsTab *>();
    ASSERT_TRUE(entries && manual);
    buttonNamed(*view, u"Показать исходники до правок"_s)->click();
    const auto rowsInSight = [](QScrollArea *list, int count) {
        QList<QWidget *> rows;
        for (QWidget *row : list->widget()->findChildren<QWidget *>(u"storageRow"_s))
            if (row->isVisibleTo(list))
                rows.append(row);
        // findChildren follows the object tree, not the screen, so the rows are sorted by position
        // before the last required one is picked.
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        // The size test comes first and guards the index. The bottom edge is in the coordinates of
        // the row's parent, so the comparison is meant for a list scrolled to its top.
        return rows.size() >= count && rows[count - 1]->geometry().bottom() < list->viewport()->height();
    };
    auto *tabs = view->findChild<QTabWidget *>();
    for (const int height : {790, 700}) {
        SCOPED_TRACE(height);
        sheet.resize(1030, height);
        tabs->setCurrentIndex(0);
        // The rows just made are shown, then laid out, in the turns that follow.
        QTest::qWait(50);
        EXPECT_TRUE(rowsInSight(entries->list(), StorageEntriesTab::shownRows));
        tabs->setCurrentIndex(1);
        QTest::qWait(50);
        EXPECT_TRUE(rowsInSight(manual->findChild<QScrollArea *>(), 2));
        // A larger minimum would keep the sheet from taking this height at all, and the rows would
        // then be measured in a taller sheet.
        EXPECT_LE(sheet.minimumSizeHint().height(), height);
    }
    // What gave way can still be reached.
    auto *policy = view->findChild<ContentHeightScrollArea *>();
    ASSERT_TRUE(policy);
    // Read after the last pass, at height 700: a maximum above zero means that the content is
    // taller than its viewport and can be scrolled.
    EXPECT_GT(policy->verticalScrollBar()->maximum(), 0);
}

// The main window hands the restore over once the sheet is made; opened a second time in a run the
// sheet has its rows already, and each of them still offers its copy.
TEST_F(StorageWindowFixture, EveryListedCopyOffersARestoreAlsoWhenTheReportCameBeforeTheSheet)
{
    store().setStorageInfo(sampleReport());
    QDialog sheet;
    QStringList offered;
    StorageView *view = openSheet(sheet);
    // The rows were built from the report before this callback was set, so their buttons have to
    // reach a callback that arrives later.
    view->setRestore([&](const QString &path) { offered.append(path); });
    ASSERT_TRUE(waitIdle());
    // isVisible leaves out buttons on the tab that is not current. The protected b3 is offered
    // too: protection bars clean-up, not a restore.
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->text() == u"Восстановить…"_s && button->isVisible())
            button->click();
    EXPECT_EQ(offered, (QStringList{u"/c/backups/b3"_s, u"/c/backups/b2"_s, u"/c/backups/b1"_s}));
}

TEST_F(StorageWindowFixture, ManualListShowsEachRecordAndRemovalAsksFirst)
{
    store().setStorageInfo(sampleReport());
    QDialog sheet;
    QStringList revealed;
    // Built here instead of through openSheet, whose callback ignores the path; this one records
    // each path it is given.
    auto *view = new StorageView(store(), sheet, [&](const QString &path) { revealed.append(path); });
    (new QVBoxLayout(&sheet))->addWidget(view);
    backend.script(u"storage-info"_s, {u"exit 0"_s});
    sheet.show();
    ASSERT_TRUE(waitIdle());

    view->findChild<QTabWidget *>()->setCurrentIndex(1);
    EXPECT_TRUE(showsText(*view, u"Последняя копия · запись защищена"_s));
    // Picked by accessible name, because the sheet has other check boxes than those of the
    // records.
    QList<QCheckBox *> ticks;
    for (QCheckBox *box : view->findChildren<QCheckBox *>())
        if (box->accessibleName() == u"Выбрать запись"_s)
            ticks.append(box);
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_FALSE(ticks[0]->isEnabled()) << "the protected record";
    EXPECT_TRUE(ticks[1]->isEnabled());
    QAbstractButton *forget = buttonNamed(*view, u"Убрать из списка…"_s);
    EXPECT_FALSE(forget->isEnabled());
    ticks[1]->click();
    ASSERT_TRUE(forget->isEnabled());

    // The description holds the path. Manual copies lie under /media/ and the listed ones under
    // /c/backups/, so the prefix keeps only the buttons of this tab.
    QList<QAbstractButton *> finders;
    for (QAbstractButton *button : view->findChildren<QAbstractButton *>())
        if (button->text() == u"Файловый менеджер"_s &&
            button->accessibleDescription().startsWith(u"/media/"_s))
            finders.append(button);
    ASSERT_EQ(finders.size(), 2);
    EXPECT_FALSE(finders[1]->isEnabled()) << "the copy is not available";
    finders[0]->click();
    EXPECT_EQ(revealed, QStringList({u"/media/usb/KestrelaLocal-1"_s}));

    forget->click();
    ASSERT_TRUE(view->openAlert());
    EXPECT_EQ(view->openAlert()->text(), u"Убрать выбранные записи из списка?"_s);
    // Cancelling keeps the tick, so the same removal can be asked for again without choosing the
    // record anew.
    buttonNamed(*view->openAlert(), u"Отмена"_s)->click();
    EXPECT_TRUE(view->model().selectedManual().contains(u"m2"_s));
    forget->click();
    // The command starts with the confirming click, so its answer is scripted just before that.
    backend.script(u"forget-manual-backups"_s, {u"exit 0"_s});
    buttonNamed(*view->openAlert(), u"Убрать из списка"_s)->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastRun(u"forget-manual-backups"_s), QStringList({uR"(["m2"])"_s}));
    EXPECT_FALSE(ticks[1]->isChecked());
}

TEST_F(StorageWindowFixture, EachTabsConfirmationKeepsItsWholeTitleInTheTitleBar)
{
    store().setStorageInfo(sampleReport());
    QDialog sheet;
    auto *view = new StorageView(store(), sheet, [](const QString &) {});
    (new QVBoxLayout(&sheet))->addWidget(view);
    backend.script(u"storage-info"_s, {u"exit 0"_s});
    sheet.show();
    ASSERT_TRUE(waitIdle());
    // Both actions need a selection before their buttons are enabled, so both tabs are prepared
    // before the loop.
    buttonNamed(*view, u"Выделить доступные"_s)->click();
    for (QCheckBox *box : view->findChildren<QCheckBox *>())
        if (box->accessibleName() == u"Выбрать запись"_s && box->isEnabled())
            box->click();

    // The title is measured in bold, which usually takes more room than the regular face.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    for (const QString &action : {u"Переместить выбранные копии в Корзину…"_s, u"Убрать из списка…"_s}) {
        buttonNamed(*view, action)->click();
        QMessageBox *alert = view->openAlert();
        ASSERT_TRUE(alert) << action.toStdString();
        // The width is read only once the alert is on screen, when its final size is set.
        ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
        EXPECT_GE(alert->width(), QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle()) +
                                      AlertTitleWidth::frameAllowance)
            << action.toStdString();
        // Closes this alert before the next action opens its own.
        buttonNamed(*alert, u"Отмена"_s)->click();
    }
    EXPECT_EQ(backend.commandNames(), QStringList({u"storage-info"_s})) << "cancelled, nothing is sent";
}

TEST_F(StorageWindowFixture, BackupStripFollowsTheStoreAndCutsItsStatusToTwoLines)
{
    QWidget host;
    auto *strip = new BackupProgressView(store(), &host);
    (new QVBoxLayout(&host))->addWidget(strip);
    // The narrow host is what makes the long status below need more than two lines.
    host.resize(420, 200);
    host.show();
    // isHidden reads the strip's own flag, so the check does not depend on the state of the host.
    EXPECT_TRUE(strip->isHidden());

    store().setRestoringCopy(true);
    // 29.0 / 100 * 100 comes out slightly below 29 in binary floating point, so a percentage that
    // is truncated instead of rounded would read 28%.
    store().setProgressFraction(29.0 / 100);
    const QString status = u"Проверяю резервную копию перед восстановлением: страница за страницей, "_s
                           u"с проверкой целостности каждой и сравнением схемы с той, что знает программа."_s;
    store().setStatus(status);
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->titleText(), u"Восстановление базы из резервной копии"_s);
    EXPECT_EQ(strip->percentText(), u"29%"_s);
    EXPECT_TRUE(strip->statusText().endsWith(u'…')) << strip->statusText().toStdString();
    EXPECT_LT(strip->statusText().size(), status.size());

    // Without a known fraction the strip shows 0% and does not keep the last 29%. A status that
    // fits is shown whole, with no ellipsis.
    store().setProgressFraction(std::nullopt);
    store().setStatus(u"Готово"_s);
    EXPECT_EQ(strip->percentText(), u"0%"_s);
    EXPECT_EQ(strip->statusText(), u"Готово"_s);
    store().setRestoringCopy(false);
    EXPECT_TRUE(strip->isHidden());
}
