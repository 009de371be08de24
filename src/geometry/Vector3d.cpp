/*
 * Provides the length, cross product and normalizing of space vectors, and on top of them the
 * rotation between two directions. rotationTo() deals with equal and opposite vectors first,
 * because their cross product is zero and gives no axis.
 */
#include "geometry/Vector3d.h"

#include "geometry/Point3d.h"
#include "geometry/Quaternion.h"
#include "geometry/Vector2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TykMath {

Vector3d::Vector3d(const Point3d& a, const Point3d& b) : x(b.x - a.x), y(b.y - a.y), z(b.z - a.z) {}
Vector3d::Vector3d(const Point3d& p) : x(p.x), y(p.y), z(p.z) {}
Vector3d::Vector3d(const Vector2d& v) : x(v.x), y(v.y), z(0.0) {}

double Vector3d::magnitude() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Vector3d Vector3d::crossProduct(const Vector3d& v) const
{
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

void Vector3d::normalize()
{
    const double sq = x * x + y * y + z * z;
    if (sq == 0.0)
        return;
    const double m = std::sqrt(sq);
    x /= m;
    y /= m;
    z /= m;
}

Vector3d Vector3d::normalized() const
{
    Vector3d v = *this;
    v.normalize();
    return v;
}

Quaternion Vector3d::rotationTo(const Vector3d& v) const
{
    if (*this == v)
        return Quaternion();
    const Vector3d cross = crossProduct(v);
    // Catches opposite vectors of unequal length, such as (1, 0, 0) and (-2, 0, 0), which the
    // component test below misses.
    const bool antiParallel = cross.dotProduct(cross) == 0.0 && dotProduct(v) < 0.0;
    if ((x == -v.x && y == -v.y && z == -v.z) || antiParallel) {
        // Any axis perpendicular to the vector will do; take the one away from
        // the coordinate axis the vector is closest to.
        const Vector3d other = std::abs(x) <= std::abs(y) && std::abs(x) <= std::abs(z) ? Vector3d(1, 0, 0)
                               : std::abs(y) <= std::abs(z)                             ? Vector3d(0, 1, 0)
                                                                                        : Vector3d(0, 0, 1);
        // For (0, 0, 2) the x axis is chosen, and the cross product (0, 2, 0) becomes the axis (0,
        // 1, 0).
        Vector3d axis = crossProduct(other);
        axis.normalize();
        return Quaternion(axis, std::numbers::pi);
    }
    // The operand order sets the sense of the turn, as acos gives only angles from 0 to π. Vectors
    // of the same direction but different length leave a zero axis with an angle of about 0.
    Vector3d axis = crossProduct(v);
    axis.normalize();
    const Vector3d a = normalized();
    const Vector3d b = v.normalized();
    // Rounding can push the dot product of unit vectors just past 1.
    const double dot = std::clamp(a.dotProduct(b), -1.0, 1.0);
    return Quaternion(axis, std::acos(dot));
}

} // namespace TykMath
