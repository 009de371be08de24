// A 3 x 3 matrix: a homogeneous transform of the plane, or a linear map of
// board space (quarter turns and flips between faces). Stored column by
// column; the nine-coefficient constructor takes rows; points map as A·p.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Vector3d.h"

#include <QtGlobal>

class QDataStream;

namespace TykMath {

class TransformMatrix {
public:
    // The fixed transforms of factory(); other values give the identity.
    enum TransformType {
        Identity = 0,
        RotXNeg90 = 1,
        RotYNeg90 = 2,
        RotZNeg90 = 3,
        RotXPos90 = 4,
        RotYPos90 = 5,
        RotZPos90 = 6,
        FlipYZ = 7,
        FlipXZ = 8,
        FlipXY = 9,
        ThreeAngles = 10,
        FlipX = 11,
        FlipY = 12,
        FlipZ = 13,
    };

    static constexpr quint32 Magic = 0x5472616E; // "Tran"
    static constexpr quint32 Version = 1;

    double a11 = 1, a21 = 0, a31 = 0;
    double a12 = 0, a22 = 1, a32 = 0;
    double a13 = 0, a23 = 0, a33 = 1;

    TransformMatrix() = default;
    TransformMatrix(double b11, double b12, double b13, double b21, double b22, double b23, double b31,
                    double b32, double b33);
    explicit TransformMatrix(const Vector3d& v); // the outer product v·vᵀ
    TransformMatrix(double angle, const Vector3d& axis);

    static TransformMatrix factory(int type);
    // Ry(b)·Rz(c)·Rx(a): turned about x first, then z, then y.
    static TransformMatrix factory(double a, double b, double c);
    static TransformMatrix scaleFactory(double sx, double sy, double sz);

    TransformMatrix& operator+=(const TransformMatrix& m);
    TransformMatrix& operator-=(const TransformMatrix& m);
    TransformMatrix& operator*=(double s);
    TransformMatrix& operator*=(const TransformMatrix& b); // this = this·b
    bool operator==(const TransformMatrix& m) const;
    bool operator!=(const TransformMatrix& m) const { return !(*this == m); }

    Point3d transform(const Point3d& p) const;
    // The identity for a singular matrix.
    TransformMatrix inverse() const;
    double determinant() const;

    static bool load(QDataStream& s, TransformMatrix* out);
    bool save(QDataStream& s) const;

    // Element access in storage order (column by column), 0..8.
    double at(int i) const { return this->*Elements[i]; }
    double& at(int i) { return this->*Elements[i]; }

private:
    static constexpr double TransformMatrix::*Elements[9] = {
        &TransformMatrix::a11, &TransformMatrix::a21, &TransformMatrix::a31,
        &TransformMatrix::a12, &TransformMatrix::a22, &TransformMatrix::a32,
        &TransformMatrix::a13, &TransformMatrix::a23, &TransformMatrix::a33};
};

} // namespace TykMath
