// The 3 x 3 part of a figure's placement: scale, shear and tilt. Stored column
// by column; the nine-coefficient constructor takes rows; points map as A·p.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Vector3d.h"

namespace TykMath {

struct Transform3dMatrix {
    double a11 = 1, a21 = 0, a31 = 0;
    double a12 = 0, a22 = 1, a32 = 0;
    double a13 = 0, a23 = 0, a33 = 1;

    Transform3dMatrix() = default;
    Transform3dMatrix(double b11, double b12, double b13, double b21, double b22, double b23, double b31,
                      double b32, double b33);
    // The three vectors are the rows.
    Transform3dMatrix(const Vector3d& r1, const Vector3d& r2, const Vector3d& r3);

    static Transform3dMatrix scaleFactory(double sx, double sy, double sz);
    static Transform3dMatrix shearXFactory(double a, double b);
    static Transform3dMatrix shearYFactory(double a, double b);
    static Transform3dMatrix shearZFactory(double a, double b);

    Transform3dMatrix& operator*=(const Transform3dMatrix& b); // this = this·b
    Transform3dMatrix operator*(const Transform3dMatrix& b) const;
    bool operator==(const Transform3dMatrix& m) const;
    bool operator!=(const Transform3dMatrix& m) const { return !(*this == m); }

    Point3d mapped(const Point3d& p) const;
    // The identity for a singular matrix.
    Transform3dMatrix inverse() const;
    double determinant() const;
};

} // namespace TykMath
