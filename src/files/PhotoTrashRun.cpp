#include "files/PhotoTrashRun.h"

#include "files/FileIdentity.h"
#include "files/MonotonicClock.h"
#include "files/TrashReceipts.h"
#include "platform/Sha256.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

QString PhotoTrashRun::changedSinceConfirmation()
{
    return QStringLiteral("Файл изменился после подтверждения; удаление отменено.");
}

QString PhotoTrashRun::changedDuringCheck()
{
    return QStringLiteral("Файл изменился во время проверки; удаление отменено.");
}

PhotoTrashRun::ItemOutcome PhotoTrashRun::moveItem(const PhotoTrashItem &item, const Hooks &hooks)
{
    const QByteArray path = QFile::encodeName(item.path);
    // Without following a final link, and without blocking on a pipe or device put in its place.
    const Descriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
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
    const Sha256::FileDigest digest = Sha256::ofDescriptor(file.get());
    if (digest.error != 0)
        return {FileOperationError::system(digest.error)};
    if (digest.hex != item.hash)
        return {FileOperationError::fileChanged(changedSinceConfirmation())};
    if (hooks.checked)
        hooks.checked(item);
    // The name must still lead to the very file that was read, unchanged while it was read.
    const std::optional<FileIdentity> read = FileIdentity::ofDescriptor(file.get());
    const std::optional<FileIdentity> named = FileIdentity::ofPathNoFollow(path.constData());
    if (!read || !named || !(*read == before) || !(*named == before))
        return {FileOperationError::fileChanged(changedDuringCheck())};
    const TrashMover::Outcome moved =
        hooks.moveToTrash ? hooks.moveToTrash(item.path) : TrashMover::move(item.path);
    if (!moved.moved)
        return {FileOperationError::system(moved.error)};
    if (moved.inTrash.isEmpty())
        return {FileOperationError::cannotComplete(QStringLiteral("Корзина не вернула путь к файлу."))};
    return {std::nullopt, moved.inTrash};
}

QStringList PhotoTrashRun::run(const PhotoTrashPlan &plan, const Hooks &hooks)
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
        ItemOutcome outcome = moveItem(item, hooks);
        if (!outcome.error)
            outcome.error = receipts.record({item.id, outcome.inTrash});
        if (outcome.error)
            errors.append(fileName(item.path) + QStringLiteral(": ") + outcome.error->description);
    }
    return errors;
}
