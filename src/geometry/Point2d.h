// A position in the plane.
#pragma once

#include "geometry/Vector2d.h"

namespace TykMath {

// Keeps positions apart from displacements: a point minus a point is a Vector2d, and a point plus
// or minus a vector is a point again. Turning a vector into a point must be written out.
// translate() moves the point itself, while translated() returns a moved copy.
struct Point2d {
    double x = 0.0;
    double y = 0.0;

    Point2d() = default;
    Point2d(double x_, double y_) : x(x_), y(y_) {}
    explicit Point2d(const Vector2d& v) : x(v.x), y(v.y) {}

    void translate(const Vector2d& v)
    {
        x += v.x;
        y += v.y;
    }
    Point2d translated(double dx, double dy) const { return {x + dx, y + dy}; }
    Point2d translated(const Vector2d& v) const { return {x + v.x, y + v.y}; }

    double squaredDistanceTo(const Point2d& p) const;
    double distanceTo(const Point2d& p) const;

    Point2d operator+(const Vector2d& v) const { return {x + v.x, y + v.y}; }
    Point2d operator-(const Vector2d& v) const { return {x - v.x, y - v.y}; }
    Vector2d operator-(const Point2d& p) const { return {x - p.x, y - p.y}; }
    // Exact comparison without tolerance; a NaN coordinate makes a point unequal even to itself.
    bool operator==(const Point2d& p) const { return x == p.x && y == p.y; }
    bool operator!=(const Point2d& p) const { return !(*this == p); }
};

} // namespace TykMath
