/*
 * Drives the batch metadata editor as a user would, against a real store with a fake backend. Each
 * test of the view builds it in a dialog from a draft, picks modes in its menus, types, and then
 * looks at the widgets, the store and the commands the backend recorded. Data flows from the view
 * through the store to the backend, and back as readings, status, progress and errors that the
 * view shows. Commands run asynchronously, so a test must wait for the store to be idle before it
 * judges what was run.
 */
#include "files/BatchMetadataView.h"

#include "files/FileSheets.h"
#include "kit/MetadataTextField.h"
#include "kit/StoreErrorAlert.h"
#include "map/ShootingPlaceEditor.h"
#include "support/CatalogFixtures.h"
#include "support/ShownInScrollArea.h"
#include "support/StoreFixture.h"
#include "support/TypedText.h"
#include "support/WidgetTestApplication.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

class BatchMetadataViewTest : public StoreFixture
{
protected:
    // Qt needs an application object before the first widget is constructed, so this comes ahead
    // of every test body.
    void SetUp() override
    {
        StoreFixture::SetUp();
        widgetTestApplication();
    }

    // The photos keep the order of the ids, which the sending test depends on. The angle brackets
    // in the file name look like markup, so a label that interpreted rich text would show it
    // wrongly.
    static BatchMetadataDraft draftOf(const QStringList &ids, const QString &section = QString())
    {
        BatchMetadataDraft draft{.section = section};
        for (const QString &id : ids)
            draft.photos.append(photo(id.toUtf8().constData(), "Отпуск/IMG_<1>.jpg"));
        return draft;
    }

    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand after the index is in place. Index 1 is set for the date and add for the
    // texts; index 2 for the date needs no typed value.
    static void choose(QComboBox *menu, int index)
    {
        menu->setCurrentIndex(index);
        Q_EMIT menu->activated(index);
    }

    // A "metadata" answer for `photoID`, as the store applies it.
    void answerMetadata(const char *photoID, const char *shotDate, const char *token)
    {
        store().setMetadata(FileMetadata{.photoID = QString::fromUtf8(photoID),
                                         .shotDate = QString::fromUtf8(shotDate),
                                         .readToken = QString::fromUtf8(token)});
    }

    // The arguments of the one "photo-batch-metadata" run, with its two selection files read: the
    // ids, then the change.
    QStringList sentBatch()
    {
        // The run has to be finished before its arguments are looked up. Failures here are EXPECT
        // checks because gtest's ASSERT macros return void and cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitIdle());
        // A selection argument is an @ followed by a file path, so the first character is cut off
        // before opening. The file must still exist once the command has ended.
        const auto contents = [](const QString &argument) {
            EXPECT_TRUE(argument.startsWith(u'@'));
            QFile selection(argument.mid(1));
            EXPECT_TRUE(selection.open(QIODevice::ReadOnly));
            return QString::fromUtf8(selection.readAll());
        };
        for (const FakeBackend::Run &run : backend.runs()) {
            if (run.command != u"photo-batch-metadata")
                continue;
            // value() yields an empty string for a missing argument instead of reading out of
            // range. The number of arguments goes last, so that an unexpected extra one makes the
            // comparison fail.
            return {run.arguments.value(0), contents(run.arguments.value(1)),
                    contents(run.arguments.value(2)), QString::number(run.arguments.size())};
        }
        // With no such run the list is empty and cannot equal the expected one, so the calling
        // test fails.
        return {};
    }
};

} // namespace

