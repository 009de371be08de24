/*
 * Rotations are built from an axis and an angle, chained with *= and applied by rotatedVector(),
 * which map() wraps, or written out by toMatrix(). Products are not renormalised, so rounding
 * slowly shifts the length in long chains until normalize() is called. The matrix and Euler
 * formulas hold for unit length.
 */
#include "geometry/Quaternion.h"

#include <cmath>
#include <numbers>

namespace TykMath {

Quaternion::Quaternion(const Vector3d& axis, double angle)
{
    // Half the angle, because rotatedVector() multiplies from both sides. A quarter turn about z
    // gives w and z of about 0.7071.
    const double s = std::sin(angle / 2.0);
    w = std::cos(angle / 2.0);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
}

Quaternion Quaternion::rotation(double angle, double ax, double ay, double az)
{
    return Quaternion(Vector3d(ax, ay, az), angle);
}

Quaternion Quaternion::rotationDegrees(double angle, double ax, double ay, double az)
{
    return rotation(angle * std::numbers::pi / 180.0, ax, ay, az);
}

Quaternion& Quaternion::operator*=(const Quaternion& q)
{
    // All four results are computed before any is stored, since each needs the old values and q
    // may be this very object. Applied to a vector, the product turns by q first and by the old
    // value second.
    const double nw = w * q.w - x * q.x - y * q.y - z * q.z;
    const double nx = w * q.x + x * q.w + y * q.z - z * q.y;
    const double ny = w * q.y + y * q.w + z * q.x - x * q.z;
    const double nz = w * q.z + z * q.w + x * q.y - y * q.x;
    w = nw;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

Quaternion& Quaternion::operator+=(const Quaternion& q)
{
    w += q.w;
    x += q.x;
    y += q.y;
    z += q.z;
    return *this;
}

Quaternion& Quaternion::operator-=(const Quaternion& q)
{
    w -= q.w;
    x -= q.x;
    y -= q.y;
    z -= q.z;
    return *this;
}

Quaternion& Quaternion::operator/=(double s)
{
    if (s == 0.0) {
        *this = Quaternion();
        return *this;
    }
    w /= s;
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

void Quaternion::normalize()
{
    const double m2 = magnitude2();
    // A zero quaternion has no direction to keep and becomes the identity.
    if (m2 == 0.0) {
        *this = Quaternion();
        return;
    }
    const double m = std::sqrt(m2);
    w /= m;
    x /= m;
    y /= m;
    z /= m;
}

Quaternion Quaternion::inverse() const
{
    const double m2 = magnitude2();
    if (m2 == 0.0)
        return Quaternion();
    // The conjugate over the squared length: (2, 0, 0, 0) gives (0.5, 0, 0, 0), and at unit length
    // it is just the conjugate.
    return {w / m2, -x / m2, -y / m2, -z / m2};
}

Point3d Quaternion::map(const Point3d& p) const
{
    const Vector3d v = rotatedVector(Vector3d(p.x, p.y, p.z));
    return {v.x, v.y, v.z};
}

Vector3d Quaternion::rotatedVector(const Vector3d& v) const
{
    Quaternion r = *this;
    r *= Quaternion(0.0, v.x, v.y, v.z);
    r *= conjugate();
    return {r.x, r.y, r.z};
}

void Quaternion::toMatrix(double* m) const
{
    // Meant for column vectors: a quarter turn about z gives m[1] = -1 and m[4] = 1, taking the x
    // axis to the y axis.
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - w * z);
    m[2] = 2 * (x * z + w * y);
    m[3] = 0;
    m[4] = 2 * (x * y + w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z - w * x);
    m[7] = 0;
    m[8] = 2 * (x * z - w * y);
    m[9] = 2 * (y * z + w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    m[11] = 0;
    m[12] = 0;
    m[13] = 0;
    m[14] = 0;
    m[15] = 1;
}

Quaternion Quaternion::minDistance(const Quaternion& q) const
{
    // q and -q describe the same rotation, so both signs are tried. For (1, 0, 0, 0) and (-1, 0,
    // 0, 0) the squared lengths are 4 and 0, and b is returned. The result is a difference, not
    // itself a rotation.
    const Quaternion a = *this - q;
    const Quaternion b = -*this - q;
    return b.magnitude2() < a.magnitude2() ? b : a;
}

Point3d Quaternion::eulerAngles() const
{
    // The pitch stays within [-π/2, π/2]; asin() gives NaN for an argument outside [-1, 1].
    return {std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)), std::asin(2 * (w * y - z * x)),
            std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z))};
}

void toMatrix(const Quaternion& q, double* m)
{
    q.toMatrix(m);
}

Quaternion shortestRotation(const Quaternion& a, const Quaternion& b)
{
    return a.minDistance(b);
}

} // namespace TykMath
