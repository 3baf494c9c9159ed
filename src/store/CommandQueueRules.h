#pragma once

#include "store/BackendCommand.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The store's state that decides what becomes of a command asked for.
struct CommandQueueState
{
    // The application itself moves photo files to the Trash or copies them out.
    bool recycling = false;
    // A backend process was started and has not been finished by the store yet.
    bool processStarted = false;
    // That process has not exited yet, so a terminate signal still reaches it.
    bool processRunning = false;
    bool runningFileSync = false;
    bool refreshingSuggestions = false;
    bool syncing = false;
    // Decision keys sent or queued and not finished.
    QSet<QString> pendingDecisionIDs = {};
    // The waiting commands, oldest first.
    QList<QStringList> queued = {};
};

// What becomes of one command asked for, and how the running work makes room for it.
struct CommandQueueDecision
{
    enum class Placement
    {
        // The store is idle: the command starts now.
        start,
        // Photo files are being moved or copied: the command waits at the back of the queue.
        hold,
        // A process runs: the command waits at the back of the queue.
        enqueue,
        // A process runs: the command takes the place of the waiting commands of its kind
        // (`replacedQueued`) and waits at the back of the queue.
        merge,
        // Nothing is run or queued.
        drop,
    };

    Placement placement = Placement::drop;
    // Positions in the queue of the commands a merge removes, ascending.
    QList<qsizetype> replacedQueued = {};
    // The decision key that becomes pending now.
    std::optional<QString> pendingKey = {};
    // Name proposals are stale: a refresh was held back or is cut short.
    bool suggestionsNeedRefresh = false;
    // An automatic file synchronisation is to run once the store is idle.
    bool resumeFileSync = false;
    // The running file synchronisation is asked to finish its current file and end.
    bool yieldFileSync = false;
    // The running process is sent the terminate signal.
    bool terminateRunning = false;

    friend bool operator==(const CommandQueueDecision &, const CommandQueueDecision &) = default;
};

// The queue rules of Store::run, in their fixed order: hold while the application works on photo
// files, drop a decision already under way, queue, merge or drop while a process runs (making room for
// a waiting foreground command), else start.
class CommandQueueRules
{
public:
    // `fromQueue`: the command comes from the queue, so its decision key is already pending.
    static CommandQueueDecision decide(const BackendCommand &command, bool fromQueue,
                                       const CommandQueueState &state);
};
