/*
 * Turns a photo's path into an open descriptor of its folder and the file's name, or into an
 * error. The added folder is opened first and compared with its recorded identity, then each
 * folder below it is opened inside the one before.
 */
#include "files/PhotoFolder.h"

#include "platform/AddedFolder.h"
#include "store/RootAvailabilityResult.h"

#include <QFile>
#include <QStringList>
#include <utility>

QString PhotoFolder::swapped()
{
    return QStringLiteral("Папка изменилась во время операции");
}

PhotoFolder PhotoFolder::open(const Root &root, const QString &photoPath, const QString &outcome)
{
    const auto refused = [](FileOperationError error) {
        return PhotoFolder{OpenDescriptor(), {}, std::move(error)};
    };
    // The closing slash keeps "/a/bc/x.jpg" out of the added folder "/a/b", and a root of "/" does
    // not become "//".
    const QString prefix = root.path.endsWith(QLatin1Char('/')) ? root.path : root.path + QLatin1Char('/');
    const auto outside = [&] {
        return refused(
            FileOperationError::cannotComplete(QStringLiteral("Файл лежит вне добавленной папки") + outcome));
    };
    if (!photoPath.startsWith(prefix) || photoPath.size() == prefix.size())
        return outside();
    // For the root "/p" and the photo "/p/2020/may/a.jpg" this leaves "2020" and "may" to open and
    // "a.jpg" as the name. A photo directly in the root leaves no parts, so the root's own
    // descriptor is the result.
    QStringList parts = photoPath.mid(prefix.size()).split(QLatin1Char('/'));
    const QByteArray name = QFile::encodeName(parts.takeLast());
    const std::optional<AddedFolder::Identity> recorded =
        root.identity ? AddedFolder::Identity::parse(*root.identity) : std::nullopt;
    // A folder on another device than recorded is its own only on its own drive, mounted anew.
    AddedFolder::Opened opened = AddedFolder::open(root.path, recorded, [&root] {
        return !root.volume.isEmpty() && RootAvailabilityResult::check(root).online;
    });
    for (qsizetype i = 0; opened.refusal == AddedFolder::Refusal::none && i < parts.size(); ++i) {
        const QByteArray inner = QFile::encodeName(parts.at(i));
        // A path such as "/p/../x.jpg" passes the prefix test above but would climb out of the
        // added folder here.
        if (inner.isEmpty() || inner == "." || inner == "..")
            return outside();
        AddedFolder::Opened next = AddedFolder::openInside(opened.folder.get(), inner);
        // Answered inside the loop so that the text speaks of a folder on the way; a swapped
        // refusal that reaches the switch concerns the added folder itself.
        if (next.refusal == AddedFolder::Refusal::swapped)
            return refused(FileOperationError::fileChanged(
                QStringLiteral("Папка на пути к файлу заменена ссылкой") + outcome));
        opened = std::move(next);
    }
    switch (opened.refusal) {
    case AddedFolder::Refusal::none:
        return {std::move(opened.folder), name, std::nullopt};
    case AddedFolder::Refusal::swapped:
        // A folder an earlier build added by a path through a link has no identity to have changed from.
        return refused(FileOperationError::fileChanged(
            (recorded
                 ? swapped()
                 : QStringLiteral("Путь к добавленной папке проходит через ссылку; добавь папку заново")) +
            outcome));
    case AddedFolder::Refusal::replaced:
        return refused(FileOperationError::fileChanged(
            QStringLiteral("На месте добавленной папки теперь другая папка; если это она, добавь её снова") +
            outcome));
    case AddedFolder::Refusal::system:
        break;
    }
    // The system's error stands alone, without the outcome text.
    return refused(FileOperationError::system(opened.error));
}
