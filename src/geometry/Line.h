// A straight piece of a plane path.
#pragma once

#include "geometry/Segment.h"

namespace TykMath {

class Line : public Segment {
public:
    Line() : Segment(LineKind, {}, {}) {}
    Line(const Point2d& s, const Point2d& e) : Segment(LineKind, s, e) {}
    Line(const Line&) = default;
    Line& operator=(const Line&) = default;

    // Both tangents are given directions leading out of the line: for (0,0) to (3,0) the start
    // gets (-3,0) and the end (3,0).
    Tangent getStartTangent() const override { return {start, start - end}; }
    Tangent getEndTangent() const override { return {end, end - start}; }
};

} // namespace TykMath
