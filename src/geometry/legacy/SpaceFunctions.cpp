/*
 * Measures and intersects segments, planes, lines and circles. shortestSpan() draws on the local
 * helpers: parallel segments go through closestPoint() and shortest(), others through crosses()
 * with a plane built on each segment. The tests for degenerate input are exact, so nearly parallel
 * or nearly collinear input still yields a result. The functions that return false leave their
 * outputs untouched.
 */
#include "geometry/legacy/SpaceFunctions.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace {

using P = Point3d<double>;
using S = Vector3d<double>;

double span2(const S& s)
{
    return (s.second - s.first).length2();
}

// The later candidate wins only when strictly shorter.
S shortest(std::initializer_list<S> candidates)
{
    S best = *candidates.begin();
    for (const S& c : candidates)
        if (span2(c) < span2(best))
            best = c;
    return best;
}

struct NormalPlane {
    P normal;
    P through;
    double distance(const P& p) const { return normal.dot(p - through); }
};

// An end lying on the plane counts as crossing. With u of unit length, -a / k is the way along the
// segment to the plane: distances -1 and 3 on a perpendicular segment give k = 1 and a point 1
// from the first end. k = 0 here means the segment lies in the plane or has no length, and its
// first end is taken.
bool crosses(const S& s, const NormalPlane& pl, P* at)
{
    const double a = pl.distance(s.first), b = pl.distance(s.second);
    if ((a < 0 && b < 0) || (a > 0 && b > 0))
        return false;
    const P u = s.direction().normalized();
    const double k = pl.normal.dot(u);
    *at = k == 0.0 ? s.first : s.first + u * (-a / k);
    return true;
}

P nearerEnd(const S& s, const P& p)
{
    return (s.first - p).length2() < (s.second - p).length2() ? s.first : s.second;
}

} // namespace

P closestPoint(const S& s, const P& q)
{
    const P u = s.direction().normalized();
    const double t = (q - s.first).dot(u);
    if (t <= 0)
        return s.first;
    // t is positive by now, so comparing squares is enough and saves a root. A zero-length segment
    // has u = 0 and t = 0 and has already returned its first end.
    if (s.direction().length2() <= t * t)
        return s.second;
    return s.first + u * t;
}

S shortestSpan(const S& s1, const S& s2)
{
    const P d1 = s1.direction(), d2 = s2.direction();
    const P n = d1.cross(d2);
    // Parallel or zero-length segments have no single common perpendicular, so each end is paired
    // with its closest point on the other segment.
    if (n.x == 0 && n.y == 0 && n.z == 0) {
        return shortest({S(closestPoint(s1, s2.first), s2.first), S(closestPoint(s1, s2.second), s2.second),
                         S(s1.first, closestPoint(s2, s1.first)), S(s1.second, closestPoint(s2, s1.second))});
    }
    // Each plane holds its own segment and the direction n, so the other segment meets it where
    // the common perpendicular stands. For (-1, 0, 0)-(1, 0, 0) and (0, -1, 1)-(0, 1, 1) the
    // planes are y = 0 and x = 0, giving p = (0, 0, 0) and q = (0, 0, 1).
    const NormalPlane plane1{d1.cross(n).normalized(), s1.first};
    const NormalPlane plane2{d2.cross(n).normalized(), s2.first};
    P p, q;
    const bool c1 = crosses(s1, plane2, &p);
    const bool c2 = crosses(s2, plane1, &q);
    if (c1 && c2)
        return S(p, q);
    if (c1)
        return S(p, nearerEnd(s2, p));
    if (c2)
        return S(nearerEnd(s1, q), q);
    return shortest(
        {S(s1.first, s2.first), S(s1.first, s2.second), S(s1.second, s2.first), S(s1.second, s2.second)});
}

bool planeIntersect(const S& s, const Plane3d& plane, P* out)
{
    const double a = plane.distance(s.first), b = plane.distance(s.second);
    if ((a < 0 && b < 0) || (a > 0 && b > 0))
        return false;
    if (out) {
        const P u = s.direction().normalized();
        const double k = plane.normal().dot(u);
        *out = k == 0.0 ? s.first : s.first + u * (-a / k);
    }
    return true;
}

double calcAngle(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0)
        return 0.0;
    // Rounding can push the ratio just past 1, where acos gives NaN; hence the clamp.
    const double a = std::acos(std::fmax(-1.0, std::fmin(1.0, dx / len)));
    // acos covers only half the circle, so a larger second y takes the mirrored angle: from (0,
    // 0), (0, 1) gives 3π/2 and (0, -1) gives π/2.
    return y1 < y2 ? 2 * std::numbers::pi - a : a;
}

bool findCenter(double x1, double y1, double x2, double y2, double x3, double y3, double* xc, double* yc)
{
    // a·xc + b·yc = e and c·xc + d·yc = f.
    double a = 2 * (x3 - x1), b = 2 * (y3 - y1), e = x3 * x3 + y3 * y3 - x1 * x1 - y1 * y1;
    double c = 2 * (x3 - x2), d = 2 * (y3 - y2), f = x3 * x3 + y3 * y3 - x2 * x2 - y2 * y2;
    if (a == 0) { // pivot on the row with a non-zero x coefficient
        std::swap(a, c);
        std::swap(b, d);
        std::swap(e, f);
    }
    // Still zero after the swap: all three points share one x and are collinear.
    if (a == 0)
        return false;
    const double m = c / a;
    // Eliminates x from the second row. For (0, 0), (2, 0), (0, 2) the swapped rows are -4x + 4y =
    // 0 and 4y = 4, so the centre is (1, 1).
    const double dd = d - m * b;
    const double ff = f - m * e;
    if (dd == 0)
        return false;
    const double y = ff / dd;
    const double x = (e - b * y) / a;
    if (xc)
        *xc = x;
    if (yc)
        *yc = y;
    return true;
}

bool findIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double* x, double* y)
{
    if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4))
        return false;
    const double len = std::hypot(x2 - x1, y2 - y1);
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    // e3 and e4 are the signed offsets of points 3 and 4 from the first line; equal offsets mean
    // parallel lines.
    const double e3 = (x3 - x1) * uy - (y3 - y1) * ux;
    const double e4 = (x4 - x1) * uy - (y4 - y1) * ux;
    if (e3 == e4)
        return false;
    const double r3 = (x3 - x1) * ux + (y3 - y1) * uy;
    const double r4 = (x4 - x1) * ux + (y4 - y1) * uy;
    // Finds where the offset reaches zero: with the x axis as first line, (1, 1) and (3, -1) have
    // offsets -1 and 1 and positions 1 and 3, so t = 2.
    const double t = (r3 - r4) * e4 / (e4 - e3) + r4;
    if (x)
        *x = x1 + t * ux;
    if (y)
        *y = y1 + t * uy;
    return true;
}
