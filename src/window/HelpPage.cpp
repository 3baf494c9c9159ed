/*
 * Locates the help page in the resources folder, hands it to a caller-supplied opener and words
 * the refusal that tells where it lies.
 */
#include "window/HelpPage.h"

#include <QDir>
#include <QFileInfo>

QString HelpPage::path(const QString &resourcesFolder)
{
    return QDir(resourcesFolder).filePath(fileName);
}

HelpPage::Outcome HelpPage::open(const QString &path, const std::function<bool(const QUrl &)> &openUrl)
{
    // An empty opener also counts as missing, since calling an empty std::function would throw.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !openUrl)
        return Outcome::missing;
    return openUrl(QUrl::fromLocalFile(path)) ? Outcome::opened : Outcome::refused;
}

QString HelpPage::refusal(const QString &path)
{
    return QStringLiteral("Не удалось открыть справку: на компьютере не выбрана программа для HTML-страниц. "
                          "Справку можно открыть в браузере из файла ") +
           QDir::toNativeSeparators(path) + u'.';
}
