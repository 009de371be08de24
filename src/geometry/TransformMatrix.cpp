/*
 * Builds 3 x 3 matrices from coefficients, a vector, an axis and angle or a table of fixed turns,
 * then combines, inverts and streams them. Constructors take coefficients row by row, whereas the
 * loops go through at(i), which runs down the columns. save() and load() share that order, so
 * rearranging the element table would change the stored format.
 */
#include "geometry/TransformMatrix.h"

#include <QDataStream>

#include <cmath>

namespace TykMath {

TransformMatrix::TransformMatrix(double b11, double b12, double b13, double b21, double b22, double b23,
                                 double b31, double b32, double b33)
    : a11(b11), a21(b21), a31(b31), a12(b12), a22(b22), a32(b32), a13(b13), a23(b23), a33(b33)
{
}

// Maps p to v times the dot product of v and p; for a unit v that is the projection onto v.
TransformMatrix::TransformMatrix(const Vector3d& v)
    : TransformMatrix(v.x * v.x, v.x * v.y, v.x * v.z, v.y * v.x, v.y * v.y, v.y * v.z, v.z * v.x,
                      v.z * v.y, v.z * v.z)
{
}

TransformMatrix::TransformMatrix(double angle, const Vector3d& axis)
{
    // A zero axis stays zero here, which leaves cos(angle) times the identity.
    const Vector3d u = axis.normalized();
    const double x = u.x, y = u.y, z = u.z;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double k = 1.0 - c;
    *this = TransformMatrix(c + k * x * x, k * x * y - s * z, k * x * z + s * y, //
                            k * x * y + s * z, c + k * y * y, k * y * z - s * x, //
                            k * x * z - s * y, k * y * z + s * x, c + k * z * z);
}

// Whole-number entries keep quarter turns free of sine and cosine rounding: RotZNeg90 takes (1, 0,
// 0) to exactly (0, -1, 0).
TransformMatrix TransformMatrix::factory(int type)
{
    switch (type) {
    case RotXNeg90: return TransformMatrix(1, 0, 0, 0, 0, 1, 0, -1, 0);
    case RotYNeg90: return TransformMatrix(0, 0, -1, 0, 1, 0, 1, 0, 0);
    case RotZNeg90: return TransformMatrix(0, 1, 0, -1, 0, 0, 0, 0, 1);
    case RotXPos90: return TransformMatrix(1, 0, 0, 0, 0, -1, 0, 1, 0);
    case RotYPos90: return TransformMatrix(0, 0, 1, 0, 1, 0, -1, 0, 0);
    case RotZPos90: return TransformMatrix(0, -1, 0, 1, 0, 0, 0, 0, 1);
    // Two negated axes make a half turn (determinant 1); the single flips below are mirrors
    // (determinant -1).
    case FlipYZ: return scaleFactory(1, -1, -1);
    case FlipXZ: return scaleFactory(-1, 1, -1);
    case FlipXY: return scaleFactory(-1, -1, 1);
    case FlipX: return scaleFactory(-1, 1, 1);
    case FlipY: return scaleFactory(1, -1, 1);
    case FlipZ: return scaleFactory(1, 1, -1);
    // ThreeAngles lands here too, as its angles go through the other overload.
    default: return TransformMatrix();
    }
}

// The product is written out, with angles in radians: a = π/2 and b = c = 0 give the rows of
// RotXPos90, up to rounding.
TransformMatrix TransformMatrix::factory(double a, double b, double c)
{
    const double sa = std::sin(a), ca = std::cos(a);
    const double sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    return TransformMatrix(cb * cc, sa * sb - ca * cb * sc, ca * sb + sa * cb * sc, //
                           sc, ca * cc, -sa * cc,                                   //
                           -sb * cc, sa * cb + ca * sb * sc, ca * cb - sa * sb * sc);
}

TransformMatrix TransformMatrix::scaleFactory(double sx, double sy, double sz)
{
    return TransformMatrix(sx, 0, 0, 0, sy, 0, 0, 0, sz);
}

TransformMatrix& TransformMatrix::operator+=(const TransformMatrix& m)
{
    for (int i = 0; i < 9; ++i)
        at(i) += m.at(i);
    return *this;
}

TransformMatrix& TransformMatrix::operator-=(const TransformMatrix& m)
{
    for (int i = 0; i < 9; ++i)
        at(i) -= m.at(i);
    return *this;
}

TransformMatrix& TransformMatrix::operator*=(double s)
{
    for (int i = 0; i < 9; ++i)
        at(i) *= s;
    return *this;
}

TransformMatrix& TransformMatrix::operator*=(const TransformMatrix& b)
{
    // The loop overwrites coefficients of the left operand that later columns still need, hence
    // the copy.
    const TransformMatrix a = *this;
    // Element (r, c) lives at index c·3 + r.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            at(c * 3 + r) = a.at(r) * b.at(c * 3) + a.at(3 + r) * b.at(c * 3 + 1) + a.at(6 + r) * b.at(c * 3 + 2);
    return *this;
}

// Exact comparison without tolerance, so a turn computed from an angle may differ from its
// factory() counterpart.
bool TransformMatrix::operator==(const TransformMatrix& m) const
{
    for (int i = 0; i < 9; ++i)
        if (at(i) != m.at(i))
            return false;
    return true;
}

// The result is not divided by its third coordinate.
Point3d TransformMatrix::transform(const Point3d& p) const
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
    const double d = determinant();
    // Only an exact zero counts as singular; a tiny determinant still gives an inverse, with large
    // coefficients.
    if (d == 0.0)
        return TransformMatrix();
    // The transposed cofactors: for scales 2, 4, 5 the first is 20 and the determinant 40, giving
    // 0.5.
    TransformMatrix adj(a22 * a33 - a23 * a32, a13 * a32 - a12 * a33, a12 * a23 - a13 * a22, //
                        a23 * a31 - a21 * a33, a11 * a33 - a13 * a31, a13 * a21 - a11 * a23, //
                        a21 * a32 - a22 * a31, a12 * a31 - a11 * a32, a11 * a22 - a12 * a21);
    adj *= 1.0 / d;
    return adj;
}

// A rejected header leaves *out untouched, but a failure among the coefficients leaves it partly
// overwritten. The stream needs the byte order and floating-point precision used in save().
bool TransformMatrix::load(QDataStream& s, TransformMatrix* out)
{
    quint32 magic = 0;
    quint32 version = 0;
    s >> magic >> version;
    if (magic != Magic || version > Version)
        return false;
    for (int i = 0; i < 9; ++i)
        s >> out->at(i);
    return s.status() == QDataStream::Ok;
}

bool TransformMatrix::save(QDataStream& s) const
{
    s << Magic << Version;
    for (int i = 0; i < 9; ++i)
        s << at(i);
    return s.status() == QDataStream::Ok;
}

} // namespace TykMath
