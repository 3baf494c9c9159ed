#pragma once

#include "model/StorageInfo.h"
#include "model/StoragePolicy.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The automatic-backup policy as the storage window edits it: the choices it offers, when its
// controls work, the estimate of what fits, and the command that saves it.
class BackupPolicyRules
{
public:
    static constexpr qint64 mebibyte = 1024 * 1024;
    static constexpr qint64 fewestCopies = 1;
    static constexpr qint64 mostCopies = 50;

    // The editor's value before the first report: on, 3 copies, 512 МБ.
    static StoragePolicy initialPolicy();
    // The total size limits offered, in mebibytes, smallest first.
    static const QList<qint64> &sizeChoices();
    // "512 МБ" up to 1023 mebibytes, whole gibibytes above: "5 ГБ".
    static QString sizeChoiceLabel(qint64 mebibytes);
    // A number of copies as the user reads it: "3 копии".
    static QString copiesLabel(qint64 copies);
    // What the stepper shows after its number: " копии".
    static QString copiesSuffix(qint64 copies);
    static qint64 clampedCopies(qint64 copies);

    struct Estimate
    {
        QString text;
        // Fewer copies fit than were asked for: the text is shown as a warning.
        bool short_ = false;
    };
    // Present when the report knows the size of one automatic copy.
    static std::optional<Estimate> estimate(const StorageInfo &report, const StoragePolicy &edited);

    // The limits row works unless automatic backups are off both in the editor and in force.
    static bool limitsEnabled(const StoragePolicy &edited, const StoragePolicy &inForce);
    static bool saveEnabled(const StoragePolicy &edited, const StoragePolicy &inForce, bool busy,
                            bool syncing);
    // Without automatic copies only a manual backup can undo a damaged catalog.
    static bool warnsWithoutBackups(const StoragePolicy &edited) { return !edited.enabled; }

    static QStringList saveCommand(const StoragePolicy &edited);

    // Where the automatic copies lie, two lines: the "backups" folder of the run's catalog folder,
    // with the home folder written "~".
    static QString locationNote(const QString &catalogFolder, const QString &home);
};
