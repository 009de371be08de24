// The 3 x 3 linear map of the mesh model: turns, flips and scales of imported
// 3-D models. Stored column by column; points map as A·p. A type apart from
// TykMath::TransformMatrix with the same storage and numbering.
#pragma once

#include "geometry/TransformMatrix.h"
#include "geometry/legacy/Point3d.h"

class Fio;

class TransformMatrix {
public:
    // The same fixed transforms, by the same numbers, as the planar matrix.
    using TransformType = TykMath::TransformMatrix::TransformType;
    using enum TykMath::TransformMatrix::TransformType;

    double a11 = 1, a21 = 0, a31 = 0;
    double a12 = 0, a22 = 1, a32 = 0;
    double a13 = 0, a23 = 0, a33 = 1;

    TransformMatrix() = default;
    // The rotation by angle radians about the axis (x, y, z); a zero axis gives the identity.
    TransformMatrix(double angle, double x, double y, double z);

    // These make this matrix the one asked for.
    void factory(int type);
    // Type 10 turns about x by a, then about z by c, then about y by b; other types give the identity.
    void factory(int type, double a, double b, double c);
    void scaleFactory(double sx, double sy, double sz);

    TransformMatrix& operator*=(const TransformMatrix& b); // this = this·b
    bool operator==(const TransformMatrix& m) const;
    bool operator!=(const TransformMatrix& m) const { return !(*this == m); }

    Point3d<double> transform(const Point3d<double>& p) const;
    // The identity for a singular matrix.
    TransformMatrix inverse() const;
    double determinant() const;

    // Element access in storage order (column by column), 0..8.
    double at(int i) const { return this->*Elements[i]; }
    double& at(int i) { return this->*Elements[i]; }

private:
    // The arithmetic is the planar matrix's: the two types share storage order and formulas.
    TykMath::TransformMatrix planar() const;
    void assign(const TykMath::TransformMatrix& m);

    static constexpr double TransformMatrix::*Elements[9] = {
        &TransformMatrix::a11, &TransformMatrix::a21, &TransformMatrix::a31,
        &TransformMatrix::a12, &TransformMatrix::a22, &TransformMatrix::a32,
        &TransformMatrix::a13, &TransformMatrix::a23, &TransformMatrix::a33};
};
