/*
 * Drives the sheets that delete, purge, rename and restore photos, together with the plain
 * functions behind them, and checks the commands that come out of them. A fixture test puts a
 * draft or a catalog in place, builds a sheet in a QDialog on the stack, clicks its buttons and
 * compares dialog.result() and the argument lists from sentCommands(). Photo ids travel in a file
 * named by an argument with a leading "@", which selection() reads back. The busy and recycling
 * flags disable the sheets' buttons, so a test clears them before it clicks. Two tests do without
 * the fixture.
 */
#include "files/ArchivedRootsSheet.h"
#include "files/CatalogPurgeRequests.h"
#include "files/CatalogPurgeSheet.h"
#include "files/DeletePhotosSheet.h"
#include "files/FileOperations.h"
#include "files/PhotoTextIndexing.h"
#include "files/RenamePhotoRules.h"
#include "files/RenamePhotoSheet.h"
#include "kit/ElidedLineLabel.h"
#include "support/MainWindowFixture.h"
#include "support/ShownButtons.h"
#include "support/WidgetTestApplication.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

class FileSheetsTest : public MainWindowFixture
{
protected:
    // The ids a command's "@" selection file holds.
    static QByteArray selection(const QString &argument)
    {
        // EXPECT_TRUE does not leave the helper, so an argument without the "@" still loses its
        // first character and is opened. A file that cannot be opened gives "<unreadable>", which
        // equals no JSON list of ids, so the caller's comparison fails with a readable value.
        EXPECT_TRUE(argument.startsWith(u'@')) << argument.toStdString();
        QFile file(argument.mid(1));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // The photo comes in by value, so the path is set on a copy and the caller's photo keeps its
    // own.
    static Photo withPath(Photo photo, const QString &path)
    {
        photo.path = path;
        return photo;
    }
};

} // namespace

TEST_F(FileSheetsTest, DeletingAsksTheBackendForAPlanOfTheDraftsPhotosInDraftOrder)
{
    // The sheet is given the window and no photos, so the draft has to be on the view before the
    // sheet is built. With p3 before p1 and c.jpg before a.jpg, a sheet that sorted by id or by
    // path would fail the path list and the selection below.
    view().setDeletePhotosDraft(DeletePhotosDraft{.photos = {withPath(photo("p3", "c.jpg"), u"/ф/c.jpg"_s),
                                                             withPath(photo("p1", "a.jpg"), u"/ф/a.jpg"_s)}});
    QDialog dialog;
    auto *sheet = new DeletePhotosSheet(window(), dialog);
    // The first ten characters are exactly "Файлов: 1.", so the wording after the count is not
    // tied down here.
    EXPECT_EQ(DeletePhotosSheet::summary(1).left(10), u"Файлов: 1."_s);
    // Two photos in the draft give the plural title; title(1) on the next line gives the singular.
    EXPECT_EQ(dialog.windowTitle(), u"Удалить фотографии?"_s);
    EXPECT_EQ(DeletePhotosSheet::title(1), u"Удалить фотографию?"_s);
    EXPECT_EQ(sheet->pathList()->toPlainText(), u"/ф/c.jpg\n/ф/a.jpg"_s);

    // Each pass sets both flags, so the second one clears busy and shows that recycling alone
    // blocks the confirmation too. Cancelling has to stay possible in both states.
    for (const auto &[busy, recycling] : {std::pair{true, false}, std::pair{false, true}}) {
        store().setBusy(busy);
        store().setRecycling(recycling);
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    }
    store().setBusy(false);
    store().setRecycling(false);
    // A disabled button ignores a click, so the test stops here instead of failing later on a
    // dialog that never closed.
    ASSERT_TRUE(sheet->confirmButton()->isEnabled());
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first(), u"photo-trash-prepare"_s);
    // value(1) is an empty string when the command has no second argument; selection() then
    // reports a failure where sent[0][1] would read past the end.
    EXPECT_EQ(selection(sent[0].value(1)), R"(["p3","p1"])");
}

