#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <ctime>

// The main thread's own CPU time, which a busy machine does not stretch as it does wall time.
inline qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest single pass of the event loop, in wall time and in the main thread's own CPU time, in
// nanoseconds.
struct LongestPass
{
    qint64 wall = 0;
    qint64 cpu = 0;

    void take(const LongestPass &other)
    {
        wall = std::max(wall, other.wall);
        cpu = std::max(cpu, other.cpu);
    }
};

// Runs the event loop until the pool is idle and nothing is posted; answers the longest single pass of
// the event loop on the way: what the main thread does with the pool's results.
inline LongestPass settleEventLoop()
{
    LongestPass longest;
    for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QElapsedTimer pass;
        pass.start();
        const qint64 cpuBefore = threadCpuNanoseconds();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qint64 spent = pass.nsecsElapsed();
        longest.take({spent, threadCpuNanoseconds() - cpuBefore});
        quiet = spent < 200000 ? quiet + 1 : 0;
    }
    return longest;
}
