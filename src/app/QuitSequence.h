#pragma once

#include "store/TimerSource.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Store;

// What quitting waits for. Files being moved to the Trash or copied out are never cut off, nor is a
// command whose row says it is finished before quitting (the one that drops the moved photos'
// records: stopped, it would leave records of files already in the Trash); any other running backend
// command is asked to stop, as the stop control does; then the program ends.
enum class QuitStep
{
    quit,
    stopCommand,
    waitForFiles,
};

struct QuitState
{
    bool processRunning = false;
    bool recycling = false;
    bool copyingPhotos = false;
    bool runningCommandFinishesFirst = false;
};

inline QuitStep nextQuitStep(const QuitState &state)
{
    if (state.recycling || state.copyingPhotos || state.runningCommandFinishesFirst)
        return QuitStep::waitForFiles;
    if (state.processRunning)
        return QuitStep::stopCommand;
    return QuitStep::quit;
}

// Runs the steps of `nextQuitStep` against the store until the way is clear, then reports it once.
// The store's signals move it on; while a command is being stopped it also looks again on a timer,
// and a backend that ignores the stop request is given up on after `stopLimit`.
class QuitSequence : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{100};
    static constexpr std::chrono::milliseconds stopLimit{10000};

    explicit QuitSequence(TimerSource &timers, QObject *parent = nullptr);
    ~QuitSequence() override;

    // Starts the sequence; a request while one runs changes nothing. The store may be absent.
    void request(Store *store);
    bool running() const { return m_running; }

Q_SIGNALS:
    // Nothing holds the program any more.
    void finished();

private:
    void advance();
    void finish();

    TimerSource &m_timers;
    QPointer<Store> m_store;
    bool m_running = false;
    const void *m_stoppedProcess = nullptr;
    std::unique_ptr<PendingTimer> m_poll;
    std::unique_ptr<PendingTimer> m_limit;
    QList<QMetaObject::Connection> m_storeConnections;
};
