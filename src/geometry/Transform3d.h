// The placement of a figure in space: a scale/shear/tilt matrix, a rotation and
// a move. A point is turned first, then multiplied by the matrix, then moved.
#pragma once

#include "geometry/Point3d.h"
#include "geometry/Quaternion.h"
#include "geometry/Transform3dMatrix.h"
#include "geometry/Vector3d.h"

namespace TykMath {

struct Transform3d {
    // The numbering of TransformMatrix::TransformType. Note the sign: types 1
    // to 3 here turn by +90 degrees and 4 to 6 by -90, the opposite of the
    // planar matrix's table; each follows its own callers' stored values.
    enum TransformType {
        Identity = 0,
        RotXPos90 = 1,
        RotYPos90 = 2,
        RotZPos90 = 3,
        RotXNeg90 = 4,
        RotYNeg90 = 5,
        RotZNeg90 = 6,
        FlipYZ = 7,
        FlipXZ = 8,
        FlipXY = 9,
        ThreeAngles = 10,
        FlipX = 11,
        FlipY = 12,
        FlipZ = 13,
    };

    Transform3dMatrix matrix;
    Quaternion rotation;
    Vector3d translation;

    Transform3d() = default;

    static Transform3d factory(int type);
    // Q(x, a)·Q(y, b)·Q(z, c): the turn about z reaches a point first.
    static Transform3d rotationfactory(double a, double b, double c);
    static Transform3d scaleFactory(double sx, double sy, double sz);

    void rotate(const Quaternion& q) { rotation *= q; }
    void scale(const Vector3d& s) { matrix *= Transform3dMatrix::scaleFactory(s.x, s.y, s.z); }
    void shearX(double a, double b) { matrix *= Transform3dMatrix::shearXFactory(a, b); }
    void shearY(double a, double b) { matrix *= Transform3dMatrix::shearYFactory(a, b); }
    void shearZ(double a, double b) { matrix *= Transform3dMatrix::shearZFactory(a, b); }
    void setTiltX(double t) { matrix.a31 = t; }
    void setTiltY(double t) { matrix.a32 = t; }
    void translate(const Vector3d& v) { translation = translation + v; }
    void setTranslation(const Vector3d& v) { translation = v; }
    void setTranslation(double x, double y, double z) { translation = Vector3d(x, y, z); }
    void setRotation(const Quaternion& q) { rotation = q; }
    void setMatrix(const Transform3dMatrix& m) { matrix = m; }
    // Each part is composed by itself.
    void applyTransform(const Transform3d& t);

    Point3d mapped(const Point3d& p) const;
    Vector3d mapped(const Vector3d& v) const; // without the move
    // The part of mapped(v) perpendicular to n.
    Vector3d mappedInPlane(const Vector3d& v, const Vector3d& n) const;
    Point3d unmapped(const Point3d& p) const;

    Transform3dMatrix scaleMatrix() const;
    Transform3dMatrix shearMatrix() const;

    bool operator==(const Transform3d& t) const
    {
        return matrix == t.matrix && rotation == t.rotation && translation == t.translation;
    }
    bool operator!=(const Transform3d& t) const { return !(*this == t); }
};

} // namespace TykMath
