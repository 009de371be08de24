/*
 * Provides the 3x3 matrix algebra for column vectors, in which aRC is the entry in row R and
 * column C. In a product the right-hand factor reaches a point first, so *= adds a step that acts
 * before those already held. The factories and the inverse list their entries row by row and
 * depend on the constructor taking them that way.
 */
#include "geometry/Transform3dMatrix.h"

namespace TykMath {

// The arguments come by rows while the initialisers run down the columns, so match them by index
// and not by position.
Transform3dMatrix::Transform3dMatrix(double b11, double b12, double b13, double b21, double b22, double b23,
                                     double b31, double b32, double b33)
    : a11(b11), a21(b21), a31(b31), a12(b12), a22(b22), a32(b32), a13(b13), a23(b23), a33(b33)
{}

Transform3dMatrix::Transform3dMatrix(const Vector3d& r1, const Vector3d& r2, const Vector3d& r3)
    : Transform3dMatrix(r1.x, r1.y, r1.z, r2.x, r2.y, r2.z, r3.x, r3.y, r3.z)
{}

Transform3dMatrix Transform3dMatrix::scaleFactory(double sx, double sy, double sz)
{
    return {sx, 0, 0, 0, sy, 0, 0, 0, sz};
}

Transform3dMatrix Transform3dMatrix::shearXFactory(double a, double b)
{
    // Gives x' = x + a*y + b*z and leaves y and z alone: a = 2, b = 0 sends (1,3,0) to (7,3,0).
    // The Y and Z versions do the same for their own axis.
    return {1, a, b, 0, 1, 0, 0, 0, 1};
}

Transform3dMatrix Transform3dMatrix::shearYFactory(double a, double b)
{
    return {1, 0, 0, a, 1, b, 0, 0, 1};
}

Transform3dMatrix Transform3dMatrix::shearZFactory(double a, double b)
{
    return {1, 0, 0, 0, 1, 0, a, b, 1};
}

Transform3dMatrix Transform3dMatrix::operator*(const Transform3dMatrix& b) const
{
    return {a11 * b.a11 + a12 * b.a21 + a13 * b.a31, a11 * b.a12 + a12 * b.a22 + a13 * b.a32,
            a11 * b.a13 + a12 * b.a23 + a13 * b.a33, a21 * b.a11 + a22 * b.a21 + a23 * b.a31,
            a21 * b.a12 + a22 * b.a22 + a23 * b.a32, a21 * b.a13 + a22 * b.a23 + a23 * b.a33,
            a31 * b.a11 + a32 * b.a21 + a33 * b.a31, a31 * b.a12 + a32 * b.a22 + a33 * b.a32,
            a31 * b.a13 + a32 * b.a23 + a33 * b.a33};
}

Transform3dMatrix& Transform3dMatrix::operator*=(const Transform3dMatrix& b)
{
    *this = *this * b;
    return *this;
}

bool Transform3dMatrix::operator==(const Transform3dMatrix& m) const
{
    // Compares exactly, with no tolerance, so matrices that differ only by rounding are unequal.
    return a11 == m.a11 && a21 == m.a21 && a31 == m.a31 && a12 == m.a12 && a22 == m.a22 && a32 == m.a32 &&
           a13 == m.a13 && a23 == m.a23 && a33 == m.a33;
}

Point3d Transform3dMatrix::mapped(const Point3d& p) const
{
    return {a11 * p.x + a12 * p.y + a13 * p.z, a21 * p.x + a22 * p.y + a23 * p.z,
            a31 * p.x + a32 * p.y + a33 * p.z};
}

double Transform3dMatrix::determinant() const
{
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

Transform3dMatrix Transform3dMatrix::inverse() const
{
    const double d = determinant();
    // A singular matrix yields a default-constructed one with no error signal; callers who need to
    // know must check determinant() themselves. Only an exact zero is caught, so a tiny
    // determinant gives very large entries.
    if (d == 0.0)
        return {};
    // These are the cofactors, transposed and divided by d: a scale of (2,4,5) has d = 40 and a
    // first entry of 20 / 40 = 0.5.
    return {(a22 * a33 - a23 * a32) / d, (a13 * a32 - a12 * a33) / d, (a12 * a23 - a13 * a22) / d,
            (a23 * a31 - a21 * a33) / d, (a11 * a33 - a13 * a31) / d, (a13 * a21 - a11 * a23) / d,
            (a21 * a32 - a22 * a31) / d, (a12 * a31 - a11 * a32) / d, (a11 * a22 - a12 * a21) / d};
}

} // namespace TykMath
