#pragma once

#include <QString>
#include <optional>

class ContentView;
class Store;
struct WindowServices;

// What the status bar shows of the store's work, and what its stop control stops.
class StatusBarRules
{
public:
    enum class Progress
    {
        none,          // a catalog backup's own strip shows the progress
        indeterminate, // no fraction, or one that is not a number
        determinate,
    };

    // The progress and stop group is shown while the store is busy or synchronising.
    static bool showsWorkGroup(const Store &store);
    static Progress progress(const Store &store);
    // The fraction shown by a determinate bar: the store's fraction kept within 0…1.
    static double shownFraction(const Store &store);
    // The whole percent of a fraction, truncated toward zero, of the fraction kept within 0…1; none
    // for a fraction that is not a finite number.
    static std::optional<int> percent(double fraction);
    static QString percentText(double fraction);
    // Stopping is refused only during a restore the backend has not declared stoppable.
    static bool stopEnabled(const Store &store);
    // A copy of photo files is cancelled; otherwise the running backend process is terminated.
    static void stopCurrentWork(Store &store, const WindowServices &services);
    // The size slider is hidden while a photo fills the centre column.
    static bool showsSizeControl(const ContentView &view);
    // The backup strip above the split view.
    static bool showsBackupStrip(const Store &store);

    static constexpr double minimumSize = 120;
    static constexpr double maximumSize = 260;
};
