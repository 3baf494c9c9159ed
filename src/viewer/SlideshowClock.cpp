/*
 * Reads the steady clock as fractional seconds; only differences between readings mean anything.
 */
#include "viewer/SlideshowClock.h"

#include <chrono>

SlideshowClock systemUptime()
{
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}
