/*
 * Pins down the results of the legacy matrix, plane and space functions and of the ArcBall
 * rotation control. Values that come out as whole numbers are compared exactly, and those that
 * pass through trigonometry or division mostly within a tolerance. Several tests reuse one object
 * or output variable across calls, so the order of the calls matters: it shows what a failed call
 * clears and what it leaves alone. The ArcBall tests follow a mouse gesture from grab through drag
 * to the resulting quaternion and matrix.
 */
#include "geometry/legacy/ArcBall.h"
#include "geometry/legacy/Plane3d.h"
#include "geometry/legacy/SpaceFunctions.h"
#include "geometry/legacy/TransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace legacytest {

using P = Point3d<double>;
using S = Vector3d<double>;

namespace {

// Each coordinate is checked by itself, so a failure names the one that is off.
void expectNear(const P& a, const P& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(LegacyTransformMatrix, FactoryTable)
{
    const P p(1, 2, 3);
    // Entry i is where type i sends (1,2,3). The three different sizes make a swapped axis or a
    // wrong sign show up: type 1 gives (1,3,-2), so y takes z and z takes -y.
    const P expected[14] = {{1, 2, 3},  {1, 3, -2}, {-3, 2, 1},  {2, -1, 3},  {1, -3, 2},
                            {3, 2, -1}, {-2, 1, 3}, {1, -2, -3}, {-1, 2, -3}, {-1, -2, 3},
                            {1, 2, 3},  {-1, 2, 3}, {1, -2, 3},  {1, 2, -3}};
    for (int type = 0; type < 14; ++type) {
        TransformMatrix m;
        // The matrix is scaled first to show that factory replaces the old contents; if it
        // multiplied, each result would be five times too large.
        m.scaleFactory(5, 5, 5);
        m.factory(type);
        EXPECT_EQ(m.transform(p), expected[type]) << type;
    }
    TransformMatrix other;
    other.factory(99);
    EXPECT_EQ(other, TransformMatrix());
}

TEST(LegacyTransformMatrix, QuarterTurnAndItsOppositeCancel)
{
    TransformMatrix m;
    m.factory(1);
    TransformMatrix back;
    back.factory(4);
    // Type 1 takes (1,2,3) to (1,3,-2), and type 4, which maps (x,y,z) to (x,-z,y), takes that
    // back to (1,2,3). The exact comparison needs exact matrix entries, which a computed cosine of
    // a quarter turn would not give.
    m *= back;
    EXPECT_EQ(m, TransformMatrix());
}

TEST(LegacyTransformMatrix, ThreeAnglesOnlyForTypeTen)
{
    TransformMatrix m;
    m.factory(10, 0, 0, 0);
    EXPECT_EQ(m, TransformMatrix());
    // With three angles, type 7 must give the identity and not the half turn (1,-2,-3) it stands
    // for in the table.
    m.factory(7, 1, 2, 3);
    EXPECT_EQ(m, TransformMatrix());
    // The order of the turns shows here: about z first, (0,1,0) would go to (-1,0,0), and the x
    // turn would leave it there.
    m.factory(10, std::numbers::pi / 2, 0, std::numbers::pi / 2);
    // About x first: (0,1,0) -> (0,0,1); then z leaves it; y by 0.
    expectNear(m.transform(P(0, 1, 0)), P(0, 0, 1));
    // (1,0,0): x turn leaves it, z turn takes it to (0,1,0).
    expectNear(m.transform(P(1, 0, 0)), P(0, 1, 0));
}

TEST(LegacyTransformMatrix, AxisRotationAndInverse)
{
    // The axis (0,0,2) is not of unit length, so the result is a pure rotation only if the axis is
    // normalised.
    const TransformMatrix r(std::numbers::pi / 2, 0, 0, 2);
    expectNear(r.transform(P(1, 0, 0)), P(0, 1, 0));
    expectNear(r.inverse().transform(P(0, 1, 0)), P(1, 0, 0));
    TransformMatrix zero;
    zero.scaleFactory(0, 0, 0);
    // A matrix scaled to zero has no inverse; the identity comes back instead. An axis of zero
    // length, next, also gives the identity whatever the angle.
    EXPECT_EQ(zero.inverse(), TransformMatrix());
    EXPECT_EQ(TransformMatrix(1.0, 0, 0, 0), TransformMatrix());
    TransformMatrix m;
    m.factory(3);
    TransformMatrix s;
    s.scaleFactory(2, 1, 1);
    m *= s; // the scale applies first
    // Scaling first takes (1,0,0) to (2,0,0), and type 3, which maps (x,y,z) to (y,-x,z), takes
    // that to (0,-2,0). In the other order the result would be (0,-1,0).
    EXPECT_EQ(m.transform(P(1, 0, 0)), P(0, -2, 0));
}

TEST(LegacyPlane3d, SetFromPointsAndCoefficients)
{
    Plane3d p;
    // The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), and the plane z = 2 written as
    // z + d = 0 gives d = -2.
    EXPECT_TRUE(p.set(P(0, 0, 2), P(1, 0, 2), P(0, 1, 2)));
    EXPECT_EQ(p.c, 1);
    EXPECT_EQ(p.d, -2);
    EXPECT_EQ(p.p2, P(1, 0, 2));
    // Points on one line span no plane: the call reports false and clears the coefficients, yet it
    // still stores the points, as the check of p2 further down relies on.
    EXPECT_FALSE(p.set(P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)));
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.d, 0);
    // The coefficients are divided by the normal's length, here 2, so 4 becomes 2.
    p.set(0, 0, 2, 4);
    EXPECT_EQ(p.c, 1);
    EXPECT_EQ(p.d, 2);
    EXPECT_EQ(p.p2, P(1, 1, 1)); // points untouched
    // A zero normal cannot be normalised; d drops to 0 as well instead of keeping the 4 or the
    // earlier 2.
    p.set(0, 0, 0, 4);
    EXPECT_EQ(p.d, 0);
}

