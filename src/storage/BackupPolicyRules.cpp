/*
 * Holds the rules and texts for editing the automatic-backup policy, as static functions without
 * shared state. Most decisions compare two policies, the edited one and the one in force, while
 * estimate() sets the edited limits against the snapshot size in the storage report. Policy sizes
 * are in bytes, but the offered choices and their labels are in mebibytes, so a caller has to
 * convert between them.
 */
#include "storage/BackupPolicyRules.h"

#include "model/CountText.h"
#include "model/RecordJson.h"
#include "storage/StorageFormat.h"
#include "store/BackendProtocol.h"

#include <QDir>
#include <algorithm>
#include <limits>

StoragePolicy BackupPolicyRules::initialPolicy()
{
    return {.enabled = true, .maxCopies = 3, .maxBytes = 512 * mebibyte};
}

const QList<qint64> &BackupPolicyRules::sizeChoices()
{
    static const QList<qint64> choices = {128, 256, 512, 1024, 2048, 5120, 10240};
    return choices;
}

QString BackupPolicyRules::sizeChoiceLabel(qint64 mebibytes)
{
    // The division drops any remainder, which costs nothing for the offered sizes: those above
    // 1023 are multiples of 1024, so 5120 reads "5 ГБ".
    if (mebibytes <= 1023)
        return QString::number(mebibytes) + QStringLiteral(" МБ");
    return QString::number(mebibytes / 1024) + QStringLiteral(" ГБ");
}

QString BackupPolicyRules::copiesLabel(qint64 copies)
{
    return countText(copies, Nouns::copies);
}

QString BackupPolicyRules::copiesSuffix(qint64 copies)
{
    return u' ' + countedNoun(copies, Nouns::copies);
}

qint64 BackupPolicyRules::clampedCopies(qint64 copies)
{
    return std::clamp(copies, fewestCopies, mostCopies);
}

std::optional<BackupPolicyRules::Estimate> BackupPolicyRules::estimate(const StorageInfo &report,
                                                                       const StoragePolicy &edited)
{
    // An unknown size gives no estimate, and turning away zero also protects the division below.
    if (!report.estimatedSnapshotBytes || *report.estimatedSnapshotBytes <= 0)
        return std::nullopt;
    const qint64 snapshot = *report.estimatedSnapshotBytes;
    const qint64 copies = edited.maxCopies;
    // Whole copies that fit in the size limit, at most the number asked for and at least 1. With 3
    // copies, a limit of 512 MiB and a snapshot of 200 MiB, 512 / 200 gives 2, so the estimate is
    // marked short.
    const qint64 fitting = std::max<qint64>(1, std::min(copies, edited.maxBytes / snapshot));
    qint64 needed = 0;
    // A product too large for 64 bits is shown as the largest value instead of wrapping round.
    if (__builtin_mul_overflow(copies, snapshot, &needed))
        needed = std::numeric_limits<qint64>::max();
    const QString count = QString::number(copies);
    Estimate estimate;
    estimate.text =
        QStringLiteral("При размере одной копии около ") + byteCountText(snapshot) +
        QStringLiteral(" в выбранные ограничения помещается примерно ") + QString::number(fitting) +
        QStringLiteral(" из ") + count + QStringLiteral(". Для ") + count + u' ' +
        countedNoun(copies, Nouns::copiesGenitive) + QStringLiteral(" нужно около ") + byteCountText(needed) +
        QStringLiteral(". Это оценка по последнему резерву; общие блоки файловой системы в лимите не "
                       "вычитаются.");
    estimate.short_ = fitting < copies;
    return estimate;
}

bool BackupPolicyRules::limitsEnabled(const StoragePolicy &edited, const StoragePolicy &inForce)
{
    // The policy in force counts too, so that switching backups off can still be saved.
    return edited.enabled || inForce.enabled;
}

bool BackupPolicyRules::saveEnabled(const StoragePolicy &edited, const StoragePolicy &inForce, bool busy,
                                    bool syncing)
{
    return !busy && !syncing && edited != inForce && limitsEnabled(edited, inForce);
}

QStringList BackupPolicyRules::saveCommand(const StoragePolicy &edited)
{
    return {Command::storagePolicy, QString::fromUtf8(encodedJson(edited))};
}

QString BackupPolicyRules::locationNote(const QString &catalogFolder, const QString &home)
{
    QString folder = QDir::cleanPath(QDir(catalogFolder).filePath(QStringLiteral("backups")));
    const QString cleanHome = QDir::cleanPath(home);
    // The slash after the home path keeps "/home/user2" from matching the home "/home/user", while
    // "/home/user/catalog/backups" becomes "~/catalog/backups". An empty or root home is left out
    // because it would match every absolute path.
    if (!cleanHome.isEmpty() && cleanHome != QStringLiteral("/") &&
        (folder == cleanHome || folder.startsWith(cleanHome + QLatin1Char('/'))))
        folder = QLatin1Char('~') + folder.mid(cleanHome.size());
    return QStringLiteral("Автоматические резервные копии базы: ") + folder +
           QStringLiteral("/\nЧтобы открыть нужную копию, нажми «Файловый менеджер» рядом с ней. Ручные "
                          "копии показаны на "
                          "отдельной вкладке.");
}
