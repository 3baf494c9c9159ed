/*
 * Measures the time since the last admitted report, whichever command that came from.
 */
#include "store/ProgressThrottle.h"

bool ProgressThrottle::admit(double now, bool refreshingSuggestions, std::optional<double> done,
                             std::optional<double> total)
{
    // After a report at 10.0, an unfinished one at 10.2 is dropped and one at 10.25 passes.
    if (refreshingSuggestions && now - m_last < window) {
        const bool finished = done && total && *done == *total;
        if (!finished)
            return false;
    }
    m_last = now;
    return true;
}
