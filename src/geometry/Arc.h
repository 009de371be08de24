// A circular piece of a plane path, from start to end about a centre; less
// than a full turn. The radius is the distance from the centre to the start.
#pragma once

#include "geometry/Segment.h"

namespace TykMath {

class Arc : public Segment {
public:
    Point2d center;
    bool clockwise = false; // with y pointing up

    Arc() : Segment(ArcKind, {}, {}) {}
    Arc(const Point2d& s, const Point2d& e, const Point2d& c, bool cw)
        : Segment(ArcKind, s, e), center(c), clockwise(cw)
    {}
    Arc(const Arc&) = default;
    Arc& operator=(const Arc&) = default;

    Tangent getStartTangent() const override;
    Tangent getEndTangent() const override;

    double radius() const { return start.distanceTo(center); }
    // The angle from start to end in the arc's direction, in [0, 2π).
    double sweep() const;
    // Whether the direction of p from the centre lies within the arc, ends included.
    bool containsAngleOf(const Point2d& p) const;
};

} // namespace TykMath
