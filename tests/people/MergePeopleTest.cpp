/*
 * Checks merging and renaming of people at two levels. The model tests drive marks, name, search
 * and merge arguments directly, with no window. The sheet tests put the real sheet in a dialog
 * over the fixture's window and store, script what the backend answers to a command, and then
 * compare the arguments sent, the dialog's result and the person selected in the view. A script
 * has to be set before the merge starts, and waitIdle lets the run end before its outcome is read.
 */
#include "people/MergePeopleModel.h"
#include "people/MergePeopleSheet.h"
#include "people/RenamePersonSheet.h"
#include "support/MainWindowFixture.h"
#include "support/SyntheticCatalog.h"
#include "support/WidgetTestApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using namespace fixture;

// The order here is deliberately not the name order, and h3 and h5 have an empty and a blank name,
// so neither may show up in the list.
const QList<Person> offered = {person("h1", "Яна"), person("h2", "анна"), person("h3", ""),
                               person("h4", "Анна"), person("h5", "  ")};

TEST(MergePeopleModelTest, TheListShowsNamedGroupsInNameOrderNarrowedByTheSearchAsTyped)
{
    MergePeopleModel model(offered, std::nullopt);
    EXPECT_EQ(ids(model.filtered()), texts({"h2", "h4", "h1"}));
    model.setSearch(QStringLiteral("АН"));
    EXPECT_EQ(ids(model.filtered()), texts({"h2", "h4"}));
    // The search is not trimmed: a single space is looked for as it stands, and no listed name
    // contains one.
    model.setSearch(QStringLiteral(" "));
    EXPECT_TRUE(model.filtered().isEmpty());
}

TEST(MergePeopleModelTest, MarkingFillsAnEmptyNameOnlyAndTheInitialPersonIsMarkedWhenNamed)
{
    MergePeopleModel model(offered, text("h1"));
    EXPECT_EQ(model.selected(), (QSet<QString>{text("h1")}));
    EXPECT_EQ(model.name(), QStringLiteral("Яна"));
    model.toggle(text("h4"));
    EXPECT_EQ(model.name(), QStringLiteral("Яна"));
    // Emptying the name lets the next mark fill it; while it held a text, marking h4 left it
    // alone.
    model.setName(QString());
    model.toggle(text("h2")); // the first of the marked names in name order
    EXPECT_EQ(model.name(), QStringLiteral("анна"));
    EXPECT_EQ(model.selectedNames(), texts({"анна", "Анна", "Яна"}));
    EXPECT_EQ(model.countText(), QStringLiteral("Выбрано групп: 3"));
    // This line follows the order of the offered list, h1, h2, h4, unlike selectedNames above,
    // which sorts by name.
    EXPECT_EQ(model.namesText(), QStringLiteral("Яна + анна + Анна"));
    // A group without a name cannot be the initial mark.
    EXPECT_TRUE(MergePeopleModel(offered, text("h3")).selected().isEmpty());
}

TEST(MergePeopleModelTest, MergeNeedsTwoGroupsStillOfferedANameThePolicyAndAnIdleStore)
{
    MergePeopleModel model(offered, text("h4"));
    EXPECT_FALSE(model.canMerge(false, true));
    model.toggle(text("h1"));
    EXPECT_TRUE(model.canMerge(false, true));
    // The first flag tells that the store is busy, the second that the policy permits merging;
    // each blocks the merge on its own.
    EXPECT_FALSE(model.canMerge(true, true));
    EXPECT_FALSE(model.canMerge(false, false));
    model.setName(QStringLiteral(" \n"));
    EXPECT_FALSE(model.canMerge(false, true));
    model.setName(QStringLiteral(" Анна "));
    // A marked group that left the list no longer counts.
    model.setPeople({offered[0], offered[1], offered[2]});
    EXPECT_EQ(model.countText(), QStringLiteral("Выбрано групп: 1"));
    EXPECT_FALSE(model.canMerge(false, true));
    EXPECT_FALSE(model.merge(false));
    model.setPeople(offered);
    // The mark of h4 went away with the group and did not return with it, so this toggle sets it
    // again. Were it still set, the toggle would clear it and h4 would be missing from the ids
    // below.
    model.toggle(text("h4"));
    model.toggle(text("h2"));
    // Ids in the list's order, the name with its blanks.
    EXPECT_EQ(model.merge(false), (QStringList{"merge-people", "[\"h1\",\"h2\",\"h4\"]", " Анна "}));
    EXPECT_TRUE(model.merging());
    // A second merge is refused while the first is under way.
    EXPECT_FALSE(model.merge(false));
    // The survivor is the one merged group still present in the new list: h2 here, as h9 took no
    // part. When all three are still there, or none is, there is no single answer.
    EXPECT_EQ(model.survivor({person("h2", "Анна"), person("h9", "")}), text("h2"));
    EXPECT_EQ(model.survivor(offered), std::nullopt);
    EXPECT_EQ(model.survivor({}), std::nullopt);
}

