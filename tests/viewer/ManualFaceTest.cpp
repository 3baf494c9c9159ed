/*
 * Tests adding a face by hand, from drawing its box to naming it and sending one add-face command.
 * The overlay turns a mouse drag into a box in fractions of the image, the rules decide when a
 * save may go out and which saved id answers it, and the editor shows the same behaviour through
 * the store and its dialog. A save stays in flight until an id arrives or the store goes idle, and
 * the id is what gets the dialog accepted.
 */
#include "kit/NameAutocomplete.h"
#include "support/CatalogFixtures.h"
#include "support/StoreFixture.h"
#include "support/WidgetTestApplication.h"
#include "viewer/FaceDrawingOverlay.h"
#include "viewer/ManualFaceEditor.h"
#include "viewer/ManualFaceRules.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace fixture;

// Position followed by size, as fractions of the image, in the form the overlay emits.
const QList<double> box{0.25, 0.1, 0.2, 0.3};

TEST(ManualFaceRulesTest, SavesOnceWithTheBoxAsJsonAndTheNameAsTyped)
{
    ManualFaceRules rules;
    EXPECT_FALSE(rules.canSave(QStringLiteral(" \n"), false));
    // The second argument blocks the save even when the name is good.
    EXPECT_FALSE(rules.canSave(QStringLiteral("Анна"), true));
    EXPECT_FALSE(rules.save(QStringLiteral("p1"), box, QStringLiteral("  "), false));
    // The name goes out with its outer spaces and quotes intact; trimming matters just for
    // deciding whether it is blank.
    EXPECT_EQ(rules.save(QStringLiteral("p1"), box, QStringLiteral(" Анна \"А\" "), false),
              (QStringList{"add-face", "p1", "[0.25,0.1,0.2,0.3]", " Анна \"А\" "}));
    // In flight: nothing more until the saved id arrives or the command has ended.
    EXPECT_TRUE(rules.inFlight());
    EXPECT_FALSE(rules.save(QStringLiteral("p1"), box, QStringLiteral("Анна"), false));
    // An empty id does not end the wait. The first real id does and is returned once, so f10,
    // arriving with no save in flight, is dropped.
    EXPECT_EQ(rules.savedFaceChanged(std::nullopt), std::nullopt);
    EXPECT_EQ(rules.savedFaceChanged(QStringLiteral("f9")), QStringLiteral("f9"));
    EXPECT_FALSE(rules.inFlight());
    EXPECT_EQ(rules.savedFaceChanged(QStringLiteral("f10")), std::nullopt);
    rules.save(QStringLiteral("p1"), box, QStringLiteral("Анна"), false);
    // Going idle without an id also ends the save, so a failed command does not block the next
    // attempt.
    rules.storeIdle();
    EXPECT_TRUE(rules.canSave(QStringLiteral("Анна"), false));
    // JSON has no NaN, so a box holding one is refused although the name is fine.
    EXPECT_FALSE(rules.save(QStringLiteral("p1"), {0.1, 0.2, qQNaN(), 0.3}, QStringLiteral("Анна"), false));
}

TEST(FaceDrawingOverlayTest, ADragOnTheImageGivesABoxAndAClickOrADragFromOutsideNone)
{
    FaceDrawingOverlay overlay;
    overlay.resize(400, 300);
    // The image covers x 100 to 300 and y 50 to 250 of the overlay, leaving margins where a drag
    // can start or end outside it.
    overlay.setImageRect({100, 50, 200, 200});
    QSignalSpy boxes(&overlay, &FaceDrawingOverlay::boxSelected);
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&overlay, Qt::LeftButton, {}, from);
        QTest::mouseMove(&overlay, to);
        QTest::mouseRelease(&overlay, Qt::LeftButton, {}, to);
    };
    drag({150, 100}, {150, 100});
    drag({50, 100}, {250, 200});
    drag({150, 100}, {161, 150}); // 11 points wide
    EXPECT_EQ(boxes.count(), 0);
    // Twelve points a side are enough: 12 / 200 gives 0.06, and the start gives (150 - 100) / 200
    // = 0.25 across and (100 - 50) / 200 = 0.25 down.
    drag({150, 100}, {162, 112});
    // Ends outside the image: clipped to it.
    drag({200, 150}, {390, 290});
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes[0][0].value<QList<double>>(), (QList<double>{0.25, 0.25, 0.06, 0.06}));
    // The drag from 200, 150 is cut at 300, 250, so it covers 100 of the image's 200 points both
    // ways.
    EXPECT_EQ(boxes[1][0].value<QList<double>>(), (QList<double>{0.5, 0.5, 0.5, 0.5}));
    EXPECT_TRUE(overlay.selection().isEmpty());
}

