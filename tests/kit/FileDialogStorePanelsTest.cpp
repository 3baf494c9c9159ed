#include "kit/FileDialogStorePanels.h"

#include "support/WidgetTestApplication.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDialogStorePanels, FolderChoiceAllowsSeveralFoldersAndShowsTheMessage)
{
    widgetTestApplication();
    QFileDialog dialog;
    FileDialogStorePanels::prepare(dialog,
                                   {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"),
                                    QStringLiteral("Можно выбрать несколько папок.")},
                                   FileDialogStorePanels::Choice::folders);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выбери папки с фотографиями"));
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Добавить"));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    const QList<QAbstractItemView *> views = dialog.findChildren<QAbstractItemView *>();
    ASSERT_FALSE(views.isEmpty());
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
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("panelMessage")), nullptr);
}

TEST(FileDialogStorePanels, APanelOpensInTheNearestFolderOfItsStartPathThatExists)
{
    widgetTestApplication();
    QTemporaryDir temporary;
    const QString photos = temporary.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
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
    for (const auto &each : cases)
        EXPECT_EQ(FileDialogStorePanels::startFolder(each.startPath), each.opened)
            << each.startPath.toStdString();

    QFileDialog dialog;
    FileDialogStorePanels::prepare(dialog, {QStringLiteral("Выбери исходный файл для a.jpg"), {}, {}, photos},
                                   FileDialogStorePanels::Choice::imageFile);
    EXPECT_EQ(QFileInfo(dialog.directory().path()).canonicalFilePath(),
              QFileInfo(photos).canonicalFilePath());
}
