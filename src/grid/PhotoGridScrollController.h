#pragma once

#include "model/ViewRect.h"

#include <functional>
#include <memory>
#include <optional>

class PendingTimer;
class TimerSource;

// What the auto-scroll needs of the grid's scroll view: whether it is still shown, whether the left
// mouse button is down, and a scroll toward the pointer.
class PhotoGridScrollSurface
{
public:
    virtual ~PhotoGridScrollSurface() = default;
    virtual bool shown() const = 0;
    virtual bool leftButtonDown() const = 0;
    // Scrolls toward `pointer` (in the viewport's coordinates) when it lies outside the viewport; true
    // when the view actually moved.
    virtual bool autoscroll(ViewPoint pointer) = 0;
    // A viewport point in the content's coordinates, as the content lies now.
    virtual ViewPoint toContent(ViewPoint pointer) const = 0;
};

// Keeps a rubber band growing while the user holds the mouse beyond the grid's visible area: every
// 60 ms it scrolls toward the last drag position and hands the band that position again, in the
// content's coordinates: the mouse stands still on the screen, so after a scroll it points at new
// content. One per main window.
class PhotoGridScrollController
{
public:
    static constexpr int tickMilliseconds = 60;

    explicit PhotoGridScrollController(TimerSource &timers);
    ~PhotoGridScrollController();

    // Set by the grid when it appears; the controller never owns it.
    void setSurface(PhotoGridScrollSurface *surface) { m_surface = surface; }
    PhotoGridScrollSurface *surface() const { return m_surface; }

    // Every change of a rubber-band drag, with the pointer in the viewport's coordinates: remembers the
    // pointer and the band's update, and starts the
    // timer unless it runs. Without the left button down nothing happens.
    void update(ViewPoint pointer, std::function<void(ViewPoint)> changed);
    void stop();
    bool running() const { return m_timer != nullptr; }

private:
    void tick();

    TimerSource &m_timers;
    PhotoGridScrollSurface *m_surface = nullptr;
    std::unique_ptr<PendingTimer> m_timer;
    std::optional<ViewPoint> m_pointer;
    std::function<void(ViewPoint)> m_changed;
    // Cleared when the controller goes, so a tick that is already queued does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
