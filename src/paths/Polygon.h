// Real-valued polygons for every outline operation: points, rings and ring sets in board
// units, with booleans, offsets, the signed area and the point-in-ring test. Booleans snap to
// 1/128 unit and offsets to 1/100 unit while they run; the integer clipper behind them is
// included by Polygon.cpp alone.
#pragma once

#include <vector>

namespace Polygon {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Implicitly closed: the last point joins the first.
using Ring = std::vector<Point>;
using RingSet = std::vector<Ring>;

enum class ClipType { Intersection, Union, Difference, Xor };
enum class FillRule { EvenOdd, NonZero };
// Bevel joins the two offset edge ends with one straight cut; Miter meets them at their
// crossing unless that lies beyond the miter limit (times the distance), where the corner is
// squared off; Round follows an arc of the offset distance.
enum class JoinType { Miter, Bevel, Round };
// Polygon offsets each ring as a region; Joined offsets both sides of each ring, giving a band
// of an outer and an inner ring.
enum class EndType { Polygon, Joined };
enum class Containment { Outside, Inside, OnEdge };

// Units of the integer grid per board unit.
constexpr double BooleanScale = 128.0;
constexpr double OffsetScale = 100.0;
constexpr double DefaultMiterLimit = 2.0;

// The subjects combined with the clips (either may be empty). Result rings of fewer than three
// points are dropped; collinear points on the input survive. Any input coordinate that is not
// finite or lies outside the clipper's range gives the empty set.
RingSet boolean(ClipType type, const RingSet& subjects, const RingSet& clips, FillRule fill);
RingSet unite(const RingSet& subjects, FillRule fill);
// The parts of open runs (each a polyline from its first point to its last, never closed)
// that lie inside the clips filled by the rule, as open runs of two points or more, on the
// booleans' grid and under their limits.
RingSet clipOpen(const RingSet& runs, const RingSet& clips, FillRule fill);

// Every ring moved by delta: positive delta grows a positively oriented ring. A distance below
// half a grid step returns the input unchanged. Joined ends use |delta| on both sides. The
// result is united under the positive (negative for delta < 0) fill. Non-finite or
// out-of-range input gives the empty set.
RingSet offset(const RingSet& rings, double delta, JoinType join, EndType end,
               double miterLimit = DefaultMiterLimit);

// The shoelace area: positive for a counter-clockwise ring in a y-up frame.
double area(const Ring& ring);

// Where a point lies against a ring, on the boolean grid; a ring of fewer than three points
// contains nothing.
Containment pointInRing(const Point& point, const Ring& ring);

} // namespace Polygon
