/*
 * Finds the point of a bounded line nearest to a given point and joins two such lines by a short
 * connecting piece. Parallel lines are joined through closestPoint; other pairs are cut with
 * planes, with end points standing in where a cut fails. Competing candidates are compared by
 * squared length.
 */
#include "geometry/Line3d.h"

#include "geometry/Plane3d.h"

#include <initializer_list>

namespace TykMath {

Point3d closestPoint(const Line3d& l, const Point3d& p)
{
    const Vector3d u = l.direction.normalized();
    const double c = (p - l.origin).dotProduct(u);
    if (c <= 0)
        return l.origin;
    // c is a distance along the unit direction and positive here, so squares can be compared:
    // direction (4,0,0) with c = 5 gives 25 >= 16 and yields the end.
    if (c * c >= l.direction.dotProduct(l.direction))
        return l.end();
    return l.origin + u * c;
}

namespace {

Line3d between(const Point3d& a, const Point3d& b)
{
    return Line3d(a, b - a);
}

double length2(const Line3d& l)
{
    return l.direction.dotProduct(l.direction);
}

// The end of l nearer to p; the far end on a tie.
Point3d nearerEnd(const Line3d& l, const Point3d& p)
{
    return p.squaredDistanceTo(l.end()) > p.squaredDistanceTo(l.origin) ? l.origin : l.end();
}

Line3d shortestOf(std::initializer_list<Line3d> candidates)
{
    Line3d best = *candidates.begin();
    for (const Line3d& c : candidates)
        if (length2(c) < length2(best))
            best = c;
    return best;
}

} // namespace

Line3d shortestSpan(const Line3d& a, const Line3d& b)
{
    const Vector3d n = a.direction.crossProduct(b.direction);
    if (n.magnitude() == 0.0) {
        // Parallel lines have no common normal to build the planes from, so each of the four ends
        // is joined to the other line instead.
        return shortestOf(
            {between(b.origin, closestPoint(a, b.origin)), between(b.end(), closestPoint(a, b.end())),
             between(a.origin, closestPoint(b, a.origin)), between(a.end(), closestPoint(b, a.end()))});
    }
    // Each plane holds one line and the common normal n, so the other line pierces it at the foot
    // of the common perpendicular.
    const Plane3d planeA(a.origin, a.end(), a.end() + n);
    const Plane3d planeB(b.origin, b.end(), b.end() + n);
    Point3d x, y;
    if (planeB.hasIntersection(a, &x)) {
        if (!planeA.hasIntersection(b, &y))
            y = nearerEnd(b, x);
        return between(x, y);
    }
    if (planeA.hasIntersection(b, &y))
        return between(nearerEnd(a, y), y);
    return shortestOf({between(a.origin, b.origin), between(a.origin, b.end()), between(a.end(), b.origin),
                       between(a.end(), b.end())});
}

} // namespace TykMath
