#include "files/PhotoTrashRun.h"

#include "files/FileIdentity.h"
#include "files/MonotonicClock.h"
#include "files/PhotoFolder.h"
#include "files/TrashReceipts.h"
#include "platform/OpenDescriptor.h"
#include "platform/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString PhotoTrashRun::changedSinceConfirmation()
{
    return QStringLiteral("Файл изменился после подтверждения; удаление отменено.");
}

QString PhotoTrashRun::changedDuringCheck()
{
    return QStringLiteral("Файл изменился во время проверки; удаление отменено.");
}

PhotoTrashRun::ItemOutcome PhotoTrashRun::moveItem(const PhotoTrashItem &item, const Root &addedFolder,
                                                   const Hooks &hooks)
{
    // The photo's folder, opened once from its added folder as that was added: every later look and the
    // move itself name the file inside that descriptor, so a folder swapped for a link meanwhile leads
    // nowhere else.
    PhotoFolder opened = PhotoFolder::open(addedFolder, item.path, QStringLiteral("; удаление отменено."));
    if (opened.error)
        return {opened.error};
    const OpenDescriptor folder = std::move(opened.folder);
    const QByteArray &name = opened.name;
    // Without following a final link, and without blocking on a pipe or device put in its place.
    const OpenDescriptor file(
        ::openat(folder.get(), name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ELOOP)
            return {FileOperationError::fileChanged(
                QStringLiteral("Файл заменён символической ссылкой; удаление отменено."))};
        return {FileOperationError::system(errno)};
    }
    struct stat facts;
    if (::fstat(file.get(), &facts) != 0)
        return {FileOperationError::system(errno)};
    const FileIdentity before = FileIdentity::of(facts);
    if (!S_ISREG(facts.st_mode))
        return {
            FileOperationError::cannotComplete(QStringLiteral("Это не обычный файл; удаление отменено."))};
    // The bytes it had when opened: a file that grows meanwhile ends the reading all the same.
    const Sha256::FileDigest digest = Sha256::ofDescriptorUpTo(file.get(), facts.st_size);
    if (digest.changedWhileRead)
        return {FileOperationError::fileChanged(changedDuringCheck())};
    if (digest.error != 0)
        return {FileOperationError::system(digest.error)};
    if (digest.hex != item.hash)
        return {FileOperationError::fileChanged(changedSinceConfirmation())};
    if (hooks.checked)
        hooks.checked(item);
    // The name must still lead to the very file that was read, unchanged while it was read.
    const std::optional<FileIdentity> read = FileIdentity::ofDescriptor(file.get());
    struct stat named;
    const bool stillNamed = ::fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (!read || !stillNamed || !(*read == before) || !(FileIdentity::of(named) == before))
        return {FileOperationError::fileChanged(changedDuringCheck())};
    if (hooks.beforeMove)
        hooks.beforeMove(item);
    const TrashMover::Outcome moved =
        hooks.moveToTrash ? hooks.moveToTrash(item.path) : TrashMover::moveAt(folder.get(), name, item.path);
    if (!moved.moved)
        return {FileOperationError::system(moved.error)};
    if (moved.inTrash.isEmpty())
        return {FileOperationError::cannotComplete(QStringLiteral("Корзина не вернула путь к файлу."))};
    return {std::nullopt, moved.inTrash};
}

QStringList PhotoTrashRun::run(const PhotoTrashPlan &plan, const Hooks &hooks,
                               const AddedFolders &addedFolders)
{
    // Nothing to move means nothing to record: an empty plan is done at once, whatever its receipts
    // file (the backend may not have made one).
    if (plan.items.isEmpty())
        return {};
    TrashReceipts receipts(plan);
    if (const auto refused = receipts.readiness())
        return {QStringLiteral("Квитанции плана нельзя записать, поэтому ни один файл не перемещён: ") +
                refused->description};
    const auto uptime = hooks.uptime ? hooks.uptime : monotonicSeconds;
    QStringList errors;
    std::optional<double> lastReport;
    const qsizetype count = plan.items.size();
    for (qsizetype i = 0; i < count; ++i) {
        const PhotoTrashItem &item = plan.items.at(i);
        const double now = uptime();
        if (!lastReport || now - *lastReport >= progressInterval || i == count - 1) {
            if (hooks.progress)
                hooks.progress(
                    QStringLiteral("Проверяю и перемещаю в Корзину: %1 из %2").arg(i + 1).arg(count),
                    double(i) / double(count));
            lastReport = now;
        }
        // A photo the catalog on show does not hold is reached from its own folder.
        const Root addedFolder = addedFolders.value(
            item.id,
            Root{.path = item.path.left(std::max<qsizetype>(item.path.lastIndexOf(QLatin1Char('/')), 1))});
        ItemOutcome outcome = moveItem(item, addedFolder, hooks);
        if (!outcome.error)
            outcome.error = receipts.record({item.id, outcome.inTrash});
        if (outcome.error)
            errors.append(fileName(item.path) + QStringLiteral(": ") + outcome.error->description);
    }
    return errors;
}
