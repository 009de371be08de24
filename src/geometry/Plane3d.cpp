/*
 * Builds planes and answers crossing questions from the sign of distance(), which is positive on
 * the side the normal points to.
 */
#include "geometry/Plane3d.h"

#include <cmath>

namespace TykMath {

Plane3d::Plane3d(const Point3d& a, const Point3d& b, const Point3d& c)
{
    // The points (0, 0, 5), (1, 0, 5), (0, 1, 5) give normal (0, 0, 1) and d = -5; swapping b and
    // c flips both signs.
    normal = (b - a).crossProduct(c - a).normalized();
    d = normal == Vector3d() ? 0.0 : -normal.dotProduct(Vector3d(a));
}

// Only n is normalised, so d has to be given for the unit normal.
Plane3d::Plane3d(const Vector3d& n, double d_) : normal(n.normalized()), d(d_) {}

double Plane3d::x(double y, double z) const
{
    return -(normal.y * y + normal.z * z + d) / normal.x;
}

double Plane3d::y(double x, double z) const
{
    return -(normal.x * x + normal.z * z + d) / normal.y;
}

double Plane3d::z(double x, double y) const
{
    return -(normal.x * x + normal.y * y + d) / normal.z;
}

bool Plane3d::hasIntersection(const Line3d& l, Point3d* at) const
{
    const double s = distance(l.origin);
    const double e = distance(l.end());
    if ((s < 0 && e < 0) || (s > 0 && e > 0))
        return false;
    if (at) {
        const Vector3d u = l.direction.normalized();
        // With s = 3 and u pointing straight at the plane, k is -1 and the step is 3. A k of 0
        // here means the line lies in the plane, so its origin serves as the answer.
        const double k = normal.dotProduct(u);
        *at = k == 0.0 ? l.origin : l.origin + u * (s / -k);
    }
    return true;
}

bool Plane3d::isCoplanar(const Point3d& p) const
{
    return std::abs(distance(p)) < 1e-11;
}

} // namespace TykMath
