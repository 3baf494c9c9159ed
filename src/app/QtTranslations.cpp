#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt 6 that its Russian translation (qt6-translations-l10n) does not have yet.
class MissingQtTexts : public QTranslator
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
    QCoreApplication::installTranslator(new MissingQtTexts(translator));
    QCoreApplication::installTranslator(translator);
    return translator;
}
