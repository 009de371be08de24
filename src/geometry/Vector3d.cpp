#include "geometry/Vector3d.h"

#include "geometry/Point3d.h"
#include "geometry/Vector2d.h"

#include <cmath>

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

} // namespace TykMath