TEST(MergePeopleModelTest, GroupFacesCountWhatCountsForThePersonConfirmedFirst)
{
    const QList<Face> faces = {face("f1", "p1", "h1", 0), face("f2", "p1", "h1", 1),
                               face("f3", "p1", "h1", 1, 1), face("f4", "p1", "h2", 0, 0, "h1"),
                               face("f5", "p1", "h1", 0, 0, "h2")};
    // For h1, f3 drops out as ignored and f5 because it is proposed to h2, while f4 of group h2
    // comes in because it is proposed to h1. The confirmed f2 moves ahead of f1.
    EXPECT_EQ(ids(MergePeopleModel::groupFaces(text("h1"), faces)), texts({"f2", "f1", "f4"}));
}

class MergePeopleSheetTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        store().setData(sampleCatalog());
        // The sheet takes its initial mark from the view's selected person, so this comes before
        // it is built.
        view().setSelectedPerson(text("h1"));
        sheetDialog = std::make_unique<QDialog>();
        sheet = new MergePeopleSheet(window(), *sheetDialog);
        ASSERT_TRUE(waitIdle());
        // Set once the backup-policy command sent during set-up has ended, so that its outcome
        // cannot replace this value. Merging needs the policy enabled.
        store().setBackupPolicy(StoragePolicy{.enabled = true});
    }
    void TearDown() override
    {
        // The dialog and its sheet go first, because the sheet was built on the window that the
        // base class tears down.
        sheetDialog.reset();
        MainWindowFixture::TearDown();
    }
    // Builds a script line that makes the backend print the store's present catalog less one
    // person. The store is read at the time of the call, and faces of the removed person stay in.
    QString catalogWithout(const char *removed)
    {
        Catalog catalog = store().data();
        catalog.people.removeIf([&](const Person &p) { return p.id == text(removed); });
        return QStringLiteral("print ") + QString::fromUtf8(SyntheticCatalog::messageLine(catalog));
    }

    std::unique_ptr<QDialog> sheetDialog;
    MergePeopleSheet *sheet = nullptr;
};

TEST_F(MergePeopleSheetTest, AMergeThatLeavesOneGroupOpensItAndClosesTheSheet)
{
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{"backup-policy"}}));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Анна"));
    EXPECT_FALSE(sheet->mergeButton()->isEnabled());
    sheet->toggle(text("h2"));
    ASSERT_TRUE(sheet->mergeButton()->isEnabled());
    backend.script(QStringLiteral("merge-people"), {catalogWithout("h2")});
    QTest::mouseClick(sheet->mergeButton(), Qt::LeftButton);
    // The merge is still running here, and it cannot be cancelled.
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sheetDialog->result(), QDialog::Accepted);
    EXPECT_EQ(view().selectedPerson(), text("h1"));
    // The ids follow the list, not the order of marking, in which h1 came first. Later arguments
    // are left out of the comparison.
    EXPECT_EQ(backend.runs().last().arguments.mid(0, 3),
              (QStringList{"merge-people", "[\"h2\",\"h1\"]", "Анна"}));
}

TEST_F(MergePeopleSheetTest, EscapeAndTheCloseButtonWaitForARunningMergeWhoseGroupThenOpens)
{
    sheetDialog->show();
    // Finds a row by the id in its user data and returns its accessible text, or an empty string
    // when there is no such row.
    const auto rowLabel = [&](const char *id) {
        for (int row = 0; row < sheet->list()->count(); ++row)
            if (sheet->list()->item(row)->data(Qt::UserRole).toString() == text(id))
                return sheet->list()->item(row)->data(Qt::AccessibleTextRole).toString();
        return QString();
    };
    EXPECT_EQ(rowLabel("h2"), QStringLiteral("Выбрать группу Борис"));
    sheet->toggle(text("h2"));
    EXPECT_EQ(rowLabel("h2"), QStringLiteral("Снять выбор группу Борис"));
    // The pause keeps the merge running while Escape and the close request arrive; without it they
    // could come after its end and prove nothing.
    backend.script(QStringLiteral("merge-people"), {QStringLiteral("sleep 0.3"), catalogWithout("h2")});
    sheet->merge();
    ASSERT_TRUE(store().busy());
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    sheetDialog->close();
    EXPECT_TRUE(sheetDialog->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sheetDialog->result(), QDialog::Accepted);
    EXPECT_FALSE(sheetDialog->isVisible());
    EXPECT_EQ(view().selectedPerson(), text("h1"));
}

