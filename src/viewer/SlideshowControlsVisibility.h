#pragma once

#include "viewer/SlideshowClock.h"

#include <QObject>
#include <memory>

class PendingTimer;
class TimerSource;

// Whether the slideshow's control panel shows: any activity shows it, and it hides three seconds after
// the last one unless the pointer is over it, the show is paused or a menu is open. A running countdown
// is not restarted by activity; its check finds the newer activity and waits for the rest.
class SlideshowControlsVisibility : public QObject
{
    Q_OBJECT
public:
    static constexpr double delay = 3;
    static constexpr double shortestWait = 0.01;

    SlideshowControlsVisibility(TimerSource &timers, SlideshowClock now, QObject *parent = nullptr);
    ~SlideshowControlsVisibility() override;

    bool visible() const { return m_visible; }
    bool checkPending() const { return m_timer != nullptr; }

    void activity();
    void setHovered(bool hovered);
    void setPaused(bool paused);
    void setMenuTracking(bool tracking);
    void stop();

Q_SIGNALS:
    void visibleChanged(bool visible);

private:
    void schedule(double wait);
    void check();
    void setVisible(bool visible);

    TimerSource &m_timers;
    SlideshowClock m_now;
    bool m_visible = true;
    double m_lastActivity = 0;
    std::unique_ptr<PendingTimer> m_timer;
    bool m_hovered = false;
    bool m_paused = false;
    bool m_menuTracking = false;
};
