// A position in space.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Vector3d.h"

namespace TykMath {

// Follows the same split as Point2d: subtracting two points gives a Vector3d, and adding a vector
// to a point moves it. Unlike there, no operator takes a vector away from a point. A plane point
// enters space by being given a z.
struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Point3d() = default;
    Point3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit Point3d(const Vector3d& v) : x(v.x), y(v.y), z(v.z) {}
    Point3d(const Point2d& p, double z_) : x(p.x), y(p.y), z(z_) {}

    void translate(const Vector3d& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    Point3d translated(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }

    double squaredDistanceTo(const Point3d& p) const;
    double distanceTo(const Point3d& p) const;
    // Distance of the projections on the xy plane.
    double xyDistanceTo(const Point3d& p) const;

    Point3d operator+(const Vector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector3d operator-(const Point3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    // All three coordinates must match exactly, so points computed in different ways may differ by
    // rounding.
    bool operator==(const Point3d& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3d& p) const { return !(*this == p); }
};

} // namespace TykMath
