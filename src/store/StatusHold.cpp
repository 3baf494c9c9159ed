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
    // Once a command has said what it did, what it does next follows that as other work does.
    const bool follows = followUp || (m_resultShown && kind == Kind::progress);
    if (kind == Kind::result)
        m_resultShown = true;
    const bool replacesHeldReading = followUp && kind == Kind::result && m_heldFollowUp;
    if (holding() && follows && !replacesHeldReading) {
        // What waits is what is shown next: a result rather than the progress of work after it.
        if (kind == Kind::result || !m_waiting || m_waiting->kind == Kind::progress)
            m_waiting = Waiting{text, kind};
        return;
    }
    if (kind == Kind::progress) {
        showProgress(text);
        if (!follows)
            stopHolding();
        return;
    }
    m_state.setStatus(text);
    hold(followUp);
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

void StatusHold::hold(bool followUp)
{
    m_waiting.reset();
    m_timer.reset();
    if (m_holdTime.count() <= 0 || m_state.status().isEmpty())
        return;
    m_held = m_state.status();
    m_heldFollowUp = followUp;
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
    m_state.setStatus(waiting->text);
    // Only the results of follow-up work wait: the user's own never do.
    hold(true);
}
