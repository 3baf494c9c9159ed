/*
 * Checks how the missing and changed photos of a catalog become rows, and how the sheet showing
 * those rows selects, acknowledges and purges them. One fixed catalog feeds both halves: the model
 * test passes it straight to the row functions, while the sheet tests put it in the store and then
 * drive the widgets. What the sheet did is read back from the commands it sent. Commands for many
 * photos carry their ids as a JSON array in a file, named by the second argument after a
 * one-character prefix.
 */
#include "files/CatalogPurgeSheet.h"
#include "files/MissingFilesModel.h"
#include "files/MissingFilesSheet.h"
#include "support/MainWindowFixture.h"
#include "support/WidgetTestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Without a reason the field stays as the fixture made it, which lets m2 show the model's fallback
// text "Файл не найден.".
Photo missingPhoto(const char *id, const char *rel, std::optional<const char *> reason = std::nullopt)
{
    Photo p = photo(id, rel);
    if (reason)
        p.reason = text(*reason);
    return p;
}

// The stored reason is there to be ignored: the row of a changed photo must show the model's fixed
// sentence instead, so this text must not turn up in any expectation.
Photo changedPhoto(const char *id, const char *rel)
{
    Photo p = photo(id, rel);
    p.needsReview = true;
    p.reason = text("причина, которую не показывают");
    return p;
}

// Two missing photos (one with a reason), one changed photo, one photo marked false, and one
// acknowledged photo.
Catalog linksCatalog()
{
    Catalog catalog = Catalog::empty();
    catalog.photos = {photo("p1", "a.jpg"), changedPhoto("p2", "b.jpg"), photo("p3", "c.jpg")};
    // An explicit false must keep p3 out of the rows just as p1, whose flag is left alone, stays
    // out.
    catalog.photos[2].needsReview = false;
    catalog.missingPhotos =
        QList<Photo>{missingPhoto("m1", "x/m1.jpg", "Папка переименована."), missingPhoto("m2", "m2.jpg")};
    catalog.acknowledgedMissingPhotos = QList<Photo>{missingPhoto("k1", "k1.jpg")};
    return catalog;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// membership.
QStringList rowIDs(const QList<MissingFilesModel::Row> &rows)
{
    QStringList ids;
    for (const MissingFilesModel::Row &row : rows)
        ids.append(row.photo.id);
    return ids;
}

} // namespace

TEST(MissingFilesModel, ListsMissingThenChangedThenShownAcknowledgedPhotos)
{
    const Catalog catalog = linksCatalog();
    EXPECT_EQ(rowIDs(MissingFilesModel::rows(catalog, false)), texts({"m1", "m2", "p2"}));
    const QList<MissingFilesModel::Row> rows = MissingFilesModel::rows(catalog, true);
    EXPECT_EQ(rowIDs(rows), texts({"m1", "m2", "p2", "k1"}));
    EXPECT_EQ(rows[0].reason, text("Папка переименована."));
    EXPECT_EQ(rows[1].reason, text("Файл не найден."));
    EXPECT_EQ(
        rows[2].reason,
        text("Содержимое изображения изменилось. Прежняя разметка сохранена; запись имён остановлена."));
    EXPECT_TRUE(rows[2].changed);
    EXPECT_TRUE(rows[3].acknowledged);
    EXPECT_FALSE(rows[0].acknowledged);

    // The changed photo p2 has a row but is not selectable, so a bulk action can't reach it; k1
    // becomes selectable only together with its row.
    EXPECT_EQ(MissingFilesModel::selectable(catalog, false), texts({"m1", "m2"}));
    EXPECT_EQ(MissingFilesModel::selectable(catalog, true), texts({"m1", "m2", "k1"}));
    // Pruning is an intersection: of m2, k1 and p2 only m2 is in the selectable list, and m1,
    // selectable but not selected, is not added.
    EXPECT_EQ(MissingFilesModel::pruned({text("m2"), text("k1"), text("p2")}, texts({"m1", "m2"})),
              QSet<QString>{text("m2")});

    EXPECT_FALSE(MissingFilesModel::nothingToCheck(catalog));
    const Catalog bare = Catalog::empty();
    EXPECT_TRUE(MissingFilesModel::nothingToCheck(bare));
    EXPECT_TRUE(MissingFilesModel::rows(bare, true).isEmpty());
}

