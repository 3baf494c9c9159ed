#pragma once

#include <functional>

// Seconds on a monotonic clock, as the slideshow measures its slides and its idle time; tests give
// their own.
using SlideshowClock = std::function<double()>;

// The system's uptime clock.
SlideshowClock systemUptime();
