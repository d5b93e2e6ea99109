/*
 * Plain value types with defaulted memberwise equality. Rect accepts negative sizes and normalizes
 * them in its bound and extent accessors, so callers need not order the corners.
 */
#pragma once
// Points, sizes and rectangles in global points, top-left origin unless a call says otherwise.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

using Pid = std::int32_t;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    // With a negative width the origin is the right edge: origin.x 10 and width -4 give minX 6 and
    // maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    // Emptiness ignores sign, so a -4 by 3 rectangle is not empty.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Half-open, like the window server's hit test.
    bool contains(Point p) const {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Compares raw origin and size, so the same area described with a flipped sign is unequal.
    bool operator==(const Rect&) const = default;
};

inline Rect makeRect(double x, double y, double w, double h) { return Rect{{x, y}, {w, h}}; }

}  // namespace platform
