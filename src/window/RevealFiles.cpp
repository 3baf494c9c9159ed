/*
 * Builds the callbacks that show files in the file manager, and the texts for when a folder cannot
 * be shown. A callback passes its paths to the reveal object, which answers with a folder; that
 * folder becomes the store's error.
 */
#include "window/RevealFiles.h"

#include "store/Store.h"

#include <QDir>
#include <QPointer>

std::function<void(const QStringList &paths)> RevealFiles::reportingTo(Store &store, FileManagerReveal reveal)
{
    // The file manager may answer after the window has gone.
    QPointer<Store> reported = &store;
    // The callback owns the moved-in reveal object, so it does not depend on this call's arguments
    // staying alive.
    return [reveal = std::move(reveal), reported](const QStringList &paths) {
        reveal.reveal(paths, [reported](const QString &folder) {
            if (reported)
                reported->setError(refusal(folder));
        });
    };
}

std::function<void(const QString &path)> RevealFiles::oneReportingTo(Store &store, FileManagerReveal reveal)
{
    // Wrapping the path in a one-element list keeps a single route for reporting refusals.
    return [many = reportingTo(store, std::move(reveal))](const QString &path) { many({path}); };
}

QString RevealFiles::refusal(const QString &folder)
{
    return QStringLiteral("Не удалось показать файл: на компьютере не выбрана программа для папок. "
                          "Файл находится в папке ") +
           QDir::toNativeSeparators(folder) + u'.';
}

QString RevealFiles::catalogFolderRefusal(const QString &folder)
{
    return QStringLiteral("Не удалось открыть папку каталога: на компьютере не выбрана программа для папок. "
                          "Папка каталога: ") +
           QDir::toNativeSeparators(folder) + u'.';
}