TEST_F(BatchMetadataViewTest, SeveralPhotosOpenAtKeepReadNothingAndSendTheChosenFieldsInDraftOrder)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p3"_s, u"p1"_s}, u"date"_s), sheet);
    EXPECT_EQ(view->countLabel()->text(), u"Файлов: 2"_s);
    EXPECT_FALSE(view->fileNameLabel());
    // The dialog is not shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() tells whether the widget would appear if the view did.
    EXPECT_FALSE(view->dateFields()->isVisibleTo(view));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    EXPECT_TRUE(waitIdle());
    EXPECT_TRUE(backend.runs().isEmpty()) << "nothing is read from the files";

    choose(view->dateModeMenu(), 1);
    ASSERT_TRUE(view->dateFields()->isVisibleTo(view));
    typeText(view->dateField(), u" 12.05.2021 "_s);
    // The date is already filled in at this point, so the missing keyword alone is what disables
    // the button.
    choose(view->keywordsField()->modeMenu(), 1);
    EXPECT_FALSE(view->saveButton()->isEnabled()) << "adding needs a keyword";
    view->keywordsField()->editor()->setPlainText(u"море\nлето"_s);
    ASSERT_TRUE(view->saveButton()->isEnabled());
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);

    // The ids go out as p3, p1, the draft's order and not a sorted one. The date is trimmed and
    // given midnight as its time, while the field itself keeps the spaces that were typed.
    EXPECT_EQ(sentBatch(), (QStringList{u"photo-batch-metadata"_s, uR"(["p3","p1"])"_s,
                                        uR"({"shotDate":"12.05.2021 00:00:00","keywords":["море","лето"],)"
                                        uR"("keywordsMode":"add"})"_s,
                                        u"3"_s}));
    EXPECT_FALSE(sheet.result() == QDialog::Accepted) << "the sheet stays open";
    EXPECT_EQ(view->dateField()->text(), u" 12.05.2021 "_s);
}

// What a choice shows under its menu comes into the scroll area's view, where the user types into it:
// the keywords' editor lies below the sheet's edge when "Добавить" shows it.
TEST_F(BatchMetadataViewTest, WhatAChoiceShowsScrollsIntoView)
{
    // The menus and the parts they show are given as functions because each case builds its own
    // view, which does not exist yet when the table is made.
    const auto keywords = [](BatchMetadataView &v) { return v.keywordsField()->modeMenu(); };
    const auto description = [](BatchMetadataView &v) { return v.descriptionField()->modeMenu(); };
    const auto place = [](BatchMetadataView &v) { return v.locationModeMenu(); };
    const struct
    {
        const char *what;
        // The menus chosen in turn; the part the last one shows is looked for.
        QList<std::function<QComboBox *(BatchMetadataView &)>> menus;
        std::function<QWidget *(BatchMetadataView &)> shown;
    } cases[] = {
        {"keywords under the date's and the place's fields",
         {place, keywords},
         [](BatchMetadataView &v) -> QWidget * { return v.keywordsField()->editor(); }},
        {"the description under them",
         {place, description},
         [](BatchMetadataView &v) -> QWidget * { return v.descriptionField()->editor(); }},
        {"the place's fields under the date's",
         {place},
         [](BatchMetadataView &v) { return v.placeFields(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog sheet;
        auto *view = new BatchMetadataView(store(), draftOf({u"p3"_s, u"p1"_s}), sheet);
        // Shown before any choice is made, since scrolling into view means something only once the
        // scroll area has a size.
        sheet.show();
        // The date's fields open first, pushing everything under them down.
        choose(view->dateModeMenu(), 1);
        for (const auto &menu : c.menus)
            choose(menu(*view), 1);
        EXPECT_TRUE(shownInScrollArea(*c.shown(*view)));
    }
}

TEST_F(BatchMetadataViewTest, OnePhotoReadsItsFileAndFillsTheFieldsFromItsOwnReadingOnce)
{
    // Puts a reading of the same photo in the store before the view exists, to show that even a
    // matching old one is not used to fill the fields.
    answerMetadata("p1", "1999", "old");
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s}, u"date"_s), sheet);
    EXPECT_FALSE(store().metadata()) << "the previous reading is dropped";
    EXPECT_EQ(view->fileNameLabel()->text(), u"IMG_<1>.jpg"_s);
    EXPECT_EQ(view->fileNameLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->dateFields()->isVisibleTo(view));
    // A single photo opened on its date could be saved at once, so the button is off here purely
    // because the file is still being read.
    EXPECT_FALSE(view->saveButton()->isEnabled()) << "busy reading the file";
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(view->saveButton()->isEnabled());
    // The backend has no script for this command, so the run ends without a reading and the
    // answers below are handed to the store directly.
    ASSERT_EQ(backend.runs().size(), 1);
    EXPECT_EQ(backend.runs()[0].arguments, (QStringList{u"metadata"_s, u"p1"_s}));

    answerMetadata("p2", "2000-01-01T00:00:00", "t1");
    EXPECT_FALSE(view->form().loaded) << "another photo's reading";
    EXPECT_EQ(view->dateField()->text(), QString());
    answerMetadata("p1", "2021-05-12T10:20:30", "t2");
    EXPECT_EQ(view->dateField()->text(), u"12.05.2021"_s);
    EXPECT_EQ(view->timeField()->text(), u"10:20:30"_s);
    // A new date and a new token for the right photo still change nothing, so what the user has
    // edited since the first reading is not overwritten.
    answerMetadata("p1", "1987", "t3");
    EXPECT_EQ(view->dateField()->text(), u"12.05.2021"_s) << "filled only once";
}

