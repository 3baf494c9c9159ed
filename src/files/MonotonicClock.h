#pragma once

#include <ctime>

// Seconds of system uptime on a clock that never goes back, for progress throttles.
inline double monotonicSeconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
