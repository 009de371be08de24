// A cubic Bezier piece of a plane path: start, two control points, end.
#pragma once

#include "geometry/Segment.h"

namespace TykMath {

class Bezier : public Segment {
public:
    Point2d c1; // next to start
    Point2d c2; // next to end

    Bezier() : Segment(BezierKind, {}, {}) {}
    Bezier(const Point2d& s, const Point2d& a, const Point2d& b, const Point2d& e)
        : Segment(BezierKind, s, e), c1(a), c2(b)
    {}
    Bezier(const Bezier&) = default;
    Bezier& operator=(const Bezier&) = default;

    Tangent getStartTangent() const override { return {start, start - c1}; }
    Tangent getEndTangent() const override { return {end, end - c2}; }

    Point2d pointAt(double t) const;
};

} // namespace TykMath