// Paths from the root of a memory card fill the list's width many times over: each is shown whole,
// wrapped, with its file name in sight, rather than cut at the list's edge.
TEST_F(FileSheetsTest, TheDeleteSheetShowsEveryFilesNameWhole)
{
    const QString folder = u"/media/anna/Карта памяти/DCIM/100CANON/Отпуск на море в Казани, август 2024/"_s;
    view().setDeletePhotosDraft(
        DeletePhotosDraft{.photos = {withPath(photo("p1", "a.jpg"), folder + u"IMG_0412.JPG"_s),
                                     withPath(photo("p2", "b.jpg"), folder + u"Кофе.JPG"_s)}});
    QDialog dialog;
    auto *sheet = new DeletePhotosSheet(window(), dialog);
    // Showing the dialog lays its widgets out. The cursor rectangles and line counts below depend
    // on the list's real width.
    dialog.show();
    QTextEdit *list = sheet->pathList();
    const QTextDocument *document = list->document();
    // Wrapping adds layout lines inside a block, never blocks, so two paths stay two blocks
    // however narrow the list is.
    ASSERT_EQ(document->blockCount(), 2);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        SCOPED_TRACE(block.text().toStdString());
        EXPECT_TRUE(block.text().endsWith(u".JPG"_s));
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        // cursorRect() answers in viewport coordinates, so the position after the last character
        // can be held against the viewport's width as it is.
        const QRect last = list->cursorRect(end);
        EXPECT_GE(last.left(), 0);
        EXPECT_LE(last.right(), list->viewport()->width()) << "the file name runs past the list";
        // More than one line proves that the path really was too long for the list; on a path that
        // fits, the edge checks above would say nothing about wrapping.
        EXPECT_GT(block.layout()->lineCount(), 1);
    }
}