// Opens an editor for photo p1 in a dialog that the fixture owns. The store gets its catalog
// before the editor is built, so the names are there from the start.
class ManualFaceEditorTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Catalog catalog = Catalog::empty();
        catalog.photos = {photo("p1", "a.jpg")};
        catalog.people = {person("h1", "Яна"), person("h2", ""), person("h3", "Анна")};
        catalog.faces = {face("f1", "p1", "h1", 1), face("f2", "p1", "h3", 1)};
        store().setData(catalog);
        editor = new ManualFaceEditor(store(), catalog.photos.first(), box, dialog);
    }
    QDialog dialog;
    ManualFaceEditor *editor = nullptr;
};

TEST_F(ManualFaceEditorTest, SavingWaitsForTheSavedIdAndSendsOnceWhileABackgroundCommandRuns)
{
    // The person with an empty name is left out, and the others are sorted by name rather than
    // kept in catalog order.
    EXPECT_EQ(editor->menuNames(), (QStringList{"Анна", "Яна"}));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    QSignalSpy saved(editor, &ManualFaceEditor::saved);
    // The sleep keeps the store busy while the name is typed and saved, so add-face has to wait
    // its turn.
    backend.script(QStringLiteral("sync-files"), {QStringLiteral("sleep 0.4")});
    backend.script(
        QStringLiteral("add-face"),
        {QStringLiteral(R"(print {"decision":{"faces":[],"people":[],"message":"","savedFaceID":"f9"}})")});
    store().run({QStringLiteral("sync-files")});
    // This id is set before the save begins; the single signal carrying f9 below shows that it was
    // not taken for the answer.
    store().setSavedManualFaceID(QStringLiteral("f0")); // an earlier save's
    QTest::keyClicks(editor->nameField()->lineEdit(), QStringLiteral(" Vera "));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Repeats the save while the first is pending; the backend must still see add-face once.
    editor->save();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.commandNames(), (QStringList{"sync-files", "add-face"}));
    EXPECT_EQ(backend.runs().last().arguments.mid(0, 4),
              (QStringList{"add-face", "p1", "[0.25,0.1,0.2,0.3]", " Vera "}));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), QStringLiteral("f9"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ManualFaceEditorTest, EscapeAndTheCloseButtonWaitForTheSaveThenTheSavedFaceIsReported)
{
    dialog.show();
    QSignalSpy saved(editor, &ManualFaceEditor::saved);
    backend.script(
        QStringLiteral("add-face"),
        {QStringLiteral("sleep 0.3"),
         QStringLiteral(R"(print {"decision":{"faces":[],"people":[],"message":"","savedFaceID":"f9"}})")});
    editor->nameField()->setText(QStringLiteral("Вера"));
    editor->save();
    ASSERT_TRUE(store().busy());
    // Both ways out are tried during the 0.3 second sleep. The dialog stays up until the id
    // arrives, and then the save itself accepts it.
    QTest::keyClick(editor->nameField()->lineEdit(), Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), QStringLiteral("f9"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Once nothing runs, Escape closes the sheet as "Отмена" would.
    QDialog idle;
    auto *fresh = new ManualFaceEditor(store(), store().data().photos.first(), box, idle);
    idle.show();
    QTest::keyClick(fresh->nameField()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(idle.isVisible());
}

TEST_F(ManualFaceEditorTest, AFailedSaveLetsTheNameBeSavedAgain)
{
    backend.script(QStringLiteral("add-face"), {QStringLiteral("exit 1")});
    editor->nameField()->setText(QStringLiteral("Вера"));
    editor->save();
    ASSERT_TRUE(waitIdle());
    QCoreApplication::processEvents();
    // A dialog that has not finished also has this result, so the check says that the failure did
    // not accept it. The enabled button below shows that the save is no longer pending.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
}

} // namespace