TEST_F(MergePeopleSheetTest, ARowsTooltipShowsTheGroupsNameAsTyped)
{
    Catalog catalog = store().data();
    for (Person &person : catalog.people)
        if (person.id == text("h2"))
            person.name = QStringLiteral("<b>Борис</b> & Ко");
    store().setData(catalog);
    // Looked up after setData, since new data may rebuild the rows and leave an older pointer
    // dangling.
    QListWidgetItem *row = nullptr;
    for (int i = 0; i < sheet->list()->count(); ++i)
        if (sheet->list()->item(i)->data(Qt::UserRole).toString() == text("h2"))
            row = sheet->list()->item(i);
    ASSERT_TRUE(row);
    // Qt shows a tooltip that looks like markup as rich text.
    const QString tip = row->toolTip();
    QTextDocument shown;
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    // Compares what the reader sees, so the tooltip may be escaped markup or plain text, as long
    // as the tags of the name appear literally.
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Выбрать группу <b>Борис</b> & Ко"));
}

TEST_F(MergePeopleSheetTest, AMergeThatEndsWithoutItsResultMakesTheSheetUsableAgainWithAnError)
{
    sheet->toggle(text("h2"));
    // The command succeeds but prints no catalog, which the sheet must treat as a failed merge.
    backend.script(QStringLiteral("merge-people"), {QStringLiteral("exit 0")});
    sheet->merge();
    ASSERT_TRUE(waitIdle());
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->model().merging());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    EXPECT_TRUE(sheet->mergeButton()->isEnabled());
    EXPECT_TRUE(store().error());
    ASSERT_TRUE(sheet->errorAlert());
    EXPECT_EQ(sheet->errorAlert()->text(), QStringLiteral("Не удалось объединить группы"));
    // Dismissing the alert is what clears the store's error.
    sheet->errorAlert()->buttons().first()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store().error());
    // The marks and the name are kept for another try.
    EXPECT_EQ(sheet->model().selected().size(), 2);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Анна"));
}

TEST_F(MergePeopleSheetTest, AMarkedGroupThatLeavesTheCatalogNoLongerCounts)
{
    sheet->toggle(text("h2"));
    Catalog catalog = store().data();
    catalog.people.removeIf([](const Person &p) { return p.id == QStringLiteral("h2"); });
    // Faces of h2 go too, along with those carrying a proposal, so that nothing in the catalog
    // still refers to the removed person.
    catalog.faces.removeIf(
        [](const Face &f) { return f.person == QStringLiteral("h2") || f.suggestedPerson; });
    store().setData(catalog);
    EXPECT_EQ(sheet->model().countText(), QStringLiteral("Выбрано групп: 1"));
    EXPECT_FALSE(sheet->mergeButton()->isEnabled());
    // Called directly, past the disabled button: merge must check the conditions itself, and the
    // list of sent commands stays as it was after set-up.
    sheet->merge();
    EXPECT_EQ(sentCommands(1), (QList<QStringList>{{"backup-policy"}}));
}

TEST_F(MergePeopleSheetTest, RenamingSendsTheTrimmedNameAndClosesAtOnce)
{
    // The rename sheet reads its person from the view when it is built.
    view().setEditPerson(person("h2", "Борис"));
    QDialog dialog;
    auto *rename = new RenamePersonSheet(window(), dialog);
    EXPECT_EQ(rename->nameField()->text(), QStringLiteral("Борис"));
    rename->nameField()->setText(QStringLiteral("  "));
    EXPECT_FALSE(rename->saveButton()->isEnabled());
    rename->save();
    // Rejected is also a dialog's initial result, so this shows that a blank name did not close
    // it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    store().setBusy(true);
    rename->nameField()->setText(QStringLiteral(" Борис \"Б\" "));
    EXPECT_FALSE(rename->saveButton()->isEnabled());
    store().setBusy(false);
    QTest::keyClick(rename->nameField(), Qt::Key_Return);
    // Accepted without waiting for the store: the sheet does not stay open for the command's
    // result.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sentCommands(2).last(), (QStringList{"rename-person", "h2"}));
    // Blanks at the ends are trimmed, while the inner quotes reach the backend unchanged within
    // one argument.
    EXPECT_EQ(backend.runs().last().arguments.mid(0, 3), (QStringList{"rename-person", "h2", "Борис \"Б\""}));
}

} // namespace
