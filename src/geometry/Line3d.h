// A bounded line piece in space (a view ray, a board edge), with the nearest
// point on it and the shortest connection between two of them.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Vector3d.h"

namespace TykMath {

struct Line3d {
    Point3d origin;
    Vector3d direction; // its length is the segment's length

    Line3d() = default;
    Line3d(const Point3d& o, const Vector3d& d) : origin(o), direction(d) {}
    Point3d end() const { return origin + direction; }
};

Point3d closestPoint(const Line3d& l, const Point3d& p);
// Runs from a point of a to a point of b.
Line3d shortestSpan(const Line3d& a, const Line3d& b);

} // namespace TykMath