// "Добавить" chosen from the keyboard, as from the list, puts the cursor in the box it shows: what the
// user types next is the keyword, not lost.
TEST_F(BatchMetadataViewTest, AddingPutsTheCursorInTheBoxItShows)
{
    for (const bool keywords : {true, false}) {
        SCOPED_TRACE(keywords ? "keywords" : "description");
        QDialog sheet;
        auto *view = new BatchMetadataView(store(), draftOf({u"p3"_s, u"p1"_s}), sheet);
        sheet.show();
        // Keyboard focus takes effect only in an active window; without this wait focusWidget()
        // could be null or the menu might never get the key.
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        MetadataTextField *field = keywords ? view->keywordsField() : view->descriptionField();
        field->modeMenu()->setFocus();
        // The menu starts at keep, so one Down key moves it to add. The assertion after it stops
        // the test if the key did not change the mode.
        QTest::keyClick(field->modeMenu(), Qt::Key_Down);
        ASSERT_EQ(field->mode(), MetadataTextMode::add);
        // Lets events already posted, such as a delayed move of the focus, run before the focused
        // widget is looked up.
        QApplication::processEvents();
        // Types into whatever has the focus and not into the editor by name. Had the focus stayed
        // on the menu, the field's text would not match.
        typeText(QApplication::focusWidget(), u"море"_s);
        EXPECT_EQ(field->text(), u"море"_s);
    }
}

TEST_F(BatchMetadataViewTest, TextOpensTheDescriptionInAddModeAndWaitsForText)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s}, u"text"_s), sheet);
    // Waiting for the reading to end rules out a busy store as the reason why the button is
    // disabled below.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(view->descriptionField()->mode(), MetadataTextMode::add);
    EXPECT_EQ(view->keywordsField()->mode(), MetadataTextMode::keep);
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Spaces alone do not count as a description, so the button stays off until real text follows.
    typeText(view->descriptionField()->editor(), u"  "_s);
    EXPECT_FALSE(view->saveButton()->isEnabled());
    typeText(view->descriptionField()->editor(), u"Вечер"_s);
    EXPECT_TRUE(view->saveButton()->isEnabled());
}

TEST_F(BatchMetadataViewTest, WhileTheStoreWorksNothingClosesOrEditsAndProgressShows)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s}), sheet);
    sheet.show();
    // Makes a change that could be saved, so that the button being off afterwards is due to the
    // busy store and it can come back on when the work ends.
    choose(view->dateModeMenu(), 2);
    // The state is set by hand with no command running, so it lasts exactly until the test resets
    // it.
    store().setBusy(true);
    store().setStatus(u"Записываю метаданные в файлы"_s);
    EXPECT_FALSE(view->fields()->isEnabled());
    EXPECT_FALSE(view->closeButton()->isEnabled());
    EXPECT_FALSE(view->saveButton()->isEnabled());
    EXPECT_TRUE(view->progressBar()->isVisibleTo(view));
    // A QProgressBar whose minimum and maximum are both 0 shows a moving busy indicator. Once a
    // fraction is known the maximum must be above 0 for a position to show.
    EXPECT_EQ(view->progressBar()->maximum(), 0) << "indeterminate without a fraction";
    EXPECT_EQ(view->statusLabel()->text(), u"Записываю метаданные в файлы"_s);
    store().setProgressFraction(0.5);
    EXPECT_GT(view->progressBar()->maximum(), 0);
    EXPECT_EQ(view->progressBar()->accessibleName(), u"Прогресс сохранения метаданных"_s);
    // Escape and close() reach a dialog by different routes, reject() and the close event, and
    // both have to be refused while the store is busy.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    sheet.close();
    EXPECT_TRUE(sheet.isVisible());

    store().setBusy(false);
    EXPECT_FALSE(view->progressBar()->isVisibleTo(view));
    EXPECT_TRUE(view->saveButton()->isEnabled());
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

