#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class PendingTimer;
class TimerSource;
class QWidget;

// Calls `changed` once a window has stopped moving or resizing for `delay`, so its frame can be kept
// while the program runs (a crash or a killed session loses nothing) without writing on every pixel.
class FrameChangeWatcher : public QObject
{
public:
    static constexpr std::chrono::milliseconds defaultDelay{500};

    FrameChangeWatcher(QWidget &window, TimerSource &timers, std::function<void()> changed,
                       std::chrono::milliseconds delay = defaultDelay);
    ~FrameChangeWatcher() override;

    bool pending() const { return m_pending != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    TimerSource &m_timers;
    std::function<void()> m_changed;
    std::chrono::milliseconds m_delay;
    std::unique_ptr<PendingTimer> m_pending;
};
