/*
 * Shows the controls on activity and hides them once the delay has passed without more. One
 * single-shot timer serves this: while it is pending, activity() only notes the time, and check()
 * works out what is left and waits again if needed. Hovering, a pause or an open menu makes
 * check() keep the controls without a new timer; the end of such a state counts as activity and
 * starts one.
 */
#include "viewer/SlideshowControlsVisibility.h"

#include "store/TimerSource.h"

#include <algorithm>
#include <cmath>

SlideshowControlsVisibility::SlideshowControlsVisibility(TimerSource &timers, SlideshowClock now,
                                                         QObject *parent)
    : QObject(parent), m_timers(timers), m_now(std::move(now))
{
}

SlideshowControlsVisibility::~SlideshowControlsVisibility() = default;

void SlideshowControlsVisibility::activity()
{
    m_lastActivity = m_now();
    setVisible(true);
    if (!m_timer)
        schedule(delay);
}

void SlideshowControlsVisibility::schedule(double wait)
{
    const double seconds = std::max(wait, shortestWait);
    // Rounded up so that the timer is not set short of the deadline: 1.2304 s becomes 1231 ms.
    m_timer = m_timers.start(std::chrono::milliseconds(std::llround(std::ceil(seconds * 1000))), false,
                             [this] { check(); });
}

void SlideshowControlsVisibility::check()
{
    m_timer.reset();
    if (m_hovered || m_paused || m_menuTracking) {
        setVisible(true);
        return;
    }
    // With a delay of 3 s and activity at 0 and 2, the check at 3 finds 2 + 3 - 3 = 2 s left and
    // waits again.
    const double remaining = m_lastActivity + delay - m_now();
    if (remaining > 0)
        schedule(remaining);
    else
        setVisible(false);
}

void SlideshowControlsVisibility::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    activity();
}

void SlideshowControlsVisibility::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    activity();
}

void SlideshowControlsVisibility::setMenuTracking(bool tracking)
{
    m_menuTracking = tracking;
    activity();
}

// Cancels the pending check and leaves the visibility as it is; later activity starts the timer
// again.
void SlideshowControlsVisibility::stop()
{
    m_timer.reset();
}

void SlideshowControlsVisibility::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(visible);
}
