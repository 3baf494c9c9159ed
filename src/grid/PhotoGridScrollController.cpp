/*
 * Repeats a scroll on a timer while a drag goes on. Calls to update only replace the pointer and
 * the callback that the next tick uses; a tick that finds the button up or the grid gone stops the
 * timer itself.
 */
#include "grid/PhotoGridScrollController.h"

#include "store/TimerSource.h"

#include <chrono>

PhotoGridScrollController::PhotoGridScrollController(TimerSource &timers) : m_timers(timers) {}

PhotoGridScrollController::~PhotoGridScrollController()
{
    *m_alive = false;
    stop();
}

void PhotoGridScrollController::update(ViewPoint pointer, std::function<void(ViewPoint)> changed)
{
    if (!m_surface || !m_surface->leftButtonDown())
        return;
    m_pointer = pointer;
    m_changed = std::move(changed);
    // The running timer picks up the values just stored.
    if (m_timer)
        return;
    // Held weakly, so the callback can tell that the controller is gone before it touches `this`.
    std::weak_ptr<bool> alive = m_alive;
    m_timer = m_timers.start(std::chrono::milliseconds(tickMilliseconds), true, [this, alive] {
        if (const auto still = alive.lock(); still && *still)
            tick();
    });
}

void PhotoGridScrollController::stop()
{
    m_timer.reset();
    m_pointer.reset();
    m_changed = nullptr;
}

void PhotoGridScrollController::tick()
{
    if (!m_surface || !m_surface->leftButtonDown() || !m_surface->shown() || !m_pointer) {
        stop();
        return;
    }
    // Without movement the band has nothing new to cover, but the timer keeps running.
    if (!m_surface->autoscroll(*m_pointer))
        return;
    if (m_changed) {
        // A copy: the band's update may stop the controller.
        const auto changed = m_changed;
        changed(m_surface->toContent(*m_pointer));
    }
}
