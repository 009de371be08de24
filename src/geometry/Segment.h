// One piece of a plane path: a line, a circular arc, a cubic Bezier or a run
// of Beziers, with its end tangents. Intersections and fillets work on these.
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Vector2d.h"

namespace TykMath {

// An end point and a direction pointing out of the segment (not normalised).
struct Tangent {
    Point2d point;
    Vector2d direction;
};

class Segment {
public:
    enum Kind { LineKind = 1, ArcKind = 2, BezierKind = 3, PolyBezierKind = 4 };

    Point2d start;
    Point2d end;
    int kind = 0;

    virtual ~Segment() = default;
    virtual Point2d startPt() const { return start; }
    virtual Point2d endPt() const { return end; }
    virtual void setStartPt(const Point2d& p) { start = p; }
    virtual void setEndPt(const Point2d& p) { end = p; }
    virtual Tangent getStartTangent() const = 0;
    virtual Tangent getEndTangent() const = 0;

protected:
    Segment(int k, const Point2d& s, const Point2d& e) : start(s), end(e), kind(k) {}
    Segment(const Segment&) = default;
    Segment& operator=(const Segment&) = default;
};

} // namespace TykMath
