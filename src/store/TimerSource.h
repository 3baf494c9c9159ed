#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer started by a TimerSource; destroying the handle cancels it.
class PendingTimer
{
public:
    virtual ~PendingTimer() = default;
};

// Starts the store's delayed and repeating work on the main thread. The store's services take one so
// that tests can drive time by hand instead of waiting.
class TimerSource
{
public:
    virtual ~TimerSource() = default;
    // Runs `work` after `delay`, and again every `delay` when `repeating`, until the handle goes away.
    virtual std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, bool repeating,
                                                std::function<void()> work) = 0;
};

// Real timers of the Qt event loop of the calling thread.
class QtTimerSource : public TimerSource
{
public:
    static QtTimerSource &shared();
    std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, bool repeating,
                                        std::function<void()> work) override;
};
