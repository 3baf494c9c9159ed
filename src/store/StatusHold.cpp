#include "store/StatusHold.h"

#include "store/StoreState.h"

StatusHold::StatusHold(StoreState &state, TimerSource &timers, std::chrono::milliseconds holdTime)
    : m_state(state), m_timers(timers), m_holdTime(holdTime)
{
}

void StatusHold::hold()
{
    m_waiting.reset();
    m_timer.reset();
    if (m_holdTime.count() <= 0 || m_state.status().isEmpty())
        return;
    m_held = m_state.status();
    m_timer = m_timers.start(m_holdTime, false, [this] { release(); });
}

void StatusHold::showFollowUp(const QString &text)
{
    // Another text took the result's place: nothing is held any more.
    if (m_timer && m_state.status() != m_held) {
        m_timer.reset();
        m_waiting.reset();
    }
    if (m_timer)
        m_waiting = text;
    else
        m_state.setStatus(text);
}

void StatusHold::release()
{
    const std::optional<QString> waiting = std::exchange(m_waiting, std::nullopt);
    const bool stillShown = m_state.status() == m_held;
    m_timer.reset();
    if (waiting && stillShown)
        m_state.setStatus(*waiting);
}
