#pragma once

#include "store/TimerSource.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class StoreState;

// The one rule of the status line for a result followed by more work. A result (what a command did,
// its counts and the files it could not read) stays readable for a while; the work that follows it
// waits its turn: the further progress of the same command (the face pass after a check's summary)
// and everything that work the store starts by itself and readings of file metadata report
// (`BackendCommand::isFollowUp`). When the time is up, the last text that waited is shown, itself
// held when it is a result. What the user's own command shows (its start, its progress, its result)
// or a failure shown directly takes the line at once; what waited is dropped then. Work the store
// started by itself that ends with nothing to say (a periodic check that found nothing) gives the line
// back as the user last saw it, though its progress showed meanwhile.
class StatusHold
{
public:
    enum class Kind
    {
        // What a command is doing; stale once it has ended.
        progress,
        // What a command did.
        result,
        // What a reading of a file's metadata found: it reports on the photo the inspector shows, so it
        // waits behind every other result and never replaces one, gives way at once to the next
        // reading, and goes again when the reading it reports is no longer shown.
        reading,
    };

    StatusHold(StoreState &state, TimerSource &timers, std::chrono::milliseconds holdTime);

    // A command starts: what it shows before its first result is its own.
    void commandStarted();
    // A text of the running command; `followUp` for work the store started by itself or a reading.
    void show(const QString &text, Kind kind, bool followUp);
    // The running command ended: its progress that still waits is dropped, and a command of the
    // user's keeps what it showed last readable; work of the store's own that showed only progress
    // puts back the text its progress replaced.
    void commandEnded(bool followUp);
    bool holding() const { return m_timer != nullptr; }
    // The reading last shown is no longer on show (no photo is selected): its line gives way to what
    // the line showed before it, and a reading that waits is dropped.
    void readingWithdrawn();

private:
    struct Waiting
    {
        QString text;
        Kind kind;
    };

    // Something other than the rule replaced the held text: nothing is held any more.
    void dropWhenReplaced();
    void hold(bool followUp, bool reading = false);
    void stopHolding();
    void release();
    // Shows the running command's progress, remembering the text it replaces first.
    void showProgress(const QString &text);
    // Shows a result or a reading.
    void showResult(const QString &text, Kind kind);

    StoreState &m_state;
    TimerSource &m_timers;
    std::chrono::milliseconds m_holdTime;
    QString m_held;
    // The held text is a result of work the store started by itself.
    bool m_heldFollowUp = false;
    // The held text is a reading's: a later reading replaces it at once, so readings never queue
    // behind readings.
    bool m_heldReading = false;
    // The reading's text last shown and what the line showed before it.
    QString m_readingShown;
    QString m_beforeReading;
    bool m_resultShown = false;
    std::optional<Waiting> m_waiting;
    // What the line held before the running command's progress first replaced it, and that progress's
    // latest text.
    std::optional<QString> m_beforeProgress;
    QString m_progressShown;
    std::unique_ptr<PendingTimer> m_timer;
};