// Searches the whole widget tree below root, hidden labels included, and wants the exact text.
QList<QLabel *> labelsReading(const QWidget &root, const QString &text)
{
    QList<QLabel *> found;
    for (QLabel *label : root.findChildren<QLabel *>())
        if (label->text() == text)
            found.append(label);
    return found;
}

class MissingFilesSheetTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The catalog goes in before the sheet is built, so the sheet's first rows already come
        // from it.
        store().setData(linksCatalog());
        sheet = new MissingFilesSheet(store(), dialog);
    }

    QDialog dialog;
    MissingFilesSheet *sheet = nullptr;
};

TEST_F(MissingFilesSheetTest, RowsOfferWhatEachPhotoAllows)
{
    EXPECT_EQ(sheet->rowIDs(), texts({"m1", "m2", "p2"}));
    EXPECT_FALSE(sheet->row(text("p2")).check->isEnabled());
    // The pointer itself is null: a changed photo gets no acknowledge button at all, whereas its
    // checkbox exists but is disabled.
    EXPECT_FALSE(sheet->row(text("p2")).acknowledge);
    EXPECT_EQ(sheet->row(text("m1")).acknowledge->text(), text("Удалён. Не напоминать"));
    // The photo's relative path is x/m1.jpg; only the file name is read out.
    EXPECT_EQ(sheet->row(text("m1")).check->accessibleName(), text("Выбрать m1.jpg"));
    EXPECT_FALSE(sheet->emptyText());
    EXPECT_EQ(sheet->showAcknowledgedBox()->text(), text("Показать подтверждённые удаления: 1"));
    // isVisibleTo asks whether the button would show if the sheet did, so it works while the
    // dialog is still closed.
    EXPECT_FALSE(sheet->purgeAcknowledgedButton()->isVisibleTo(sheet));

    sheet->showAcknowledgedBox()->setChecked(true);
    EXPECT_EQ(sheet->rowIDs(), texts({"m1", "m2", "p2", "k1"}));
    EXPECT_EQ(sheet->row(text("k1")).acknowledge->text(), text("Вернуть напоминание"));
    EXPECT_TRUE(sheet->purgeAcknowledgedButton()->isVisibleTo(sheet));
    // The line above "Вернуть напоминание" gets the whole height of its text.
    dialog.show();
    // Lets the pending layout and show events run; label heights mean nothing before that.
    QApplication::processEvents();
    const QList<QLabel *> confirmed = labelsReading(*sheet, text("Удаление подтверждено"));
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_GE(confirmed.first()->height(), confirmed.first()->fontMetrics().height());
    dialog.hide();

    // Busy blocks whatever would send a command, while selecting only changes the sheet's own
    // state and stays possible.
    store().setBusy(true);
    EXPECT_FALSE(sheet->row(text("m1")).locate->isEnabled());
    EXPECT_FALSE(sheet->row(text("k1")).acknowledge->isEnabled());
    EXPECT_FALSE(sheet->checkNowButton()->isEnabled());
    EXPECT_TRUE(sheet->selectAllButton()->isEnabled());
    store().setBusy(false);
    // Busy is off again here, so syncing alone must be enough to block the check.
    store().setSyncing(true);
    EXPECT_FALSE(sheet->checkNowButton()->isEnabled());
    store().setSyncing(false);

    // Only acknowledged photos left: the empty-state text stands above their rows, and there is
    // nothing to select until they are shown.
    Catalog catalog = Catalog::empty();
    catalog.acknowledgedMissingPhotos = QList<Photo>{missingPhoto("k1", "k1.jpg")};
    store().setData(catalog);
    ASSERT_TRUE(sheet->emptyText());
    // The switch for acknowledged photos is still on from above and survives new data, so k1 has a
    // row at once.
    EXPECT_EQ(sheet->rowIDs(), texts({"k1"}));
    EXPECT_TRUE(sheet->selectAllButton()->isEnabled());
    sheet->setShowAcknowledged(false);
    EXPECT_FALSE(sheet->selectAllButton()->isEnabled());
    store().setData(Catalog::empty());
    EXPECT_FALSE(sheet->selectAllButton()->isEnabled());
}

