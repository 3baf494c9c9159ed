#include "store/SelectionFiles.h"

#include "platform/SystemErrorText.h"
#include "store/BackendProtocol.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

SelectionFiles::SelectionFiles(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

QString SelectionFiles::defaultFolder()
{
    // Qt makes sure the runtime directory is ours and private, falling back to one it creates.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::homePath() + QStringLiteral("/.cache");
    return runtime + QStringLiteral("/kestrela-selections");
}

// The folder exists, is a real directory owned by us and private; a folder someone else made or a
// symbolic link in its place is refused rather than used.
QString SelectionFiles::preparedFolder(QString *error) const
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("Не удалось создать папку для временных файлов %1. %2")
                     .arg(m_folder, systemErrorText(errno));
        return {};
    }
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        *error =
            QStringLiteral("Папка для временных файлов %1 недоступна или принадлежит другому пользователю.")
                .arg(m_folder);
        return {};
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("Не удалось закрыть доступ к папке для временных файлов %1.").arg(m_folder);
        return {};
    }
    return m_folder;
}

SelectionFiles::Written SelectionFiles::write(const QByteArray &json) const
{
    Written result;
    const QString folder = preparedFolder(&result.error);
    if (folder.isEmpty())
        return result;
    const QString name = QString(SelectionFile::prefix) +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".json");
    const QString path = QDir(folder).absoluteFilePath(name);
    if (const int failure = writeAtomically(QFile::encodeName(path), json)) {
        result.error =
            QStringLiteral("Не удалось записать файл выбора %1. %2").arg(path, systemErrorText(failure));
        return result;
    }
    result.path = path;
    return result;
}

int SelectionFiles::writeAtomically(const QByteArray &path, const QByteArray &bytes)
{
    // Under a temporary name (mode 0600) beside the file, then renamed into place, so the backend never
    // reads half a file. By hand rather than through QSaveFile: a failure is told by its error number.
    QByteArray temporary = path + QByteArrayLiteral(".XXXXXX");
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return errno;
    int failure = 0;
    for (qsizetype written = 0; !failure && written < bytes.size();) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            failure = count < 0 ? errno : EIO;
        else
            written += count;
    }
    // Not synced to the disk: the backend reads it at once from the page cache, and a crash makes the
    // command that would read it moot. A sync held the window for as long as a busy disk took.
    if (::close(descriptor) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.constData(), path.constData()) != 0)
        failure = errno;
    if (failure)
        ::unlink(temporary.constData());
    return failure;
}
