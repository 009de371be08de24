/*
 * Builds and applies placements whose matrix, rotation and translation are stored separately and
 * combined only when something is mapped. Mapping rotates, multiplies, then moves, and unmapped()
 * undoes those steps in the opposite order. Changing the order in one of the two means changing it
 * in the other.
 */
#include "geometry/Transform3d.h"

namespace TykMath {

Transform3d Transform3d::factory(int type)
{
    Transform3d t;
    switch (type) {
    case RotXPos90: t.rotation = Quaternion::rotationDegrees(90, 1, 0, 0); break;
    case RotYPos90: t.rotation = Quaternion::rotationDegrees(90, 0, 1, 0); break;
    case RotZPos90: t.rotation = Quaternion::rotationDegrees(90, 0, 0, 1); break;
    case RotXNeg90: t.rotation = Quaternion::rotationDegrees(-90, 1, 0, 0); break;
    case RotYNeg90: t.rotation = Quaternion::rotationDegrees(-90, 0, 1, 0); break;
    case RotZNeg90: t.rotation = Quaternion::rotationDegrees(-90, 0, 0, 1); break;
    case FlipYZ: t.matrix = Transform3dMatrix::scaleFactory(1, -1, -1); break;
    case FlipXZ: t.matrix = Transform3dMatrix::scaleFactory(-1, 1, -1); break;
    case FlipXY: t.matrix = Transform3dMatrix::scaleFactory(-1, -1, 1); break;
    case FlipX: t.matrix = Transform3dMatrix::scaleFactory(-1, 1, 1); break;
    case FlipY: t.matrix = Transform3dMatrix::scaleFactory(1, -1, 1); break;
    case FlipZ: t.matrix = Transform3dMatrix::scaleFactory(1, 1, -1); break;
    // Identity, ThreeAngles and unknown numbers leave t as constructed; the angles of ThreeAngles
    // have to come through rotationfactory().
    default: break;
    }
    return t;
}

Transform3d Transform3d::rotationfactory(double a, double b, double c)
{
    Transform3d t;
    t.rotation = Quaternion::rotation(a, 1, 0, 0);
    t.rotation *= Quaternion::rotation(b, 0, 1, 0);
    t.rotation *= Quaternion::rotation(c, 0, 0, 1);
    return t;
}

Transform3d Transform3d::scaleFactory(double sx, double sy, double sz)
{
    Transform3d t;
    t.matrix = Transform3dMatrix::scaleFactory(sx, sy, sz);
    return t;
}

void Transform3d::applyTransform(const Transform3d& t)
{
    matrix *= t.matrix;
    rotation *= t.rotation;
    // The moves are simply added: t's rotation and matrix do not act on the translation already
    // held, so the result generally differs from mapping through the two transforms in turn.
    translation = translation + t.translation;
}

Point3d Transform3d::mapped(const Point3d& p) const
{
    return matrix.mapped(rotation.map(p)) + translation;
}

Vector3d Transform3d::mapped(const Vector3d& v) const
{
    // Subtracting the image of the origin cancels the translation.
    return mapped(Point3d(v)) - mapped(Point3d());
}

Vector3d Transform3d::mappedInPlane(const Vector3d& v, const Vector3d& n) const
{
    const Vector3d m = mapped(v);
    const Vector3d u = n.normalized();
    // With u of unit length this equals m minus its part along u: m = (1,2,3) and n = (0,0,5) give
    // (1,2,0).
    return u.crossProduct(m.crossProduct(u));
}

Point3d Transform3d::unmapped(const Point3d& p) const
{
    const Point3d q(p.x - translation.x, p.y - translation.y, p.z - translation.z);
    return rotation.inverse().map(matrix.inverse().mapped(q));
}

Transform3dMatrix Transform3d::scaleMatrix() const
{
    return Transform3dMatrix::scaleFactory(matrix.a11, matrix.a22, matrix.a33);
}

Transform3dMatrix Transform3d::shearMatrix() const
{
    // The off-diagonal entries, tilts included, are copied without dividing by the scale, so
    // multiplying scaleMatrix() by this need not give back matrix.
    Transform3dMatrix m = matrix;
    m.a11 = m.a22 = m.a33 = 1;
    return m;
}

} // namespace TykMath
