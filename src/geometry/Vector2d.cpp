/*
 * Builds plane vectors from points or space vectors and scales them to unit length; normalized()
 * runs normalize() on a copy, so both treat zero alike.
 */
#include "geometry/Vector2d.h"

#include "geometry/Point2d.h"
#include "geometry/Vector3d.h"

#include <cmath>

namespace TykMath {

Vector2d::Vector2d(const Point2d& a, const Point2d& b) : x(b.x - a.x), y(b.y - a.y) {}
Vector2d::Vector2d(const Vector3d& v) : x(v.x), y(v.y) {}
Vector2d::Vector2d(const Point2d& p) : x(p.x), y(p.y) {}

double Vector2d::magnitude() const
{
    return std::sqrt(x * x + y * y);
}

void Vector2d::normalize()
{
    const double sq = x * x + y * y;
    // Dividing by a zero length would give NaN components.
    if (sq == 0.0)
        return;
    const double m = std::sqrt(sq);
    x /= m;
    y /= m;
}

Vector2d Vector2d::normalized() const
{
    Vector2d v = *this;
    v.normalize();
    return v;
}

} // namespace TykMath
