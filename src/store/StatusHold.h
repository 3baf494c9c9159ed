#pragma once

#include "store/TimerSource.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class StoreState;

// Keeps the result of a command readable on the status line: for a while after it, what automatic work
// and readings of file metadata report waits, and the last of it is shown when the time is up. A text
// shown meanwhile by anything else (the user's next command) ends the wait, and what waited is dropped.
class StatusHold
{
public:
    StatusHold(StoreState &state, TimerSource &timers, std::chrono::milliseconds holdTime);

    // The status on show is a result; nothing of zero length is held.
    void hold();
    // Shows a text of automatic work or of a reading: at once, or once the result has been held.
    void showFollowUp(const QString &text);
    bool holding() const { return m_timer != nullptr; }

private:
    void release();

    StoreState &m_state;
    TimerSource &m_timers;
    std::chrono::milliseconds m_holdTime;
    QString m_held;
    std::optional<QString> m_waiting;
    std::unique_ptr<PendingTimer> m_timer;
};