// The sheet covers the main window's status bar and its stop: a save of many photos on a slow card is
// stopped from the sheet, which then lets the user close it.
TEST_F(BatchMetadataViewTest, TheSheetsOwnStopEndsARunningSave)
{
    // The command sleeps far longer than the ten seconds allowed for the store to become idle, so
    // reaching idle in time proves that the stop ended it.
    backend.script(u"photo-batch-metadata"_s, {u"sleep 60"_s});
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s}), sheet);
    sheet.show();
    EXPECT_FALSE(view->stopButton()->isVisibleTo(view));
    choose(view->dateModeMenu(), 2);
    view->save();
    // Waits for the recorded run as well as the busy flag, so the click stops a command that has
    // really started.
    ASSERT_TRUE(waitUntil([&] { return store().busy() && backend.runs().size() == 1; }));
    ASSERT_TRUE(view->stopButton()->isVisibleTo(view));
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitIdle(10000)) << "the save ran on";
    // What a stopped command left is put right by the listing that follows it.
    EXPECT_EQ(backend.commandNames(), (QStringList{u"photo-batch-metadata"_s, u"list"_s}));
    EXPECT_FALSE(view->stopButton()->isVisibleTo(view));
    EXPECT_TRUE(view->closeButton()->isEnabled());
    // A stop the user asked for is not reported as an error, so no alert is raised for it.
    EXPECT_EQ(store().error(), std::nullopt);
}

// The sheet covers the main window's status line: what its save did stays in its own row. A reading
// of the shown photo's metadata that follows the save (the inspector reads the changed file again)
// reports on the main line, and does not replace the save's result here.
TEST_F(BatchMetadataViewTest, TheSavesResultStaysInItsRowWhenAReadingFollows)
{
    const QString saved = u"Метаданные записаны в файлы: 2"_s;
    backend.script(u"photo-batch-metadata"_s,
                   {uR"(print {"photoUpdate":{"photos":[],"removedPhotos":[],"locations":[],"message":")"_s +
                    saved + uR"("}})"_s});
    backend.script(u"metadata-preview"_s, {uR"(print {"metadata":{"photoID":"p1","path":"/p","names":[],)"
                                           uR"("keywords":[],"regionNames":[]}})"_s});
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s}), sheet);
    sheet.show();
    choose(view->dateModeMenu(), 2);
    view->save();
    // Started right after save() without waiting, so the reading ends last and sets the store's
    // final status.
    store().run({u"metadata-preview"_s, u"p1"_s});
    ASSERT_TRUE(waitIdle());
    // Confirms that the store's own status has moved on; otherwise the row could match the save's
    // message simply by repeating the store.
    ASSERT_EQ(store().status(), u"Метаданные прочитаны из исходного файла"_s)
        << "the reading ran after the save";
    EXPECT_TRUE(view->statusLabel()->isVisibleTo(view));
    EXPECT_EQ(view->statusLabel()->text(), saved);

    // A save of its own again shows what that save does.
    const QString again = u"Метаданные записаны в файлы: 1"_s;
    backend.script(u"photo-batch-metadata"_s,
                   {uR"(print {"photoUpdate":{"photos":[],"removedPhotos":[],"locations":[],"message":")"_s +
                    again + uR"("}})"_s});
    // The mode chosen earlier is still in place, so the same form can be saved again. The
    // different count in the message shows that the row is not stuck on the first result.
    view->save();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(view->statusLabel()->text(), again);
}

