// Geometric questions about the curve kernel layer's splines: intersections, nearest points,
// lengths, boxes, crossings, interpolation and approximation. A failure inside is an empty
// answer (false, no solutions or an invalid spline), never an exception.
#pragma once

#include "platform/nurbs/Box.h"
#include "platform/nurbs/Intersection.h"
#include "platform/nurbs/Spline.h"

#include <vector>

namespace nurbs {

class CurveQueries {
public:
    // Crossings of the two curves' projections on the xy plane; point is on the first curve.
    // They are located to at most 1e-6 whatever the tolerance; near misses are no crossings.
    static std::vector<Intersection> intersect(const Spline& a, const Spline& b, double tolerance);
    // Points where the curve crosses itself (a closed curve's seam is not a crossing).
    static std::vector<Intersection> intersectSelf(const Spline& s, double tolerance);
    // The point of the curve nearest to p (3-D), ends included.
    static bool closestPoint(const Spline& s, const Vec3& p, double* param, double* distance);
    // Every local nearest point (feet of perpendiculars and the ends), nearest first.
    static std::vector<std::pair<double, double>> nearestPoints(const Spline& s, const Vec3& p);
    // Newton search for a foot of perpendicular near start; false when it leaves the curve or
    // does not settle.
    static bool localClosestPoint(const Spline& s, const Vec3& p, double start, double* param,
                                  double* distance);
    // Length of [a, b] to a relative tolerance.
    static double length(const Spline& s, double a, double b, double tolerance);
    // The smallest box around the curve itself (not its control polygon).
    static bool tightBox(const Spline& s, Box* box);
    // Where the curve meets the plane x = c: the first crossing at or after start (else the
    // last before it).
    static bool crossingAtX(const Spline& s, double c, double start, double* param);
    // A cubic through the points with optional end tangents (a line for two points).
    static Spline interpolate(const std::vector<Vec3>& points, const Vec3* startTangent,
                              const Vec3* endTangent);
    // A smooth cubic near the points.
    static Spline approximate(const std::vector<Vec3>& points);
    // The pieces between the points where the tangent turns by more than angleDeg.
    static std::vector<Spline> splitAtTangentBreaks(const Spline& s, double angleDeg);
    // Parameters of the tangent breaks (corners) inside the curve.
    static std::vector<double> tangentBreaks(const Spline& s, double angleDeg);
    // The normal of the plane the curves run around: (0, 0, 1) for counter-clockwise loops in
    // the xy plane, (0, 0, -1) for clockwise ones.
    static Vec3 loopNormal(const std::vector<const Spline*>& curves);
};

} // namespace nurbs
