#include "geometry/legacy/TransformMatrix.h"

#include <cmath>

void TransformMatrix::setRows(double b11, double b12, double b13, double b21, double b22, double b23,
                              double b31, double b32, double b33)
{
    a11 = b11;
    a12 = b12;
    a13 = b13;
    a21 = b21;
    a22 = b22;
    a23 = b23;
    a31 = b31;
    a32 = b32;
    a33 = b33;
}

TransformMatrix::TransformMatrix(double angle, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0)
        return; // no axis, no turn
    x /= len;
    y /= len;
    z /= len;
    const double s = std::sin(angle), c = std::cos(angle), k = 1.0 - c;
    setRows(c + k * x * x, k * x * y - s * z, k * x * z + s * y, //
            k * x * y + s * z, c + k * y * y, k * y * z - s * x, //
            k * x * z - s * y, k * y * z + s * x, c + k * z * z);
}

void TransformMatrix::factory(int type)
{
    switch (type) {
    case RotXNeg90: setRows(1, 0, 0, 0, 0, 1, 0, -1, 0); break;
    case RotYNeg90: setRows(0, 0, -1, 0, 1, 0, 1, 0, 0); break;
    case RotZNeg90: setRows(0, 1, 0, -1, 0, 0, 0, 0, 1); break;
    case RotXPos90: setRows(1, 0, 0, 0, 0, -1, 0, 1, 0); break;
    case RotYPos90: setRows(0, 0, 1, 0, 1, 0, -1, 0, 0); break;
    case RotZPos90: setRows(0, -1, 0, 1, 0, 0, 0, 0, 1); break;
    case FlipYZ: scaleFactory(1, -1, -1); break;
    case FlipXZ: scaleFactory(-1, 1, -1); break;
    case FlipXY: scaleFactory(-1, -1, 1); break;
    case FlipX: scaleFactory(-1, 1, 1); break;
    case FlipY: scaleFactory(1, -1, 1); break;
    case FlipZ: scaleFactory(1, 1, -1); break;
    default: *this = TransformMatrix(); break;
    }
}

void TransformMatrix::factory(int type, double a, double b, double c)
{
    if (type != ThreeAngles) {
        *this = TransformMatrix();
        return;
    }
    const double sa = std::sin(a), ca = std::cos(a);
    const double sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    setRows(cb * cc, sa * sb - ca * cb * sc, ca * sb + sa * cb * sc, //
            sc, ca * cc, -sa * cc,                                   //
            -sb * cc, sa * cb + ca * sb * sc, ca * cb - sa * sb * sc);
}

void TransformMatrix::scaleFactory(double sx, double sy, double sz)
{
    setRows(sx, 0, 0, 0, sy, 0, 0, 0, sz);
}

TransformMatrix& TransformMatrix::operator*=(const TransformMatrix& b)
{
    const TransformMatrix a = *this;
    setRows(a.a11 * b.a11 + a.a12 * b.a21 + a.a13 * b.a31, a.a11 * b.a12 + a.a12 * b.a22 + a.a13 * b.a32,
            a.a11 * b.a13 + a.a12 * b.a23 + a.a13 * b.a33, a.a21 * b.a11 + a.a22 * b.a21 + a.a23 * b.a31,
            a.a21 * b.a12 + a.a22 * b.a22 + a.a23 * b.a32, a.a21 * b.a13 + a.a22 * b.a23 + a.a23 * b.a33,
            a.a31 * b.a11 + a.a32 * b.a21 + a.a33 * b.a31, a.a31 * b.a12 + a.a32 * b.a22 + a.a33 * b.a32,
            a.a31 * b.a13 + a.a32 * b.a23 + a.a33 * b.a33);
    return *this;
}

bool TransformMatrix::operator==(const TransformMatrix& m) const
{
    for (int i = 0; i < 9; ++i)
        if (at(i) != m.at(i))
            return false;
    return true;
}

Point3d<double> TransformMatrix::transform(const Point3d<double>& p) const
{
    return {a11 * p.x + a12 * p.y + a13 * p.z, a21 * p.x + a22 * p.y + a23 * p.z,
            a31 * p.x + a32 * p.y + a33 * p.z};
}

double TransformMatrix::determinant() const
{
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

TransformMatrix TransformMatrix::inverse() const
{
    TransformMatrix r;
    const double d = determinant();
    if (d == 0.0)
        return r;
    r.setRows((a22 * a33 - a23 * a32) / d, (a13 * a32 - a12 * a33) / d, (a12 * a23 - a13 * a22) / d,
              (a23 * a31 - a21 * a33) / d, (a11 * a33 - a13 * a31) / d, (a13 * a21 - a11 * a23) / d,
              (a21 * a32 - a22 * a31) / d, (a12 * a31 - a11 * a32) / d, (a11 * a22 - a12 * a21) / d);
    return r;
}
