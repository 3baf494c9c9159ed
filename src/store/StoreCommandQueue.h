#pragma once

#include "store/BackendProcess.h"
#include "store/StatusHold.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class AutomaticFileSync;
class BackendCommand;
class FileSyncYield;
class Store;
class StoreSchedules;
struct CommandEnd;
struct StoreSetup;

// The store's commands to the backend, one process at a time: carries out what `CommandQueueRules`
// decides for each command (start, hold, queue, merge, drop, yield or terminate the running one),
// publishes the start and the end of every process with its failure, and, once the store is idle,
// starts what waits: the queued commands first, then a due automatic synchronisation, else the
// proposals' schedule.
class StoreCommandQueue
{
public:
    StoreCommandQueue(Store &store, const StoreSetup &setup, StoreSchedules &schedules,
                      AutomaticFileSync &automaticSync, FileSyncYield &yield);

    // The running backend process, or null when the store is idle.
    BackendProcess *process() const { return m_process.get(); }
    // The name of the command the running process carries out; empty while none runs.
    const QString &runningCommand() const { return m_runningCommand; }
    // The commands waiting for the running one, in the order they will start.
    const QList<QStringList> &waiting() const { return m_waiting; }
    bool runningFileSync() const { return m_runningFileSync; }

    void run(const QStringList &arguments, bool fromQueue);
    void runDeferred();
    // Stops the running backend process; only this kind of stop is reported as a stop.
    void terminateProcess();
    // Asks the running synchronisation to end after its current file, for a waiting command.
    void requestFileSyncYield();
    void finishFileSyncYield();

private:
    void start(const QStringList &arguments);
    void launched();
    void launchFailed(const std::optional<QString> &decisionKey, bool background, bool flush,
                      const QString &error);
    void commandEnded(const std::optional<QString> &decisionKey, const CommandEnd &end);
    void endRunningProcess(const std::optional<QString> &decisionKey);
    void reportFailure(const CommandEnd &end, bool stoppedByStore);
    // A status of `command` (`StatusHold`).
    void showStatus(const BackendCommand &command, const QString &text, StatusHold::Kind kind);

    Store &m_store;
    const StoreSetup &m_setup;
    StoreSchedules &m_schedules;
    AutomaticFileSync &m_automaticSync;
    FileSyncYield &m_yield;
    std::shared_ptr<BackendProcess> m_process;
    QString m_runningCommand;
    QList<QStringList> m_waiting;
    bool m_runningFileSync = false;
    bool m_startedAny = false;
};
