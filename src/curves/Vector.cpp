// The small 3-D vector of the height-image shading.
#include "curves/Vector.h"

#include <cmath>

// The arithmetic overwrites the vector and returns it, so a caller that still needs the old value
// copies it first, as Trace::reflect does; norm and dot only read.
Vector& Vector::add(const Vector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vector& Vector::sub(const Vector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vector& Vector::scale(double f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

Vector& Vector::cross(const Vector& v)
{
    // The products go into locals because each reads components that the assignments below
    // overwrite.
    const double cx = y * v.z - z * v.y;
    const double cy = z * v.x - x * v.z;
    const double cz = x * v.y - y * v.x;
    x = cx;
    y = cy;
    z = cz;
    return *this;
}

Vector& Vector::normalize()
{
    const double squared = x * x + y * y + z * z;
    if (squared > 0)
        scale(1.0 / std::sqrt(squared));
    return *this;
}

double Vector::norm() const
{
    return std::sqrt(x * x + y * y + z * z);
}

double Vector::dot(const Vector& v) const
{
    return x * v.x + y * v.y + z * v.z;
}
