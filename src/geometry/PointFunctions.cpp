/*
 * Distances are passed on to Point2d, while translate(), scale(), rotate() and flip() change their
 * argument in place. slopeAngle() and findCenter() derive a direction and a circle centre.
 */
#include "geometry/PointFunctions.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace TykMath {

double pointDistanceSquared(const Point2d& a, const Point2d& b)
{
    return a.squaredDistanceTo(b);
}

double pointDistance(const Point2d& a, const Point2d& b)
{
    return a.distanceTo(b);
}

Point2d midPoint(const Point2d& a, const Point2d& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

Point3d midPoint(const Point3d& a, const Point3d& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}

double slopeAngle(const Vector2d& v)
{
    const double m = v.magnitude();
    // Written as a negation so that a NaN length also ends here.
    if (!(m > 0.0))
        return 0.0;
    const double theta = std::acos(v.x / m);
    // acos() covers only [0, π], so the sign of y picks the half: (0, 1) gives 2π - π/2 = 3π/2,
    // (0, -1) gives π/2.
    return v.y > 0.0 ? 2.0 * std::numbers::pi - theta : theta;
}

double slopeAngle(const Point2d& a, const Point2d& b)
{
    return slopeAngle(Vector2d(a, b));
}

void translate(Point2d& p, double dx, double dy)
{
    p.x += dx;
    p.y += dy;
}

void scale(Point2d& p, double sx, double sy)
{
    p.x *= sx;
    p.y *= sy;
}

void rotate(Point2d& p, const Point2d& centre, double angle)
{
    if (p == centre)
        return;
    const double r = p.distanceTo(centre);
    // Works in polar form: (2, 0) about the origin by π/2 has r = 2 and phi = π/2, giving (0, 2)
    // up to rounding.
    const double phi = std::atan2(p.y - centre.y, p.x - centre.x) + angle;
    p.x = centre.x + r * std::cos(phi);
    p.y = centre.y + r * std::sin(phi);
}

void flip(Point2d& p, double value, int axis)
{
    // An x of 3 mirrored about 5 becomes 2 · 5 - 3 = 7.
    if (axis == XAxis)
        p.x = 2.0 * value - p.x;
    else
        p.y = 2.0 * value - p.y;
}

bool findCenter(const Point2d& a, const Point2d& b, const Point2d& c, Point2d* centre)
{
    const double g = 2.0 * (c.x - a.x);
    const double h = 2.0 * (c.y - b.y);
    const double l = 2.0 * (c.x - b.x);
    const double m = 2.0 * (c.y - a.y);
    // Zero when the points are collinear, and compared exactly, so nearly collinear points still
    // get a centre, far away. For (0, 0), (2, 0), (0, 2), d is 16, u is -4 and w is 0, giving
    // centre (1, 1).
    const double d = g * h - l * m;
    if (centre) {
        if (d != 0.0) {
            const double u = a.x * a.x + a.y * a.y - c.x * c.x - c.y * c.y;
            const double w = b.x * b.x + b.y * b.y - c.x * c.x - c.y * c.y;
            centre->x = (m * w - u * h) / d;
            centre->y = (l * u - g * w) / d;
        } else {
            centre->x = std::numeric_limits<double>::signaling_NaN();
            centre->y = std::numeric_limits<double>::signaling_NaN();
        }
    }
    return d != 0.0;
}

} // namespace TykMath
