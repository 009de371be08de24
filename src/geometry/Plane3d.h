// An oriented plane in space: the plane of a board face, picked by the view ray.
#pragma once

#include "geometry/Line3d.h"
#include "geometry/Point3d.h"
#include "geometry/Vector3d.h"

namespace TykMath {

struct Plane3d {
    Vector3d normal; // unit length unless built from degenerate input
    double d = 0.0;  // normal·p + d is the signed distance of p

    Plane3d() = default;
    // Collinear points give a zero normal and d = 0.
    Plane3d(const Point3d& a, const Point3d& b, const Point3d& c);
    Plane3d(const Vector3d& n, double d_);

    double distance(const Point3d& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + d; }
    // The coordinate of the plane point over the other two; unguarded division.
    double x(double y, double z) const;
    double y(double x, double z) const;
    double z(double x, double y) const;

    // An end lying on the plane counts as meeting it; at may be null.
    bool hasIntersection(const Line3d& l, Point3d* at) const;
    bool isCoplanar(const Point3d& p) const;
};

} // namespace TykMath
