/*
 * Checks how a QFileDialog is set up for choosing folders or a single image. prepare receives the
 * dialog, its texts with an optional start path, and the kind of choice; the tests then read the
 * dialog's state or drive it as a user would. Several of them reach into the dialog's inner
 * widgets and models by Qt's object names, column numbers and types. Directory contents arrive
 * asynchronously, so whatever depends on them is waited for.
 */
#include "kit/FileDialogStorePanels.h"

#include "support/EventLoopWait.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(FileDialogStorePanels, FolderChoiceAllowsSeveralFoldersAndShowsTheMessage)
{
    widgetTestApplication();
    QFileDialog dialog;
    // The braces hold the title, the accept button's label and the message. A fourth entry, used
    // further down, is the start path.
    FileDialogStorePanels::prepare(dialog,
                                   {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"),
                                    QStringLiteral("Можно выбрать несколько папок.")},
                                   FileDialogStorePanels::Choice::folders);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбери папки с фотографиями"));
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Добавить"));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    const QList<QAbstractItemView *> views = dialog.findChildren<QAbstractItemView *>();
    // Without this an empty list would let the loop below pass without checking a single view.
    ASSERT_FALSE(views.isEmpty());
    // The Directory mode by itself stands for one folder, so choosing several rests on the
    // selection mode. The dialog has a list and a detail view, and both need it because the user
    // can switch.
    for (const QAbstractItemView *view : views)
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    const auto *message = dialog.findChild<QLabel *>(QStringLiteral("panelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Можно выбрать несколько папок."));
}

TEST(FileDialogStorePanels, ImageChoiceTakesOneExistingImageFile)
{
    widgetTestApplication();
    QFileDialog dialog;
    FileDialogStorePanels::prepare(dialog, {QStringLiteral("Выбери исходный файл для a.jpg"), {}, {}},
                                   FileDialogStorePanels::Choice::imageFile);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog.nameFilters().constFirst().contains(QStringLiteral("*.heic")));
    // An empty message creates no label at all, so the panel gets no blank row.
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("panelMessage")), nullptr);
}

TEST(FileDialogStorePanels, APanelOpensInTheNearestFolderOfItsStartPathThatExists)
{
    widgetTestApplication();
    QTemporaryDir temporary;
    const QString photos = temporary.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The expected fallback is worked out for the machine running the test, which may have no
    // pictures folder.
    const QString standard = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    const struct
    {
        QString startPath;
        QString opened;
    } cases[] = {
        {photos, photos},
        {photos + QStringLiteral("/2020/лето"), photos},
        {{}, standard},
    };
    // In the second row neither "2020" nor the folder inside it exists, so the search climbs two
    // levels and stops at photos. An empty path has nothing to climb and gives the standard
    // folder.
    for (const auto &each : cases)
        EXPECT_EQ(FileDialogStorePanels::startFolder(each.startPath), each.opened)
            << each.startPath.toStdString();

    QFileDialog dialog;
    FileDialogStorePanels::prepare(dialog, {QStringLiteral("Выбери исходный файл для a.jpg"), {}, {}, photos},
                                   FileDialogStorePanels::Choice::imageFile);
    // Both sides are resolved to canonical paths, because the temporary folder may be reached
    // through a symbolic link.
    EXPECT_EQ(QFileInfo(dialog.directory().path()).canonicalFilePath(),
              QFileInfo(photos).canonicalFilePath());
}

// The panels open in the user's own folders, never in the folder the program was started from.
TEST(FileDialogStorePanels, OpensInThePicturesFolderOrElseTheHomeFolder)
{
    widgetTestApplication();
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // The user's folder settings are looked up under this directory. Pointing it at an empty place
    // keeps the real user's settings out, so the pictures folder resolves to Pictures in the
    // temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QString startedFrom = QDir::currentPath();
    // The working directory is moved to a folder that is neither of the expected ones, so a dialog
    // opening there by default would be noticed.
    QDir::setCurrent(QDir::tempPath());

    QFileDialog withoutPictures;
    FileDialogStorePanels::prepare(withoutPictures, {QStringLiteral("Выбери папки"), {}, {}},
                                   FileDialogStorePanels::Choice::folders);
    const QString openedAtHome = withoutPictures.directory().absolutePath();
    // Created between the two dialogs, so the second must look at the disk again and cannot reuse
    // the first answer.
    QDir(home.path()).mkdir(QStringLiteral("Pictures"));
    QFileDialog withPictures;
    FileDialogStorePanels::prepare(withPictures, {QStringLiteral("Выбери папки"), {}, {}},
                                   FileDialogStorePanels::Choice::folders);
    const QString openedInPictures = withPictures.directory().absolutePath();

    // Directory and environment belong to the whole process and are put back before the checks;
    // the results were already copied into strings.
    QDir::setCurrent(startedFrom);
    qputenv("HOME", savedHome);
    // A null value means the variable was not set. Writing it back would leave it set but empty,
    // so it is removed instead.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    EXPECT_EQ(openedAtHome, home.path());
    EXPECT_EQ(openedInPictures, home.filePath(QStringLiteral("Pictures")));
}

