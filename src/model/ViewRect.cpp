/*
 * Answers edge, centre, containment and overlap queries by first turning the rectangle into its
 * standardized form, so that the arithmetic after it can take x and y as the top left corner.
 */
#include "model/ViewRect.h"

#include <algorithm>

ViewRect ViewRect::standardized() const
{
    if (isNull())
        return *this;
    ViewRect r = *this;
    // The origin moves by the negative width before the sign flips: x 10 with width -4 becomes x 6
    // with width 4.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

double ViewRect::maxX() const
{
    const ViewRect r = standardized();
    return r.x + r.width;
}

double ViewRect::maxY() const
{
    const ViewRect r = standardized();
    return r.y + r.height;
}

double ViewRect::midX() const
{
    const ViewRect r = standardized();
    return r.x + r.width * 0.5;
}

double ViewRect::midY() const
{
    const ViewRect r = standardized();
    return r.y + r.height * 0.5;
}

bool ViewRect::contains(ViewPoint p) const
{
    if (isEmpty())
        return false;
    const ViewRect r = standardized();
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

ViewRect ViewRect::intersected(const ViewRect &other) const
{
    if (isNull() || other.isNull())
        return null();
    const ViewRect a = standardized();
    const ViewRect b = other.standardized();
    // {0, 0, 10, 10} and {6, 6, 10, 10} give left 6 and right 10, hence {6, 6, 4, 4}.
    const double left = std::max(a.x, b.x);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double top = std::max(a.y, b.y);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    // Written so that a NaN anywhere also ends in the null rectangle.
    if (!(left <= right) || !(top <= bottom))
        return null();
    return {left, top, right - left, bottom - top};
}