TEST(LegacySpace, PlaneIntersect)
{
    Plane3d z0;
    z0.set(0, 0, 1, 0);
    P at;
    // The segment lies in the plane, so it has no single crossing; its first point is reported.
    EXPECT_TRUE(planeIntersect(S(P(1, 1, 0), P(1, 1, 5)), z0, &at));
    EXPECT_EQ(at, P(1, 1, 0));
    // z runs from -2 to 2 and reaches 0 halfway, where x is 2. The segment after that meets the
    // plane only if extended below its start, which does not count.
    EXPECT_TRUE(planeIntersect(S(P(0, 0, -2), P(4, 0, 2)), z0, &at));
    expectNear(at, P(2, 0, 0));
    EXPECT_FALSE(planeIntersect(S(P(0, 0, 1), P(0, 0, 2)), z0, &at));
}

TEST(LegacySpace, ClosestPointAndShortestSpan)
{
    const S s(P(0, 0, 0), P(10, 0, 0));
    EXPECT_EQ(closestPoint(s, P(5, 3, 0)), P(5, 0, 0));
    EXPECT_EQ(closestPoint(s, P(-2, 1, 0)), P(0, 0, 0));
    EXPECT_EQ(closestPoint(s, P(12, 1, 0)), P(10, 0, 0));

    // The span's first point lies on a and its second on b. The rows cover two inner points, an
    // inner point with an end, two ends, and parallel segments, where the usual equations have no
    // single solution.
    struct Case {
        S a, b;
        P from, to;
    };
    const Case cases[] = {
        {s, S(P(5, -5, 3), P(5, 5, 3)), {5, 0, 0}, {5, 0, 3}},
        {s, S(P(5, 2, 3), P(5, 6, 3)), {5, 0, 0}, {5, 2, 3}},
        {S(P(0, 0, 0), P(1, 0, 0)), S(P(5, 2, 3), P(5, 6, 3)), {1, 0, 0}, {5, 2, 3}},
        {s, S(P(12, 1, 0), P(20, 1, 0)), {10, 0, 0}, {12, 1, 0}},
    };
    for (const Case& c : cases) {
        const S r = shortestSpan(c.a, c.b);
        expectNear(r.first, c.from);
        expectNear(r.second, c.to);
    }
}

