/*
 * Tests quaternions and the placement built on them, Transform3d, along with its 3x3 part,
 * Transform3dMatrix. The quaternion tests fix the turning sense, the order of products and the
 * fallback to identity for values that cannot be inverted or normalised. The placement tests then
 * show that a point is turned first, then put through the matrix, then moved, and that unmapping
 * undoes this in reverse. Where rounding is involved, results are compared within a tolerance;
 * exact comparison is kept for values that come out exactly.
 */
#include "geometry/Quaternion.h"
#include "geometry/Transform3d.h"
#include "geometry/TransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quaterniontest {

using namespace TykMath;
// The older global classes of the same names share a compile with this file.
using TykMath::Point3d;
using TykMath::Vector3d;
using TykMath::TransformMatrix;

namespace {

// Compares by coordinate, so the tolerance bounds each axis separately and not the distance
// between the points.
void expectNear(const Point3d& a, const Point3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(Quaternion, RotationTurnsCounterClockwiseAboutAxis)
{
    expectNear(Quaternion::rotationDegrees(90, 0, 0, 1).map(Point3d(1, 0, 0)), Point3d(0, 1, 0));
    expectNear(Quaternion::rotation(std::numbers::pi / 2, 1, 0, 0).map(Point3d(0, 1, 0)), Point3d(0, 0, 1));
}

TEST(Quaternion, NothingNormalisesImplicitly)
{
    // Mapping multiplies by the quaternion on both sides, so an un-normalised one scales by its
    // squared length: 2 * 2 = 4 here.
    const Quaternion q(2, 0, 0, 0);
    expectNear(q.map(Point3d(1, 2, 3)), Point3d(4, 8, 12));
}

TEST(Quaternion, ProductAppliesRightFactorFirst)
{
    // Turn about z first, then about x: (1,0,0) -> (0,1,0) -> (0,0,1).
    Quaternion q = Quaternion::rotationDegrees(90, 1, 0, 0);
    // The factor multiplied in last acts first, so turns must be accumulated in reverse order of
    // their effect.
    q *= Quaternion::rotationDegrees(90, 0, 0, 1);
    expectNear(q.map(Point3d(1, 0, 0)), Point3d(0, 0, 1));
}

TEST(Quaternion, DegenerateValuesFallBackToIdentity)
{
    Quaternion zero(0, 0, 0, 0);
    // A zero quaternion has no inverse and no direction, so inverse() and normalize() give
    // identity instead of dividing by zero.
    EXPECT_EQ(zero.inverse(), Quaternion());
    zero.normalize();
    EXPECT_EQ(zero, Quaternion());
    Quaternion q(2, 4, 6, 8);
    // Dividing by zero discards the old value and resets to identity.
    q /= 0.0;
    EXPECT_EQ(q, Quaternion());
    q = Quaternion(2, 4, 6, 8);
    q /= 2.0;
    EXPECT_EQ(q, Quaternion(1, 2, 3, 4));
}

TEST(Quaternion, InverseUndoesTurn)
{
    // The axis is already of unit length (0.36 + 0.64 = 1), which keeps the quaternion a pure
    // rotation.
    const Quaternion q = Quaternion::rotation(0.7, 0.6, 0, 0.8);
    expectNear(q.inverse().map(q.map(Point3d(1, 2, 3))), Point3d(1, 2, 3));
}

TEST(Quaternion, MinDistancePicksShorterEquivalent)
{
    const Quaternion q = Quaternion::rotation(0.3, 0, 1, 0);
    EXPECT_EQ(q.minDistance(q), Quaternion(0, 0, 0, 0));
    // q and -q describe the same turn, so the distance between them is zero.
    EXPECT_EQ(Quaternion(1, 0, 0, 0).minDistance(Quaternion(-1, 0, 0, 0)), Quaternion(0, 0, 0, 0));
    // The plain difference is 1 - 0.5 = 0.5; against the negated value it would be 1.5, so the
    // smaller one is kept.
    EXPECT_EQ(shortestRotation(Quaternion(1, 0, 0, 0), Quaternion(0.5, 0, 0, 0)), Quaternion(0.5, 0, 0, 0));
}

TEST(Quaternion, MatrixAgreesWithMap)
{
    const Quaternion q = Quaternion::rotation(1.1, 0.48, 0.6, 0.64);
    double m[16];
    toMatrix(q, m);
    const Point3d p(0.3, -2, 5);
    const Point3d r = q.map(p);
    // The 4x4 array is read row by row: row i starts at m[4 * i], and its fourth entry belongs to
    // the translation column.
    expectNear(Point3d(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[4] * p.x + m[5] * p.y + m[6] * p.z,
                       m[8] * p.x + m[9] * p.y + m[10] * p.z),
               r);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[15], 1);
}

TEST(Quaternion, EulerAnglesOfSingleTurns)
{
    expectNear(Quaternion::rotation(0.4, 1, 0, 0).eulerAngles(), Point3d(0.4, 0, 0));
    expectNear(Quaternion::rotation(0.4, 0, 1, 0).eulerAngles(), Point3d(0, 0.4, 0));
    expectNear(Quaternion::rotation(0.4, 0, 0, 1).eulerAngles(), Point3d(0, 0, 0.4));
}

TEST(Quaternion, RotationToTurnsDirectionOntoTarget)
{
    const Quaternion q = Vector3d(1, 0, 0).rotationTo(Vector3d(0, 1, 0));
    // A quaternion holds the half angle: for 90 degrees, cos 45 and sin 45 are both sqrt(0.5).
    const double h = std::sqrt(0.5);
    EXPECT_NEAR(q.w, h, 1e-12);
    EXPECT_NEAR(q.z, h, 1e-12);
    EXPECT_EQ(Vector3d(3, 4, 5).rotationTo(Vector3d(3, 4, 5)), Quaternion());

    // Neither the lengths nor the angles are special in the first pair. The other three are
    // opposite directions, whose cross product is zero, so an axis has to be chosen some other
    // way.
    const Vector3d cases[][2] = {
        {{1, 2, 3}, {-4, 0.5, 2}},
        {{0, 0, 5}, {0, 0, -5}},
        {{1, 0, 0}, {-1, 0, 0}},
        {{2, 2, 0}, {-1, -1, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion r = c[0].rotationTo(c[1]);
        EXPECT_NEAR(r.magnitude2(), 1.0, 1e-12);
        // Only direction is carried over, not length, so both sides are normalised before
        // comparing.
        const Vector3d got = r.rotatedVector(c[0].normalized());
        const Vector3d want = c[1].normalized();
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
        EXPECT_NEAR(got.z, want.z, 1e-9);
    }
}

// The placement's quarter-turn types run the other way from the planar
// matrix's: types 1-3 turn by +90 degrees here and by -90 degrees there. Both
// are kept because each class's stored values and callers rely on its own
// table (the board-face code on the matrix, the figure placements on this).
TEST(Transform3d, QuarterTurnTypesHaveOppositeSignToMatrix)
{
    const Point3d p(0, 1, 0);
    expectNear(Transform3d::factory(1).mapped(p), Point3d(0, 0, 1));
    expectNear(Transform3d::factory(4).mapped(p), Point3d(0, 0, -1));
    EXPECT_EQ(TransformMatrix::factory(1).transform(p), Point3d(0, 0, -1));
    EXPECT_EQ(TransformMatrix::factory(4).transform(p), Point3d(0, 0, 1));
}

TEST(Transform3d, FactoryTable)
{
    const Point3d p(1, 2, 3);
    struct Case {
        int type;
        Point3d expected;
    };
    // Types 1-3 turn by +90 degrees about x, y and z, 4-6 by -90, 7-9 by 180, and 11-13 mirror x,
    // y and z. The other types listed, including the negative one, leave the point as it is.
    const Case cases[] = {
        {0, {1, 2, 3}},   {1, {1, -3, 2}},  {2, {3, 2, -1}}, {3, {-2, 1, 3}},
        {4, {1, 3, -2}},  {5, {-3, 2, 1}},  {6, {2, -1, 3}}, {7, {1, -2, -3}},
        {8, {-1, 2, -3}}, {9, {-1, -2, 3}}, {10, {1, 2, 3}}, {11, {-1, 2, 3}},
        {12, {1, -2, 3}}, {13, {1, 2, -3}}, {14, {1, 2, 3}}, {-3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Transform3d t = Transform3d::factory(c.type);
        expectNear(t.mapped(p), c.expected);
        EXPECT_EQ(t.translation, Vector3d());
    }
}

TEST(Transform3d, TurnsThenScalesThenMoves)
{
    Transform3d t = Transform3d::scaleFactory(2, 1, 1);
    // Setter order does not matter to the result: (1, 0, 0) turns to (0, 1, 0), the x scale then
    // has nothing to act on, and the move gives (10, 1, 0). Scaling first would have given (10, 2,
    // 0).
    t.setRotation(Quaternion::rotationDegrees(90, 0, 0, 1));
    t.setTranslation(10, 0, 0);
    expectNear(t.mapped(Point3d(1, 0, 0)), Point3d(10, 1, 0));
    expectNear(t.unmapped(Point3d(10, 1, 0)), Point3d(1, 0, 0));
    // A vector is turned and scaled but not moved: (1, 1, 0) becomes (-1, 1, 0), then (-2, 1, 0).
    const Vector3d v = t.mapped(Vector3d(1, 1, 0));
    EXPECT_NEAR(v.x, -2, 1e-12);
    EXPECT_NEAR(v.y, 1, 1e-12);
    EXPECT_NEAR(v.z, 0, 1e-12);
}

TEST(Transform3d, TiltAndShear)
{
    Transform3d t;
    // The tilt adds 0.5 * x to z.
    t.setTiltX(0.5);
    expectNear(t.mapped(Point3d(2, 0, 0)), Point3d(2, 0, 1));
    t = Transform3d();
    // x becomes 1 + 2 * 1 + 3 * 1 = 6.
    t.shearX(2, 3);
    expectNear(t.mapped(Point3d(1, 1, 1)), Point3d(6, 1, 1));
    EXPECT_EQ(t.shearMatrix(), t.matrix);
    // The matrix now holds shear and scale together; the two accessors must split it again, with
    // the shear's diagonal back at 1.
    t.scale(Vector3d(4, 5, 6));
    EXPECT_EQ(t.scaleMatrix(), Transform3dMatrix::scaleFactory(4, 5, 6));
    EXPECT_EQ(t.shearMatrix().a11, 1);
}

TEST(Transform3d, RotationFactoryTurnsAboutZFirst)
{
    // The z turn takes (1, 0, 0) to (0, 1, 0) and the x turn takes that to (0, 0, 1). In the other
    // order the result would be (0, 1, 0).
    const Transform3d t = Transform3d::rotationfactory(std::numbers::pi / 2, 0, std::numbers::pi / 2);
    expectNear(t.mapped(Point3d(1, 0, 0)), Point3d(0, 0, 1));
}

TEST(Transform3d, SingularMatrixUnmapsThroughIdentity)
{
    // The zero y scale leaves no inverse. Identity stands in for it, so only the move is undone
    // and even the x scale of 2 remains.
    Transform3d t = Transform3d::scaleFactory(2, 0, 1);
    t.setTranslation(1, 1, 1);
    expectNear(t.unmapped(Point3d(3, 4, 5)), Point3d(2, 3, 4));
}

TEST(Transform3d, MappedInPlaneDropsNormalPart)
{
    const Transform3d t;
    // The normal has length 5, so the result must not depend on its being a unit vector.
    const Vector3d v = t.mappedInPlane(Vector3d(1, 2, 3), Vector3d(0, 0, 5));
    EXPECT_NEAR(v.x, 1, 1e-12);
    EXPECT_NEAR(v.y, 2, 1e-12);
    EXPECT_NEAR(v.z, 0, 1e-12);
}

TEST(Transform3dMatrix, InverseAndRows)
{
    // The three vectors are rows: (1, 1, 1) maps to the row sums 3, 4 and 2.
    const Transform3dMatrix m(Vector3d(2, 1, 0), Vector3d(0, 1, 3), Vector3d(1, 0, 1));
    EXPECT_EQ(m.mapped(Point3d(1, 1, 1)), Point3d(3, 4, 2));
    const Transform3dMatrix i = m * m.inverse();
    for (double v : {i.a11 - 1, i.a22 - 1, i.a33 - 1, i.a12, i.a13, i.a21, i.a23, i.a31, i.a32})
        EXPECT_NEAR(v, 0, 1e-12);
    EXPECT_EQ(Transform3dMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0).inverse(), Transform3dMatrix());
}

} // namespace quaterniontest