// The folder panel's list: dates in Russian whatever the desktop's locale.
TEST(FileDialogStorePanels, DatesInThePanelAreRussian)
{
    widgetTestApplication();
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Лето")));
    QFileDialog dialog;
    FileDialogStorePanels::prepare(dialog, {QStringLiteral("Выбери папки"), {}, {}},
                                   FileDialogStorePanels::Choice::folders);
    dialog.setDirectory(root.path());
    QAbstractItemModel *shown = dialog.proxyModel();
    // The dates come from a proxy model that prepare puts between the file system model and the
    // views; without one the calls below would use a null pointer.
    ASSERT_NE(shown, nullptr);
    auto *files = qobject_cast<QFileSystemModel *>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    // The index found in the file system model must be translated, since an index is valid only in
    // the model that made it.
    const QModelIndex parent = dialog.proxyModel()->mapFromSource(files->index(root.path()));
    // QFileSystemModel reads a folder in a background thread, so the single row appears some time
    // after setDirectory.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->rowCount(parent) == 1; }));
    const QDateTime modified = QFileInfo(root.filePath(QStringLiteral("Лето"))).lastModified();
    // Column 3 of QFileSystemModel is the modification date.
    EXPECT_EQ(shown->index(0, 3, parent).data().toString(),
              QLocale(QLocale::Russian, QLocale::Russia).toString(modified, QLocale::ShortFormat));
}

// At the size the panel opens with, every column of the folder list shows whole: the Russian
// titles and dates fit, and the name column takes what is left rather than pushing the date out.
TEST(FileDialogStorePanels, TheDetailColumnsFitThePanelAsItOpens)
{
    widgetTestApplication();
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Лето на даче")));
    for (const auto choice :
         {FileDialogStorePanels::Choice::folders, FileDialogStorePanels::Choice::imageFile}) {
        SCOPED_TRACE(int(choice));
        QFileDialog dialog;
        FileDialogStorePanels::prepare(dialog, {QStringLiteral("Выбери папки"), {}, {}, root.path()}, choice);
        // Only the detail view has columns, so it is selected before showing.
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        // Lets the show and resize events run, since the header's sections have their final widths
        // only after that.
        QApplication::processEvents();
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->isVisible());
        QHeaderView *header = list->header();
        ASSERT_GE(header->count(), 4);
        // Day, month, hour and minute all have two digits, so the sample is as long as a date in
        // this format gets.
        const QString date =
            QLocale(QLocale::Russian, QLocale::Russia)
                .toString(QDateTime(QDate(2025, 12, 31), QTime(23, 59)), QLocale::ShortFormat);
        EXPECT_GT(header->sectionSize(3), list->fontMetrics().horizontalAdvance(date));
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(column);
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title));
            // A section's right edge is its position in the viewport plus its size. Beyond the
            // viewport's width the column would be cut off or need scrolling.
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                      header->viewport()->width());
        }
    }
}

// A folder's path typed into the panel opens Qt's completion list; the first click on "Добавить" then
// closes the list and adds the folder, as it does with no list open.
TEST(FileDialogStorePanels, TheFirstClickOnTheButtonAfterTypingAPathAddsTheFolder)
{
    widgetTestApplication();
    QTemporaryDir temporary;
    // Typed key by key, so in letters the test keyboard has.
    const QString folder = temporary.filePath(QStringLiteral("dacha"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFileDialog dialog;
    FileDialogStorePanels::prepare(
        dialog,
        {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"), {}, temporary.path()},
        FileDialogStorePanels::Choice::folders);
    // open returns at once, unlike exec, so the test can go on and send keys and clicks.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(path && path->completer());
    QWidget *list = path->completer()->popup();
    // Typed as the user types it, once the panel has read the folder it opened in.
    auto *files = dialog.findChild<QFileSystemModel *>();
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitUntil([&] { return files->index(folder).isValid(); }));
    QTest::keyClicks(path, folder);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); })) << "no completion list to close";
    QPushButton *add = nullptr;
    // The label is searched for rather than compared, because a button's text can also carry a
    // mnemonic mark.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text().contains(QStringLiteral("Добавить")))
            add = button;
    ASSERT_TRUE(add);
    // Through the window, as the window system delivers it while the list holds the pointer.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, add->mapTo(&dialog, add->rect().center()));
    // Accepting hides the dialog. If the click were spent on closing the completion list, the
    // dialog would stay visible and this wait would time out.
    ASSERT_TRUE(waitUntil([&] { return !dialog.isVisible(); })) << "the click only closed the list";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Exactly the typed folder is returned, not the start folder and not both.
    EXPECT_EQ(dialog.selectedFiles(), QStringList{folder});
}
