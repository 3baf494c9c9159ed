/*
 * Keeps a clock of its own that stands still until advance() is called, and runs due work
 * synchronously inside that call. start() lists an entry and gives the caller a handle that shares
 * it; destroying the handle only marks the entry inactive, and prune() takes it off the list
 * before the next search or count.
 */
#pragma once

#include "store/TimerSource.h"

#include <algorithm>
#include <list>
#include <memory>

// Timers that fire only when a test advances the clock, in order of their due time.
class ManualTimerSource : public TimerSource
{
public:
    std::unique_ptr<PendingTimer> start(std::chrono::milliseconds delay, bool repeating,
                                        std::function<void()> work) override
    {
        auto timer = std::make_shared<Entry>(Entry{m_now + delay, delay, repeating, std::move(work), true});
        m_entries.push_back(timer);
        return std::make_unique<Handle>(timer);
    }

    // Moves the clock forward, firing every timer that comes due on the way.
    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = m_now + by;
        while (std::shared_ptr<Entry> next = nextDue(until)) {
            // The clock stands at the due time while the work runs, so a timer started by the work
            // counts from there and can still fire in this call. From 0, a repeating 10 ms timer
            // under advance(25) fires at 10 and 20, and the clock ends at 25.
            m_now = next->due;
            if (next->repeating)
                next->due += next->interval;
            else
                next->active = false;
            // A copy: the work may cancel its own timer.
            std::function<void()> work = next->work;
            work();
        }
        m_now = until;
    }

    std::chrono::milliseconds now() const { return m_now; }
    int activeCount()
    {
        prune();
        return int(m_entries.size());
    }

private:
    struct Entry
    {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;
        bool repeating;
        std::function<void()> work;
        bool active;
    };

    class Handle : public PendingTimer
    {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        ~Handle() override { m_entry->active = false; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    void prune()
    {
        m_entries.remove_if([](const std::shared_ptr<Entry> &entry) { return !entry->active; });
    }

    std::shared_ptr<Entry> nextDue(std::chrono::milliseconds until)
    {
        prune();
        // Of timers due at the same moment min_element takes the first in the list, the one
        // started earliest.
        auto earliest = std::min_element(m_entries.begin(), m_entries.end(),
                                         [](const auto &a, const auto &b) { return a->due < b->due; });
        if (earliest == m_entries.end() || (*earliest)->due > until)
            return nullptr;
        return *earliest;
    }

    std::chrono::milliseconds m_now{0};
    std::list<std::shared_ptr<Entry>> m_entries;
};
