#pragma once

#include "files/FileOperationError.h"
#include "model/PhotoTrashPlan.h"
#include "model/Root.h"
#include "platform/TrashMover.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One execution of a trash plan, without threads or the store: every file's folder is opened once from
// its added folder, checked to be the folder that was added, without following links, its content is checked
// against the plan's SHA-256 through a descriptor, the file is moved to the Trash from that folder only while
// it is still the file that was checked, and each moved file gets a receipt. A failing file never stops the
// run; it becomes one line of the result. When receipts cannot be recorded at all, nothing is moved.
class PhotoTrashRun
{
public:
    using MoveToTrash = std::function<TrashMover::Outcome(const QString &path)>;

    struct Hooks
    {
        // Status text and fraction for the file about to be worked on; called at most once per
        // `progressInterval` seconds, and always for the first and the last file.
        std::function<void(const QString &status, double fraction)> progress = {};
        // Seconds of a monotonic clock; empty: the system's.
        std::function<double()> uptime = {};
        // The Trash; empty: the platform's.
        MoveToTrash moveToTrash = {};
        // Called between a file's content check and the look at its name before the move, the window
        // in which another program could swap the file; tests change the file there.
        std::function<void(const PhotoTrashItem &item)> checked = {};
        // Called after that look, right before the move: tests swap the file's folder there.
        std::function<void(const PhotoTrashItem &item)> beforeMove = {};
    };
    // The added folder of each photo by its id, from which its folder is opened as that folder was
    // added; a photo not named here is reached from its own folder.
    using AddedFolders = QHash<QString, Root>;

    static constexpr double progressInterval = 0.12;

    // Runs the whole plan and answers the error lines ("file name: reason"), in processing order.
    static QStringList run(const PhotoTrashPlan &plan, const Hooks &hooks,
                           const AddedFolders &addedFolders = {});

    struct ItemOutcome
    {
        std::optional<FileOperationError> error = {};
        // Where the file lies in the Trash; set only when it was moved and the Trash named the place.
        QString inTrash = {};
    };
    // Checks one file and moves it to the Trash when it is still the content the user confirmed.
    static ItemOutcome moveItem(const PhotoTrashItem &item, const Root &addedFolder, const Hooks &hooks);

    // The texts of the run's own failures.
    static QString changedSinceConfirmation();
    static QString changedDuringCheck();
};
