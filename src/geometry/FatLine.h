// The band around a Bezier's chord that holds the whole curve: the clipping
// search cuts the other curve down to the part that can lie inside it.
#pragma once

#include "geometry/Bezier.h"
#include "geometry/Line.h"

namespace TykMath {

struct FatLine {
    Point2d p0, p3;
    double a = 0, b = 0, c = 0; // a·x + b·y + c = 0 with (a, b) of unit length
    double dmin = 0, dmax = 0;

    explicit FatLine(const Bezier& bz);
    explicit FatLine(const Line& l);

    double distance(const Point2d& q) const { return a * q.x + b * q.y + c; }
};

} // namespace TykMath
