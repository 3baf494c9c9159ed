#include "store/StatusHold.h"

#include "store/StoreState.h"

StatusHold::StatusHold(StoreState &state, TimerSource &timers, std::chrono::milliseconds holdTime)
    : m_state(state), m_timers(timers), m_holdTime(holdTime)
{
}

void StatusHold::commandStarted()
{
    m_resultShown = false;
    m_beforeProgress.reset();
}

void StatusHold::show(const QString &text, Kind kind, bool followUp)
{
    dropWhenReplaced();
    const bool reading = kind == Kind::reading;
    // Once a command has said what it did, what it does next follows that as other work does; a
    // reading follows whatever was said before it.
    const bool follows = followUp || reading || (m_resultShown && kind == Kind::progress);
    if (kind != Kind::progress)
        m_resultShown = true;
    // A reading gives way to a reading, and automatic work's result to automatic work's: a result
    // never to a reading.
    const bool replacesHeld = reading ? m_heldReading : kind == Kind::result && followUp && m_heldFollowUp;
    if (holding() && follows && !replacesHeld) {
        // What waits is what is shown next: a result rather than the progress of work after it, and
        // a reading only where nothing else waits.
        if (kind == Kind::result || !m_waiting || m_waiting->kind == Kind::progress ||
            (reading && m_waiting->kind == Kind::reading))
            m_waiting = Waiting{text, kind};
        return;
    }
    if (kind == Kind::progress) {
        showProgress(text);
        if (!follows)
            stopHolding();
        return;
    }
    showResult(text, kind);
    hold(followUp, reading);
}

void StatusHold::showResult(const QString &text, Kind kind)
{
    if (kind == Kind::reading) {
        // What was there before the reading's own progress; a reading after a reading goes back to
        // what was there before the first one.
        if (m_state.status() != m_readingShown)
            m_beforeReading = m_beforeProgress && m_state.status() == m_progressShown ? *m_beforeProgress
                                                                                      : m_state.status();
        m_readingShown = text;
    } else {
        m_readingShown.clear();
    }
    m_state.setStatus(text);
}

void StatusHold::readingWithdrawn()
{
    if (m_waiting && m_waiting->kind == Kind::reading)
        m_waiting.reset();
    if (m_readingShown.isEmpty() || m_state.status() != m_readingShown)
        return;
    m_readingShown.clear();
    stopHolding();
    m_state.setStatus(m_beforeReading);
}

void StatusHold::showProgress(const QString &text)
{
    if (!m_beforeProgress)
        m_beforeProgress = m_state.status();
    m_progressShown = text;
    m_state.setStatus(text);
}

void StatusHold::commandEnded(bool followUp)
{
    dropWhenReplaced();
    if (m_waiting && m_waiting->kind == Kind::progress)
        m_waiting.reset();
    const std::optional<QString> before = std::exchange(m_beforeProgress, std::nullopt);
    if (followUp) {
        // Nothing to say: the progress is gone and the line shows what it did before.
        if (!m_resultShown && before && m_state.status() == m_progressShown)
            m_state.setStatus(*before);
        return;
    }
    // A command that ended without a result of its own (a failure, a stop) is held by what it showed
    // last; a result it showed keeps the time it was given.
    if (!holding() || m_heldFollowUp)
        hold(false);
}

void StatusHold::dropWhenReplaced()
{
    if (holding() && m_state.status() != m_held)
        stopHolding();
}

void StatusHold::hold(bool followUp, bool reading)
{
    m_waiting.reset();
    m_timer.reset();
    if (m_holdTime.count() <= 0 || m_state.status().isEmpty())
        return;
    m_held = m_state.status();
    m_heldFollowUp = followUp;
    m_heldReading = reading;
    m_timer = m_timers.start(m_holdTime, false, [this] { release(); });
}

void StatusHold::stopHolding()
{
    m_timer.reset();
    m_waiting.reset();
}

void StatusHold::release()
{
    const std::optional<Waiting> waiting = std::exchange(m_waiting, std::nullopt);
    const bool stillShown = m_state.status() == m_held;
    m_timer.reset();
    if (!waiting || !stillShown)
        return;
    if (waiting->kind == Kind::progress) {
        showProgress(waiting->text);
        return;
    }
    showResult(waiting->text, waiting->kind);
    // Only the results of follow-up work and readings wait: the user's own never do.
    hold(true, waiting->kind == Kind::reading);
}
