#pragma once

#include <cmath>
#include <limits>

// View geometry in points, origin at the top left, y growing downwards.
struct ViewPoint
{
    double x = 0;
    double y = 0;

    friend bool operator==(const ViewPoint &, const ViewPoint &) = default;
};

struct ViewSize
{
    double width = 0;
    double height = 0;

    friend bool operator==(const ViewSize &, const ViewSize &) = default;
};

// A rectangle with the rules the face and zoom geometry is written against, which differ from QRectF:
// - there is a null rectangle, distinct from every empty one, and it is what the intersection of two
//   rectangles that do not touch gives;
// - a negative width or height is legal and means the origin sits on the other side; every query
//   (min/max, width, height, containment, intersection) looks at the standardised rectangle;
// - containment takes the left and top edges and leaves out the right and bottom ones, so an empty
//   rectangle contains no point.
struct ViewRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static ViewRect null()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    static ViewRect zero() { return {}; }

    bool isNull() const { return std::isinf(x) || std::isinf(y); }
    // Null, or without area along one axis.
    bool isEmpty() const { return isNull() || width == 0 || height == 0; }

    // The same rectangle with a non-negative width and height.
    ViewRect standardized() const;

    double minX() const { return standardized().x; }
    double minY() const { return standardized().y; }
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;
    double standardWidth() const { return std::abs(width); }
    double standardHeight() const { return std::abs(height); }

    bool contains(ViewPoint p) const;
    // The common part; null when the two do not meet. Rectangles that only touch meet in a
    // rectangle without area.
    ViewRect intersected(const ViewRect &other) const;
    // True when the two share an area; touching edges do not count.
    bool intersects(const ViewRect &other) const { return !intersected(other).isEmpty(); }

    friend bool operator==(const ViewRect &, const ViewRect &) = default;
};
