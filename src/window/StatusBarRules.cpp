/*
 * Works out what the status bar shows from the store and the view at the moment of asking, and
 * keeps no state of its own. A stop request goes either to the photo copy or to the backend
 * process.
 */
#include "window/StatusBarRules.h"

#include "store/Store.h"
#include "window/ContentView.h"
#include "window/WindowServices.h"

#include <algorithm>
#include <cmath>

bool StatusBarRules::showsWorkGroup(const Store &store)
{
    return store.busy() || store.syncing();
}

StatusBarRules::Progress StatusBarRules::progress(const Store &store)
{
    // Tested before the fraction, so a backup or restore gives none even when the store has a
    // fraction.
    if (store.savingCopy() || store.restoringCopy())
        return Progress::none;
    const auto fraction = store.progressFraction();
    if (!fraction || !std::isfinite(*fraction))
        return Progress::indeterminate;
    return Progress::determinate;
}

double StatusBarRules::shownFraction(const Store &store)
{
    // A missing fraction counts as 0, and NaN is caught before the clamp, which cannot bring it
    // into range.
    const double fraction = store.progressFraction().value_or(0);
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

std::optional<int> StatusBarRules::percent(double fraction)
{
    if (!std::isfinite(fraction))
        return std::nullopt;
    // Done ÷ total is rarely exact in binary: 29 / 100 × 100 comes out as 28.999…, which must read 29.
    constexpr double tolerance = 1e-9;
    // 0.999 gives 99, so 100 is kept for finished work; 1.7 is clamped and gives 100.
    return int(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100 + tolerance));
}

QString StatusBarRules::percentText(double fraction)
{
    const auto whole = percent(fraction);
    return whole ? QString::number(*whole) + QLatin1Char('%') : QString();
}

bool StatusBarRules::stopEnabled(const Store &store)
{
    return !(store.restoringCopy() && !store.restoreCanCancel());
}

void StatusBarRules::stopCurrentWork(Store &store, const WindowServices &services)
{
    if (store.copyingPhotos()) {
        if (services.cancelPhotoCopy)
            services.cancelPhotoCopy();
        // Returns even without a cancel callback, so a photo copy never ends in terminating the
        // backend process.
        return;
    }
    store.terminateProcess();
}

bool StatusBarRules::showsSizeControl(const ContentView &view)
{
    return !view.inlinePreview().has_value();
}

bool StatusBarRules::showsBackupStrip(const Store &store)
{
    return store.savingCopy() || store.restoringCopy();
}
