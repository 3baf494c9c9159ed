/*
 * Persists the receipts of a trash plan in one of two ways, chosen by whether the plan names a
 * receipts file. With one, readiness and record both check its location and go through append;
 * without one, both rewrite the journal through writeJournal. An empty optional means success.
 */
#include "files/TrashReceipts.h"

#include "model/RecordJson.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder part of a path as written: links, "." and ".." are left as they are.
QString folderAsWritten(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

std::optional<FileOperationError> TrashReceipts::receiptsFileRule() const
{
    // Callers must have checked that the plan has a receipts file. For token "t1" the name has to
    // be "photo-trash-t1.receipts". Folders are compared as text, so "/a/./b" does not match
    // "/a/b".
    const QString &receipts = *m_plan.receipts;
    if (folderAsWritten(receipts) != folderAsWritten(m_plan.journal) ||
        lastComponent(receipts) !=
            QStringLiteral("photo-trash-") + m_plan.token + QStringLiteral(".receipts"))
        return FileOperationError::cannotComplete(
            QStringLiteral("Файл квитанций плана назван иначе или лежит не рядом с журналом плана."));
    return std::nullopt;
}

std::optional<FileOperationError> TrashReceipts::readiness()
{
    if (!m_plan.receipts)
        return writeJournal();
    if (auto broken = receiptsFileRule())
        return broken;
    return append({});
}

std::optional<FileOperationError> TrashReceipts::record(const PhotoTrashReceipt &receipt)
{
    if (!m_plan.receipts) {
        // The receipt stays in the working copy even if the write fails, so the next successful
        // rewrite includes it.
        m_plan.completed.append(receipt);
        return writeJournal();
    }
    if (auto broken = receiptsFileRule())
        return broken;
    // The leading newline ends any partial line an interrupted write left behind, so this receipt
    // still starts on a line of its own. Normally it leaves a blank line between records.
    return append('\n' + encodedJson(receipt) + '\n');
}

// Opens the existing receipts file (never creating it), appends `line` in one write, synchronises and
// closes. An empty line only proves the file can be opened for appending.
std::optional<FileOperationError> TrashReceipts::append(const QByteArray &line) const
{
    // A missing file fails here, as does a symbolic link in the last component, because of
    // O_NOFOLLOW.
    const int descriptor =
        ::open(QFile::encodeName(*m_plan.receipts).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return FileOperationError::system(errno);
    int failure = 0;
    qsizetype written = 0;
    // write may accept fewer bytes than asked; the loop goes on from where it stopped.
    while (written < line.size()) {
        const ssize_t count =
            ::write(descriptor, line.constData() + written, std::size_t(line.size() - written));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += count;
    }
    if (failure == 0 && !line.isEmpty() && ::fsync(descriptor) != 0)
        failure = errno;
    // The descriptor is closed on the failure path too, and an earlier error takes precedence over
    // one from close.
    if (::close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        return FileOperationError::system(failure);
    return std::nullopt;
}

std::optional<FileOperationError> TrashReceipts::writeJournal() const
{
    QSaveFile journal(m_plan.journal);
    // Cleared so that an old errno is not reported as the cause; if the failure sets none, a
    // fallback code is used.
    errno = 0;
    if (!journal.open(QIODevice::WriteOnly))
        return FileOperationError::system(errno != 0 ? errno : EACCES);
    const QByteArray text = encodedJson(m_plan);
    errno = 0;
    // The new text replaces the journal at commit. After a short write commit is skipped, and the
    // previous journal stays in place.
    if (journal.write(text) != text.size() || !journal.commit())
        return FileOperationError::system(errno != 0 ? errno : EIO);
    return std::nullopt;
}
