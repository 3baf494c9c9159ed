/*
 * Checks the Russian texts that Qt's own dialogs and widgets show once installQtTranslations() has
 * run. One test asks for single strings before and after installing; the other builds a real
 * folder panel and searches its visible texts for an unwanted word. Both skip when Qt's Russian
 * file is not installed, and both own the returned translator, whose destruction takes it out of
 * the application again.
 */
#include "app/QtTranslations.h"

#include "kit/FileDialogStorePanels.h"
#include "support/WidgetTestApplication.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

bool qtRussianInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                         QStringLiteral("/qtbase_ru.qm"));
}

} // namespace

TEST(QtTranslations, QtsOwnTextsComeOutRussianWhenInstalled)
{
    if (!qtRussianInstalled())
        GTEST_SKIP() << "Qt's Russian translations (qt6-translations-l10n) are not installed";
    // With no translator installed, translate() returns the source text. This shows that the
    // Russian below comes from the call under test and not from a translator left installed
    // earlier.
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    const std::unique_ptr<QTranslator> translator(installQtTranslations(widgetTestApplication()));
    ASSERT_NE(translator, nullptr);
    // The file panels' labels and the line edit's context menu.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Отменить действие"));

    // The file panels' kinds of item, which Qt's Russian file lacks.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Папка"));
}

// "Каталог" is the program's word for its own database: the folder panel names a folder "папка", as
// every other text of the program does, and speaks to the user as "ты".
TEST(QtTranslations, TheFolderPanelSaysPapkaNotKatalog)
{
    if (!qtRussianInstalled())
        GTEST_SKIP() << "Qt's Russian translations (qt6-translations-l10n) are not installed";
    const std::unique_ptr<QTranslator> translator(installQtTranslations(widgetTestApplication()));
    ASSERT_NE(translator, nullptr);
    // Built after the translator is installed, so that its labels are already Russian when they
    // are read.
    QFileDialog dialog;
    FileDialogStorePanels::prepare(
        dialog, {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"), QString()},
        FileDialogStorePanels::Choice::folders);
    const auto *name = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Папка:"));
    // Gathers texts from labels, buttons with their tooltips, and combo box entries, since the
    // word could turn up in any of them.
    QStringList shown;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        shown << label->text();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        shown << button->text() << button->toolTip();
    for (const QComboBox *box : dialog.findChildren<QComboBox *>())
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
    // Searching for part of the word also catches inflected forms such as "каталога".
    for (const QString &text : std::as_const(shown))
        EXPECT_FALSE(text.contains(QStringLiteral("аталог"), Qt::CaseInsensitive)) << text.toStdString();
    // This message is not among the panel's texts gathered above, so it is looked up directly. The
    // source text must match Qt's exactly, line breaks included, and %1 must survive for the name
    // to be filled in.
    EXPECT_EQ(
        QCoreApplication::translate(
            "QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given."),
        QStringLiteral("%1\nПапка не найдена.\nПроверь, верно ли указано её имя."));
}