TEST_F(MissingFilesSheetTest, SelectionFollowsWhatIsSelectableAndTheBulkMarkSendsItThenClearsIt)
{
    sheet->selectAll();
    EXPECT_EQ(sheet->selected(), (QSet<QString>{text("m1"), text("m2")}));
    sheet->setShowAcknowledged(true);
    // Now m1, m2 and k1 are taken, three ids; p2 is skipped although its row is visible.
    sheet->selectAll();
    EXPECT_EQ(sheet->selected().size(), 3);
    EXPECT_EQ(sheet->selectionCount()->text(), text("Отмечено: 3"));
    // Hiding the acknowledged rows also drops k1 from the selection, so a bulk command can't act
    // on a row the user no longer sees.
    sheet->setShowAcknowledged(false);
    EXPECT_EQ(sheet->selected(), (QSet<QString>{text("m1"), text("m2")}));
    EXPECT_EQ(sheet->selectionCount()->text(), text("Отмечено: 2"));

    // A new catalog drops the ids it no longer lists as selectable.
    Catalog catalog = linksCatalog();
    // Removes m1, leaving m2 as the only selected id that is still selectable.
    catalog.missingPhotos->removeFirst();
    store().setData(catalog);
    EXPECT_EQ(sheet->selected(), QSet<QString>{text("m2")});
    EXPECT_TRUE(sheet->row(text("m2")).check->isChecked());

    // There is no wait after the click: the selection is already empty and both bulk buttons are
    // disabled when it returns.
    QTest::mouseClick(sheet->acknowledgeSelectedButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_FALSE(sheet->acknowledgeSelectedButton()->isEnabled());
    EXPECT_FALSE(sheet->purgeSelectedButton()->isEnabled());
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first(), text("acknowledge-missing-many"));
    // value(1) yields an empty string if the argument is absent, so the open below fails cleanly
    // instead of indexing past the end; mid(1) strips the prefix character.
    QFile selection(sent[0].value(1).mid(1));
    ASSERT_TRUE(selection.open(QIODevice::ReadOnly));
    EXPECT_EQ(selection.readAll(), R"(["m2"])");
}

TEST_F(MissingFilesSheetTest, RowCommandsAndPurges)
{
    // Each command is left to finish before the next click, because a busy store disables these
    // buttons; this also fixes the order checked below.
    QTest::mouseClick(sheet->row(text("m1")).acknowledge, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    sheet->setShowAcknowledged(true);
    // The same button sends the opposite command here, since k1 is already acknowledged. The
    // store's catalog still lists k1 as acknowledged afterwards, which the purge below relies on.
    QTest::mouseClick(sheet->row(text("k1")).acknowledge, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    QTest::mouseClick(sheet->checkNowButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    // "Очистить список…" purges every acknowledged photo whatever is selected.
    sheet->setSelected(text("m2"), true);
    QTest::mouseClick(sheet->purgeAcknowledgedButton(), Qt::LeftButton);
    // The first click only opens the confirmation; the purge command goes out after its own button
    // is pressed, which is why four commands are expected and not five.
    ASSERT_TRUE(sheet->purgeSheet());
    QTest::mouseClick(sheet->purgeSheet()->findChild<CatalogPurgeSheet *>()->purgeButton(), Qt::LeftButton);

    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], texts({"acknowledge-missing", "m1"}));
    EXPECT_EQ(sent[1], texts({"unacknowledge-missing", "k1"}));
    EXPECT_EQ(sent[2].first(), text("sync-files"));
    EXPECT_EQ(sent[3].first(), text("purge-missing"));
    QFile selection(sent[3].value(1).mid(1));
    ASSERT_TRUE(selection.open(QIODevice::ReadOnly));
    EXPECT_EQ(selection.readAll(), R"(["k1"])");
    // m2 was selected but not purged, so the purge must leave the selection alone.
    EXPECT_EQ(sheet->selected(), QSet<QString>{text("m2")});
    // Rejected is also the result of a dialog that was never finished, so this rules out that
    // purging accepted the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