TEST_F(BatchMetadataViewTest, ABlankDateIsRefusedInTheSheetsAlertAndClosingTheAlertClearsTheError)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s}), sheet);
    choose(view->dateModeMenu(), 1);
    typeText(view->dateField(), u"   "_s);
    // The button is enabled although the date is blank: the refusal comes from the save itself, as
    // an error in the store, before any command is run.
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    EXPECT_EQ(store().error(), u"Введи дату или выбери «Очистить»."_s);
    ASSERT_TRUE(view->errorAlert()->box());
    EXPECT_EQ(view->errorAlert()->box()->text(), u"Не удалось сохранить все изменения"_s);
    EXPECT_EQ(view->errorAlert()->box()->informativeText(), u"Введи дату или выбери «Очистить»."_s);
    // Dismissing the box must clear the store's error too, and must leave the typed text alone so
    // the user can correct it.
    view->errorAlert()->box()->reject();
    EXPECT_FALSE(store().error());
    EXPECT_FALSE(view->errorAlert()->box());
    EXPECT_EQ(view->dateField()->text(), u"   "_s);
    EXPECT_TRUE(waitIdle());
    EXPECT_TRUE(backend.runs().isEmpty());

    // Any error the store sets while the sheet is open shows in the same alert.
    store().setError(u"a.jpg: только чтение"_s);
    ASSERT_TRUE(view->errorAlert()->box());
    EXPECT_EQ(view->errorAlert()->box()->informativeText(), u"a.jpg: только чтение"_s);
}

TEST_F(BatchMetadataViewTest, TheWindowsSheetForTheDraftIsTheBatchEditor)
{
    bool registered = false;
    // Looks at the keys alone: it proves that an entry exists for this sheet, but the factory is
    // not called.
    for (const auto &[sheet, factory] : FileSheets::contents())
        registered = registered || sheet == WindowSheets::Sheet::batchMetadata;
    EXPECT_TRUE(registered);
}

// At the sheet's size the title keeps its one line beside the count of files.
TEST_F(BatchMetadataViewTest, TheTitleStaysOnOneLineBesideTheCount)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s, u"p3"_s}), sheet);
    sheet.show();
    // Delivers the pending layout requests at once, so the sizes and positions read below are the
    // final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *title = view->findChild<QLabel *>(u"title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(view->countLabel()->text(), u"Файлов: 3"_s);
    // Wide enough for the whole text and lower than two lines together mean that the title is
    // neither cut off nor wrapped.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
    // geometry() is relative to a widget's parent, so this comparison holds as long as the title
    // and the count share one.
    EXPECT_LT(title->geometry().right(), view->countLabel()->geometry().left());
    EXPECT_GE(view->countLabel()->width(), view->countLabel()->sizeHint().width());
}

// The place's fields read in one size in both editors: the country among them, whatever size the sheet
// gives its texts.
TEST_F(BatchMetadataViewTest, ThePlacesFieldsShareOneSize)
{
    QDialog sheet;
    auto *view = new BatchMetadataView(store(), draftOf({u"p1"_s, u"p2"_s}), sheet);
    sheet.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QLineEdit *> fields = view->placeEditor()->findChildren<QLineEdit *>();
    // Also guards the calls to first() below, which must not be made on an empty list.
    ASSERT_GE(fields.size(), 4);
    // QFontInfo gives the font really in use, in pixels, so sizes set in points and in pixels, or
    // inherited from the sheet, can be compared.
    for (QLineEdit *field : fields)
        EXPECT_EQ(QFontInfo(field->font()).pixelSize(), QFontInfo(fields.first()->font()).pixelSize())
            << field->placeholderText().toStdString();
    EXPECT_EQ(QFontInfo(fields.first()->font()).pixelSize(),
              QFontInfo(view->dateField()->font()).pixelSize());
}
