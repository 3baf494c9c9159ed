#pragma once

#include <optional>

// Lets progress reports of the background refresh of name proposals through at most once per
// quarter second, so a chatty backend cannot flood the main thread; a report whose done equals its
// total always passes. Reports of every other command always pass.
class ProgressThrottle
{
public:
    static constexpr double window = 0.25;

    // `now` is a monotonic time in seconds. Returns whether the report is handed over; a handed-over
    // report restarts the window.
    bool admit(double now, bool refreshingSuggestions, std::optional<double> done,
               std::optional<double> total);

private:
    double m_last = -1.0;
};