TEST(LegacySpace, PlanarHelpers)
{
    // The angle is measured with y running downward, so the direction (0,1) is three quarters of a
    // turn and (0,-1) one quarter. Two equal points give 0.
    EXPECT_DOUBLE_EQ(calcAngle(0, 0, 0, 1), 3 * std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(calcAngle(0, 0, 0, -1), std::numbers::pi / 2);
    EXPECT_EQ(calcAngle(3, 3, 3, 3), 0);
    EXPECT_DOUBLE_EQ(calcAngle(0, 0, -1, 0), std::numbers::pi);

    // The sevens make an output that was not written recognisable; xc is set to 7 again before the
    // failing call because the calls before it overwrite it.
    double xc = 7, yc = 7;
    EXPECT_TRUE(findCenter(0, 0, 2, 0, 0, 2, &xc, &yc));
    EXPECT_DOUBLE_EQ(xc, 1);
    EXPECT_DOUBLE_EQ(yc, 1);
    // First and third points share x: the pivot moves to the other row.
    EXPECT_TRUE(findCenter(0, 0, 2, 2, 0, 2, &xc, nullptr));
    EXPECT_DOUBLE_EQ(xc, 1);
    xc = 7;
    EXPECT_FALSE(findCenter(0, 0, 1, 1, 2, 2, &xc, &yc));
    EXPECT_EQ(xc, 7);

    double x = 0, y = 0;
    EXPECT_TRUE(findIntersection(0, 0, 4, 4, 0, 4, 4, 0, &x, &y));
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);
    // Parallel segments, and then one of zero length, have no single crossing.
    EXPECT_FALSE(findIntersection(0, 0, 1, 0, 0, 1, 1, 1, &x, &y));
    EXPECT_FALSE(findIntersection(0, 0, 0, 0, 0, 1, 1, 1, &x, &y));
}

TEST(ArcBall, StepsAndGrabMapping)
{
    EXPECT_EQ(ArcBall::smoothSteps(TykMath::Quaternion()), 8);
    EXPECT_EQ(ArcBall::smoothSteps(TykMath::Quaternion(0.7071, 0.7071, 0, 0)), 6);

    ArcBall ball;
    ball.grab(0, 0, 100, 100); // (-1, -1): off the disc, on the rim
    ball.drag(0, 0, 100, 100); // no movement: no turn
    const TykMath::Quaternion q = ball.rotation();
    EXPECT_NEAR(q.w, 1, 1e-12);
    EXPECT_EQ(q.vector(), TykMath::Vector3d(0, 0, 0));
    // From the rim at (-1, -1) to the right rim: the turn is about z, as both lie at z = 0.
    ball.drag(100, 0, 100, 100);
    // The two rim points are a quarter circle apart, so their dot product 0 becomes w and their
    // cross product (0,0,1) the rest. As a rotation that is a half turn, twice the angle dragged.
    const TykMath::Quaternion r = ball.rotation();
    EXPECT_NEAR(r.w, 0, 1e-12);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_NEAR(r.z, 1, 1e-12);
}

TEST(ArcBall, DragTurnsAndMatrixIsConjugate)
{
    ArcBall ball;
    ball.grab(50, 50, 100, 100);  // the centre: (0, 0, 1) on the sphere
    ball.drag(100, 50, 100, 100); // right edge: (1, 0, 0)
    const TykMath::Quaternion q = ball.rotation();
    // From +z to +x: a turn about +y (w = dot = 0).
    EXPECT_NEAR(q.w, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    const double* m = ball.matrix();
    double expected[16];
    q.conjugate().toMatrix(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m[i], expected[i]);
    // A new grab followed by a drag without movement adds the identity to the turn already
    // reached. If a drag replaced the earlier turn, the rotation would fall back to the identity
    // here.
    ball.release();
    ball.grab(50, 50, 100, 100);
    ball.drag(50, 50, 100, 100);
    EXPECT_EQ(ball.rotation(), q); // the turn so far is kept
    ball.setRotation(TykMath::Quaternion());
    // Setting the rotation must also refresh the matrix; the first entry of the identity is 1.
    EXPECT_EQ(ball.matrix()[0], 1);
}

} // namespace legacytest
