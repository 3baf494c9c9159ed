#include "window/HelpPage.h"

#include <QDir>
#include <QFileInfo>

QString HelpPage::path(const QString &resourcesFolder)
{
    return QDir(resourcesFolder).filePath(fileName);
}

void HelpPage::open(const QString &path, const std::function<void(const QUrl &)> &openUrl)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || !openUrl)
        return;
    openUrl(QUrl::fromLocalFile(path));
}