TEST_F(FileSheetsTest, CancellingTheDeleteSheetSendsNothing)
{
    view().setDeletePhotosDraft(DeletePhotosDraft{.photos = {photo("p1", "a.jpg")}});
    QDialog dialog;
    auto *sheet = new DeletePhotosSheet(window(), dialog);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST_F(FileSheetsTest, PurgeRequestsOfEachKind)
{
    // The path ends in a slash, so the text after the last slash is empty, yet the title has to be
    // the folder's name. The count is the second argument, and 0 is kept as given.
    const CatalogPurgeRequest folder =
        CatalogPurgeRequests::forRoot(Root{.id = u"r1"_s, .path = u"/media/диск/Отпуск/"_s}, 0);
    EXPECT_EQ(folder.rootID, u"r1"_s);
    EXPECT_EQ(folder.title, u"Отпуск"_s);
    EXPECT_EQ(folder.count, 0);
    const CatalogPurgeRequest archived = CatalogPurgeRequests::forArchivedRoot(
        ArchivedRoot{.id = u"r2"_s, .path = u"/a/Старое"_s, .photos = 7});
    EXPECT_EQ(archived.title, u"Старое"_s);
    EXPECT_EQ(archived.count, 7);
    const CatalogPurgeRequest photos = CatalogPurgeRequests::forPhotos({u"p2"_s, u"p1"_s});
    // Loose photos carry no root id. Their title is a fixed phrase, and the count is the number of
    // ids passed, here 2.
    EXPECT_FALSE(photos.rootID);
    EXPECT_EQ(photos.title, u"Выбранные фотографии"_s);
    EXPECT_EQ(photos.count, 2);
    // Two requests built from the same empty list still differ in id: an id stands for one
    // request, not for its contents.
    EXPECT_NE(CatalogPurgeRequests::forPhotos({}).id, CatalogPurgeRequests::forPhotos({}).id);
    EXPECT_TRUE(CatalogPurgeSheet::summary(0).startsWith(u"Фотографий: 0. Будут удалены записи"_s));
}

TEST_F(FileSheetsTest, PurgingAFolderSendsItsIdAndPurgingPhotosSendsTheirIdsInOrder)
{
    {
        QDialog dialog;
        auto *sheet = new CatalogPurgeSheet(
            store(), CatalogPurgeRequests::forRoot(Root{.id = u"r1"_s, .path = u"/ф/Отпуск"_s}, 3), dialog);
        store().setBusy(true);
        EXPECT_FALSE(sheet->purgeButton()->isEnabled());
        EXPECT_TRUE(sheet->cancelButton()->isEnabled());
        store().setBusy(false);
        QTest::mouseClick(sheet->purgeButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        QDialog dialog;
        auto *sheet =
            new CatalogPurgeSheet(store(), CatalogPurgeRequests::forPhotos({u"p9"_s, u"p2"_s}), dialog);
        // The first purge may still keep the store busy, and the purge button is disabled
        // meanwhile, so the second click has to wait.
        ASSERT_TRUE(waitIdle());
        QTest::mouseClick(sheet->purgeButton(), Qt::LeftButton);
    }
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 2);
    // A folder goes as a plain id in the argument. Photos go through a selection file, with p9
    // before p2 as they were passed.
    EXPECT_EQ(sent[0], (QStringList{u"purge-root"_s, u"r1"_s}));
    EXPECT_EQ(sent[1].first(), u"purge-missing"_s);
    EXPECT_EQ(selection(sent[1].value(1)), R"(["p9","p2"])");
}

TEST(RenamePhotoRules, WhatSavingDoesWithTheTypedName)
{
    Photo photo{.id = u"p1"_s, .rel = u"Лето/IMG_0001.JPG"_s, .path = u"/ф/Лето/IMG_0001.JPG"_s};
    using Kind = RenamePhotoRules::SaveDecision::Kind;
    // Busy wins over a good new name, and a name of nothing but whitespace does nothing.
    // Whitespace at the ends is ignored when the name is compared with the present one, so "
    // IMG_0001.JPG \n" just closes. It is not ignored for the dot names: ".." is refused while "
    // .. " is sent. A change of case alone, or a dropped extension, counts as a new name.
    const struct
    {
        QString name;
        bool busy;
        Kind kind;
    } cases[] = {
        {u"new.jpg"_s, true, Kind::nothing},
        {u" \n\t"_s, false, Kind::nothing},
        {u"  IMG_0001.JPG \n"_s, false, Kind::close},
        {u"img_0001.jpg"_s, false, Kind::send},
        {u"IMG_0001"_s, false, Kind::send},
        {u"a/b.jpg"_s, false, Kind::refuse},
        {u"."_s, false, Kind::refuse},
        {u".."_s, false, Kind::refuse},
        {u"a"_s + QChar(0) + u"b.jpg"_s, false, Kind::refuse},
        {u" .. "_s, false, Kind::send},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RenamePhotoRules::decide(photo, c.name, c.busy).kind, c.kind) << c.name.toStdString();

    // "й" composed in the file name, decomposed as typed: the same name.
    photo.rel = u"\u0439.jpg"_s;
    // Only rel was changed and path still ends in IMG_0001.JPG, so the expected close also shows
    // that the present name is taken from rel.
    EXPECT_EQ(RenamePhotoRules::decide(photo, u"\u0438\u0306.jpg"_s, false).kind, Kind::close);

    EXPECT_EQ(RenamePhotoRules::hint(Photo{.path = u"/a/b.heic"_s}),
              u"Сохрани расширение .heic. Новое имя появится и в файловом менеджере, и в каталоге; имена "
              u"людей и рамки "
              u"сохранятся."_s);
    // With no dot in the name the extension is empty, and the dot before it meets the full stop
    // after it: ".heic." shrinks to "..".
    EXPECT_TRUE(
        RenamePhotoRules::hint(Photo{.path = u"/a/README"_s}).startsWith(u"Сохрани расширение .. "_s));

    // All three conditions have to hold: the first argument is true, a path is given, and it
    // differs from the old one. A missing path does not count as a change.
    EXPECT_TRUE(RenamePhotoRules::closesAfter(true, u"/new"_s, u"/old"_s));
    EXPECT_FALSE(RenamePhotoRules::closesAfter(true, u"/old"_s, u"/old"_s));
    EXPECT_FALSE(RenamePhotoRules::closesAfter(true, std::nullopt, u"/old"_s));
    EXPECT_FALSE(RenamePhotoRules::closesAfter(false, u"/new"_s, u"/old"_s));
}

TEST_F(FileSheetsTest, RenamingSendsTheNameAsTypedAndClosesWhenTheCatalogShowsTheNewPath)
{
    Catalog catalog = sampleCatalog();
    catalog.photos[0].path = u"/photos/Отпуск/a.jpg"_s;
    store().setData(catalog);
    QDialog dialog;
    auto *sheet = new RenamePhotoSheet(store(), catalog.photos[0], dialog);
    EXPECT_EQ(sheet->nameField()->text(), u"a.jpg"_s);

    sheet->nameField()->setText(u"x/y.jpg"_s);
    sheet->save();
    // The dialog is never shown here, so isVisible() would be false throughout; isVisibleTo()
    // tells whether the text would appear along with the sheet.
    EXPECT_TRUE(sheet->refusal()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->saving());

    sheet->nameField()->setText(u" Море.jpg"_s);
    EXPECT_FALSE(sheet->refusal()->isVisibleTo(sheet));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // These three checks have to come before sentCommands(): once that call has returned, the
    // sheet is expected to be enabled again.
    EXPECT_TRUE(sheet->saving());
    EXPECT_TRUE(store().busy());
    EXPECT_FALSE(sheet->isEnabled());
    EXPECT_EQ(sentCommands().value(0), (QStringList{u"rename-photo"_s, u"p1"_s, u" Море.jpg"_s}));
    EXPECT_TRUE(sheet->isEnabled());
    // Rejected is the value a QDialog starts with, so here it means that the sheet is still open
    // and not that it was cancelled.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // A catalog with the old path (a synchronisation, say) leaves the sheet open; the new one closes it.
    store().setData(catalog);
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    // The new path lacks the space that was typed. The sheet closes because the path differs from
    // the one it opened with, not because it matches the typed name.
    catalog.photos[0].path = u"/photos/Отпуск/Море.jpg"_s;
    store().setData(catalog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FileSheetsTest, RemovedFoldersAreListedRestoredAndPurged)
{
    Catalog catalog = sampleCatalog();
    store().setData(catalog);
    QDialog dialog;
    auto *sheet = new ArchivedRootsSheet(store(), dialog);
    EXPECT_TRUE(sheet->restoreButtons().isEmpty());
    // Collects the labels afresh on each call, since the list changes whenever the store gets a
    // new catalog.
    const auto texts = [&] {
        QStringList shown;
        for (const QLabel *label : sheet->list()->findChildren<QLabel *>())
            shown.append(label->text());
        return shown;
    };
    EXPECT_EQ(texts(), QStringList{u"Убранных папок нет."_s});

    catalog.archivedRoots =
        QList<ArchivedRoot>{{u"r7"_s, u"/media/диск/Старое"_s, 0}, {u"r8"_s, u"/media/диск/Архив"_s, 12}};
    store().setData(catalog);
    // An ASSERT, because the buttons are indexed by row below: [0] belongs to r7 and [1] to r8, in
    // the order of archivedRoots.
    ASSERT_EQ(sheet->restoreButtons().size(), 2);
    EXPECT_TRUE(texts().contains(u"Фотографий: 0"_s));
    EXPECT_TRUE(texts().contains(u"Архив"_s));
    store().setBusy(true);
    EXPECT_FALSE(sheet->restoreButtons()[0]->isEnabled());
    EXPECT_FALSE(sheet->purgeButtons()[1]->isEnabled());
    EXPECT_TRUE(sheet->closeButton()->isEnabled());
    store().setBusy(false);

    // This click only opens a second dialog. The purge is sent by the button of the
    // CatalogPurgeSheet inside it.
    QTest::mouseClick(sheet->purgeButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(sheet->purgeSheet());
    auto *purge = sheet->purgeSheet()->findChild<CatalogPurgeSheet *>();
    ASSERT_TRUE(purge);
    QTest::mouseClick(purge->purgeButton(), Qt::LeftButton);
    // Restoring is disabled while the store is busy, so the purge has to finish before the next
    // click.
    ASSERT_TRUE(waitIdle());
    QTest::mouseClick(sheet->restoreButtons()[0], Qt::LeftButton);
    const QList<QStringList> sent = sentCommands();
    EXPECT_EQ(sent, (QList<QStringList>{{u"purge-root"_s, u"r8"_s}, {u"restore-root"_s, u"r7"_s}}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A removed folder's path runs on one line under the row's name and buttons, as wide as the row: whole
// where it fits, and a longer one cut in its middle, keeping where it starts and its folder's own
// name, whole in its tooltip (as plain text: a folder's name is outside input).
TEST_F(FileSheetsTest, ARemovedFoldersPathTakesTheRowsWidthAndKeepsBothEnds)
{
    Catalog catalog = sampleCatalog();
    const QString fitting = u"/media/диск/Фото/Отпуск на море 2019"_s;
    QString longer = u"/media/диск"_s;
    // Twelve nested folders bring this path to 250 characters, against 36 for the fitting one.
    for (int i = 0; i < 12; ++i)
        longer += u"/вложенная папка %1"_s.arg(i);
    longer += u"/<b>Море</b> & солнце"_s;
    catalog.archivedRoots = QList<ArchivedRoot>{{u"r7"_s, fitting, 3}, {u"r8"_s, longer, 5}};
    store().setData(catalog);
    QDialog dialog;
    auto *sheet = new ArchivedRootsSheet(store(), dialog);
    dialog.show();
    // The widths compared below are final only after the window has been exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(sheet->purgeButtons().size(), 2);

    // Keyed by the full path, so the checks do not depend on the order in which findChildren()
    // returns the labels.
    QHash<QString, ElidedLineLabel *> paths;
    for (ElidedLineLabel *path : sheet->list()->findChildren<ElidedLineLabel *>(u"path"_s))
        paths.insert(path->fullText(), path);
    ASSERT_EQ(paths.size(), 2);
    for (int row = 0; row < 2; ++row) {
        const ElidedLineLabel *path = paths.value(row == 0 ? fitting : longer);
        ASSERT_NE(path, nullptr);
        const QWidget *purge = sheet->purgeButtons()[row];
        // y() and geometry() are relative to the parent, so the label and the button can be
        // compared only when they share one.
        ASSERT_EQ(purge->parentWidget(), path->parentWidget());
        EXPECT_EQ(path->width(), path->parentWidget()->width()) << row;
        EXPECT_GE(path->y(), purge->geometry().bottom()) << row;
        EXPECT_EQ(path->height(), path->sizeHint().height()) << "one line";
    }

    const ElidedLineLabel *whole = paths.value(fitting);
    EXPECT_EQ(whole->text(), fitting);
    EXPECT_TRUE(whole->toolTip().isEmpty());

    const ElidedLineLabel *cut = paths.value(longer);
    EXPECT_TRUE(cut->text().startsWith(u"/media/диск/"_s)) << cut->text().toStdString();
    EXPECT_TRUE(cut->text().endsWith(u"& солнце"_s)) << cut->text().toStdString();
    EXPECT_TRUE(cut->text().contains(QChar(0x2026)));
    // Measured in the label's own font, so the shortened text is known to fit and is not clipped
    // again when painted.
    EXPECT_LE(cut->fontMetrics().horizontalAdvance(cut->text()), cut->contentsRect().width());
    // Qt shows a tooltip that looks like rich text as HTML. Reading it the same way has to give
    // the path back with its "<b>" and "&" as characters; an unescaped path would lose its tags
    // here.
    QTextDocument tip;
    tip.setHtml(cut->toolTip());
    EXPECT_EQ(tip.toPlainText(), longer);
}

TEST_F(FileSheetsTest, IndexingTheSearchTextAsksFirstAndSendsEveryPhotoInCatalogOrder)
{
    QStringList asked;
    bool agree = false;
    // Stands in for the question box: it keeps both texts and gives the answer held in agree at
    // that moment.
    const auto confirm = [&](const QString &message, const QString &informative) {
        asked.append(message);
        asked.append(informative);
        return agree;
    };
    // A busy or recycling store has to end the run before the question, which is why asked is
    // still empty after both calls.
    store().setBusy(true);
    PhotoTextIndexing::run(store(), confirm);
    store().setBusy(false);
    store().setRecycling(true);
    PhotoTextIndexing::run(store(), confirm);
    store().setRecycling(false);
    EXPECT_TRUE(asked.isEmpty());

    PhotoTextIndexing::run(store(), confirm);
    // One question adds two strings, the message and the informative text, so 2 means it was asked
    // once. No catalog has been set yet, hence the count of 0.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], u"Дополнить поисковый индекс?"_s);
    EXPECT_TRUE(asked[1].contains(u"(в каталоге: 0)"_s));
    EXPECT_TRUE(sentCommands().isEmpty());

    store().setData(sampleCatalog());
    agree = true;
    PhotoTextIndexing::run(store(), confirm);
    EXPECT_EQ(PhotoTextIndexing::informativeText(3), asked.last());
    const QList<QStringList> sent = sentCommands();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first(), u"index-photo-text"_s);
    EXPECT_EQ(selection(sent[0].value(1)), R"(["p1","p2","p3"])");

    // A catalog that arrives while the question is open is the one read at "Начать чтение".
    Catalog smaller = sampleCatalog();
    smaller.photos.removeFirst();
    PhotoTextIndexing::run(store(), [&](const QString &, const QString &) {
        store().setData(smaller);
        return true;
    });
    // sentCommands() accumulates, so the run that was agreed to earlier is still at index 0 and
    // this one is at index 1.
    ASSERT_EQ(sentCommands().size(), 2);
    EXPECT_EQ(selection(sentCommands()[1].value(1)), R"(["p2","p3"])");
}

TEST(CopyConflictQuestion, ButtonsReadKeepBothStopReplaceAndEachAnswersItsChoice)
{
    // There is no fixture here, and a message box needs the application object first.
    widgetTestApplication();
    const FileOperations::Dialogs dialogs = FileOperations::messageBoxes([] { return nullptr; }, {});
    const QStringList order{u"Оставить оба"_s, u"Остановить"_s, u"Заменить"_s};
    const struct
    {
        QString press; // empty: the Escape key
        PhotoCopy::Conflict answer;
    } cases[] = {
        {u"Оставить оба"_s, PhotoCopy::Conflict::rename},
        {u"Остановить"_s, PhotoCopy::Conflict::stop},
        {u"Заменить"_s, PhotoCopy::Conflict::replace},
        {{}, PhotoCopy::Conflict::stop},
    };
    for (const auto &each : cases) {
        QStringList shown;
        QString text;
        // askConflict() blocks in the box's own event loop, so the answer has to be queued
        // beforehand; the zero timer fires once that loop runs.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            text = box->text();
            shown = buttonsLeftToRight(*box);
            if (each.press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton *button : box->buttons())
                if (button->text() == each.press)
                    button->click();
        });
        EXPECT_EQ(dialogs.copy.askConflict(u"IMG_0001.JPG"_s), each.answer) << each.press.toStdString();
        // Compares the order on screen. A message box places its buttons by role and style, so the
        // order in which they were added would prove nothing.
        EXPECT_EQ(shown, order);
        EXPECT_EQ(text, u"Файл «IMG_0001.JPG» уже существует."_s);
    }
}
