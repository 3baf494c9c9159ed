#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt 6 that the program words itself: those its Russian translation (qt6-translations-l10n)
// does not have yet, and those of the file panels where it says "каталог", the program's word for its
// own database, for a folder, or addresses the user as "вы" where the program says "ты".
class OwnQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        struct Text
        {
            const char *context;
            const char *source;
            const char *russian;
        };
        static constexpr Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "Папка"},
            {"QAbstractFileIconProvider", "Drive", "Диск"},
            {"QAbstractFileIconProvider", "File", "Файл"},
            {"QAbstractFileIconProvider", "%1 File", "Файл %1"},
            {"QAbstractFileIconProvider", "Alias", "Ссылка"},
            {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
            {"QFileDialog", "Directory:", "Папка:"},
            {"QFileDialog", "Directories", "Папки"},
            {"QFileDialog", "Find Directory", "Найти папку"},
            {"QFileDialog", "Parent Directory", "Родительская папка"},
            {"QFileDialog", "Go to the parent directory", "Перейти в родительскую папку"},
            {"QFileDialog", "Could not delete directory.", "Не удалось удалить папку."},
            {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
             "%1\nПапка не найдена.\nПроверь, верно ли указано её имя."},
            {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\nФайл не найден.\nПроверь, верно ли указано его имя."},
            {"QFileSystemModel",
             "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no "
             "punctuation marks.",
             "<b>Имя «%1» не подходит.</b><p>Попробуй имя короче или без знаков препинания."},
        };
        for (const Text &text : texts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.russian);
        }
        return {};
    }
};

} // namespace

QTranslator *installQtTranslations(QCoreApplication &application)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    auto *translator = new QTranslator(&application);
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QLocale::setDefault(russian);
    QCoreApplication::installTranslator(translator);
    // Installed last, so asked first: its wording wins over Qt's.
    QCoreApplication::installTranslator(new OwnQtTexts(translator));
    return translator;
}
