// The plane of the older picking and mesh-cutting helpers: a·x + b·y + c·z + d = 0,
// with the three points it was set from. A type apart from TykMath::Plane3d.
#pragma once

#include "geometry/legacy/Point3d.h"

class Plane3d {
public:
    double a = 0, b = 0, c = 0, d = 0;
    Point3d<double> p1, p2, p3;

    // False (and a zero plane) when the points do not span one.
    bool set(const Point3d<double>& q1, const Point3d<double>& q2, const Point3d<double>& q3);
    void set(double a_, double b_, double c_, double d_);

    double distance(const Point3d<double>& p) const { return a * p.x + b * p.y + c * p.z + d; }
    Point3d<double> normal() const { return {a, b, c}; }
};
