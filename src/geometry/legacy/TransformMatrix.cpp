/*
 * Does the mesh matrix's arithmetic in the planar matrix type: planar() copies the nine elements
 * out, TykMath computes, and assign() copies the result back. Both copies go by index 0 to 8, so
 * each type must keep the other's element numbering. Equality alone compares the elements
 * directly.
 */
#include "geometry/legacy/TransformMatrix.h"

TransformMatrix::TransformMatrix(double angle, double x, double y, double z)
{
    // The member defaults have already set the identity, so returning here leaves a valid matrix.
    if (x == 0.0 && y == 0.0 && z == 0.0)
        return; // no axis, no turn (the planar matrix would give cos(angle) times the identity)
    assign(TykMath::TransformMatrix(angle, TykMath::Vector3d(x, y, z)));
}

void TransformMatrix::factory(int type)
{
    assign(TykMath::TransformMatrix::factory(type));
}

void TransformMatrix::factory(int type, double a, double b, double c)
{
    assign(type == ThreeAngles ? TykMath::TransformMatrix::factory(a, b, c) : TykMath::TransformMatrix());
}

void TransformMatrix::scaleFactory(double sx, double sy, double sz)
{
    assign(TykMath::TransformMatrix::scaleFactory(sx, sy, sz));
}

TransformMatrix& TransformMatrix::operator*=(const TransformMatrix& b)
{
    // Works on copies and writes back last, so m *= m is correct.
    TykMath::TransformMatrix m = planar();
    m *= b.planar();
    assign(m);
    return *this;
}

bool TransformMatrix::operator==(const TransformMatrix& m) const
{
    // Exact comparison without a tolerance: results that differ only by rounding are unequal.
    for (int i = 0; i < 9; ++i)
        if (at(i) != m.at(i))
            return false;
    return true;
}

Point3d<double> TransformMatrix::transform(const Point3d<double>& p) const
{
    const TykMath::Point3d q = planar().transform(TykMath::Point3d(p.x, p.y, p.z));
    return {q.x, q.y, q.z};
}

double TransformMatrix::determinant() const
{
    return planar().determinant();
}

TransformMatrix TransformMatrix::inverse() const
{
    TransformMatrix r;
    r.assign(planar().inverse());
    return r;
}

TykMath::TransformMatrix TransformMatrix::planar() const
{
    TykMath::TransformMatrix m;
    for (int i = 0; i < 9; ++i)
        m.at(i) = at(i);
    return m;
}

void TransformMatrix::assign(const TykMath::TransformMatrix& m)
{
    for (int i = 0; i < 9; ++i)
        at(i) = m.at(i);
}
