#include "app/QtTranslations.h"

#include "support/WidgetTestApplication.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslations, QtsOwnTextsComeOutRussianWhenInstalled)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's Russian translations (qt6-translations-l10n) are not installed";
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    const std::unique_ptr<QTranslator> translator(installQtTranslations(widgetTestApplication()));
    ASSERT_NE(translator, nullptr);
    // The file panels' labels and the line edit's context menu.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Отменить действие"));

    // The file panels' kinds of item, which Qt's Russian file lacks.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Папка"));
}
