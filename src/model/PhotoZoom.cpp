/*
 * Computes the viewer's zoom and pan as new values, leaving the current one untouched. Zooming and
 * moving first work out the wished state and then pass it through clamped, which limits the scale
 * before the pan, because the room for panning depends on the scale.
 */
#include "model/PhotoZoom.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps of ×1.4 and ÷1.4 never multiply back to exactly 1 or 12 in floating point; a scale a hair
// off a limit would leave the fit and zoom-out controls enabled at "100%".
constexpr double limitTolerance = 1e-9;

double limitedScale(double scale)
{
    if (std::abs(scale - 1.0) < limitTolerance)
        return 1.0;
    // The tolerance grows with the limit, since floating-point error is relative to the size of
    // the number.
    if (std::abs(scale - PhotoZoom::maximum) < limitTolerance * PhotoZoom::maximum)
        return PhotoZoom::maximum;
    return std::min(std::max(scale, 1.0), PhotoZoom::maximum);
}

double limitedPan(double pan, double overhang)
{
    return std::min(std::max(pan, -overhang), overhang);
}

} // namespace

ViewRect PhotoZoom::imageRect(const ViewRect &fit) const
{
    const double width = fit.standardWidth() * scale;
    const double height = fit.standardHeight() * scale;
    return {fit.midX() + pan.width - width * 0.5, fit.midY() + pan.height - height * 0.5, width, height};
}

PhotoZoom PhotoZoom::clamped(const ViewRect &fit, ViewSize canvas) const
{
    // NaN would slip through the comparisons below, so a non-finite state falls back to the plain
    // fit.
    if (!std::isfinite(scale) || !std::isfinite(pan.width) || !std::isfinite(pan.height))
        return {};
    const double s = limitedScale(scale);
    // Half of what sticks out of the view is the furthest the centre may move: an 800 wide fit at
    // scale 2 in an 800 wide view gives 400. An image narrower than the view gives 0, which forces
    // it to the centre.
    const double overhangX = std::max(0.0, (fit.standardWidth() * s - canvas.width) * 0.5);
    const double overhangY = std::max(0.0, (fit.standardHeight() * s - canvas.height) * 0.5);
    return {s, {limitedPan(pan.width, overhangX), limitedPan(pan.height, overhangY)}};
}

PhotoZoom PhotoZoom::zoomed(double to, ViewPoint anchor, const ViewRect &fit, ViewSize canvas) const
{
    if (!std::isfinite(to) || !(scale > 0))
        return *this;
    const double s = limitedScale(to);
    // Taken from the limited scale, so the pan matches the zoom really applied: asking for 20 from
    // 6 gives 12 and a ratio of 2.
    const double ratio = s / scale;
    // In an 800 wide view, going from 1 to 2 about x = 600 gives a pan of 200 * (1 - 2) = -200:
    // the point 200 right of the centre would move to 400, and the pan brings it back.
    const ViewSize newPan{(anchor.x - canvas.width * 0.5) * (1 - ratio) + pan.width * ratio,
                          (anchor.y - canvas.height * 0.5) * (1 - ratio) + pan.height * ratio};
    return PhotoZoom{s, newPan}.clamped(fit, canvas);
}

PhotoZoom PhotoZoom::moved(ViewSize by, const ViewRect &fit, ViewSize canvas) const
{
    return PhotoZoom{scale, {pan.width + by.width, pan.height + by.height}}.clamped(fit, canvas);
}
