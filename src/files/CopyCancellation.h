#pragma once

#include <atomic>

// The one piece a copy shares between threads: the main thread cancels it (the stop control), the
// worker and the single-file copy read it, and a "stop" answer cancels it from the worker.
class CopyCancellation
{
public:
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<bool> m_cancelled = false;
};
