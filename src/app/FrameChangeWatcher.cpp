/*
 * An event filter on the window turns a burst of moves, resizes and state changes into one
 * callback. With the default 500 ms, changes at 0, 100 and 300 ms lead to a single call at about
 * 800 ms.
 */
#include "app/FrameChangeWatcher.h"

#include "store/TimerSource.h"

#include <QEvent>
#include <QWidget>

FrameChangeWatcher::FrameChangeWatcher(QWidget &window, TimerSource &timers, std::function<void()> changed,
                                       std::chrono::milliseconds delay)
    : QObject(&window), m_window(window), m_timers(timers), m_changed(std::move(changed)), m_delay(delay)
{
    m_window.installEventFilter(this);
}

FrameChangeWatcher::~FrameChangeWatcher() = default;

bool FrameChangeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Changes made while the window is hidden, such as placing it before it is shown, start no
    // wait.
    if (watched == &m_window && m_window.isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Each change restarts the wait; the frame is written once the user lets go.
            m_pending = m_timers.start(m_delay, false, [this] {
                // Cleared first, so pending() is already false while the callback runs.
                m_pending.reset();
                m_changed();
            });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
