/*
 * Checks how planes and segments meet, how planes are built from a normal or from three points,
 * and how near points and shortest spans are found on segments. The seg helper turns two end
 * points into the origin-and-direction form of Line3d, so the cases can be written as plain
 * coordinates. Each test builds its own values and shares no state with the others.
 */
#include "geometry/Line3d.h"
#include "geometry/Plane3d.h"

#include <gtest/gtest.h>

namespace planetest {

// The older global classes of the same names share a compile with this file.
using TykMath::Line3d;
using TykMath::Plane3d;
using TykMath::Point3d;
using TykMath::Vector3d;

namespace {

// Line3d takes an origin and a direction, so b - a must be passed rather than b; its end() is then
// b.
Line3d seg(const Point3d& a, const Point3d& b)
{
    return Line3d(a, b - a);
}

} // namespace

TEST(Plane3d, SegmentCrossing)
{
    const Plane3d z0(Vector3d(0, 0, 1), 0);
    Point3d at(9, 9, 9);
    EXPECT_TRUE(z0.hasIntersection(seg({0, 0, -1}, {0, 0, 1}), &at));
    EXPECT_EQ(at, Point3d(0, 0, 0));
    at = Point3d(9, 9, 9);
    // The plane lies behind the start of this segment. A miss must leave the output alone, which
    // the reset to (9, 9, 9) makes visible.
    EXPECT_FALSE(z0.hasIntersection(seg({0, 0, 1}, {0, 0, 2}), &at));
    EXPECT_EQ(at, Point3d(9, 9, 9));
    EXPECT_TRUE(z0.hasIntersection(seg({0, 0, 0}, {0, 0, 2}), nullptr));
    // A segment lying wholly in the plane counts as a hit and reports its start.
    EXPECT_TRUE(z0.hasIntersection(seg({1, 2, 0}, {5, 2, 0}), &at));
    EXPECT_EQ(at, Point3d(1, 2, 0));
    // z falls from 3 to -1, so the crossing is 3/4 along and y = 4 * 3/4 = 3.
    EXPECT_TRUE(z0.hasIntersection(seg({2, 0, 3}, {2, 4, -1}), &at));
    EXPECT_NEAR(at.x, 2, 1e-12);
    EXPECT_NEAR(at.y, 3, 1e-12);
    EXPECT_NEAR(at.z, 0, 1e-12);
}

TEST(Plane3d, Construction)
{
    const Plane3d p(Vector3d(0, 0, 2), 4);
    EXPECT_EQ(p.normal, Vector3d(0, 0, 1));
    // Only the normal is scaled to unit length; d stays 4 instead of becoming 2, hence z = -4 on
    // the next line.
    EXPECT_EQ(p.d, 4);
    EXPECT_EQ(p.z(7, 8), -4);

    const Plane3d q(Point3d(0, 0, 3), Point3d(1, 0, 3), Point3d(0, 1, 3));
    EXPECT_EQ(q.normal, Vector3d(0, 0, 1));
    EXPECT_EQ(q.d, -3);
    // Collinear points span no plane: the cross product is zero, so normal and d both stay zero.
    const Plane3d flat(Point3d(0, 0, 0), Point3d(1, 1, 1), Point3d(2, 2, 2));
    EXPECT_EQ(flat.normal, Vector3d());
    EXPECT_EQ(flat.d, 0);
}

TEST(Plane3d, CoplanarTolerance)
{
    // These two heights bracket the tolerance: 1e-12 off the plane still counts as on it, 1e-10
    // does not.
    const Plane3d z0(Vector3d(0, 0, 1), 0);
    EXPECT_TRUE(z0.isCoplanar(Point3d(5, 5, 1e-12)));
    EXPECT_FALSE(z0.isCoplanar(Point3d(5, 5, 1e-10)));
}

TEST(Line3d, ClosestPoint)
{
    const Line3d l = seg({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(closestPoint(l, Point3d(5, 3, 0)), Point3d(5, 0, 0));
    // The foot of the perpendicular would be at x = -2, so the result is clamped to the start; x =
    // 12 below clamps to the end.
    EXPECT_EQ(closestPoint(l, Point3d(-2, 1, 0)), Point3d(0, 0, 0));
    EXPECT_EQ(closestPoint(l, Point3d(12, 1, 0)), Point3d(10, 0, 0));
}

TEST(Line3d, ShortestSpan)
{
    struct Case {
        Line3d a, b;
        Point3d from, to;
    };
    const Case cases[] = {
        // skew, feet inside both
        {seg({0, 0, 0}, {10, 0, 0}), seg({5, -5, 3}, {5, 5, 3}), {5, 0, 0}, {5, 0, 3}},
        // the foot on b lies beyond b's end
        {seg({0, 0, 0}, {10, 0, 0}), seg({5, 2, 3}, {5, 6, 3}), {5, 0, 0}, {5, 2, 3}},
        // neither foot inside: end to end
        {seg({0, 0, 0}, {1, 0, 0}), seg({5, 2, 3}, {5, 6, 3}), {1, 0, 0}, {5, 2, 3}},
        // parallel: from an end of b to its nearest point on a
        {seg({0, 0, 0}, {10, 0, 0}), seg({12, 1, 0}, {20, 1, 0}), {12, 1, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        // The span need not run from a to b: in the parallel case it starts on b, so from and to
        // follow the result's own direction.
        const Line3d s = shortestSpan(c.a, c.b);
        EXPECT_NEAR(s.origin.distanceTo(c.from), 0, 1e-12);
        EXPECT_NEAR(s.end().distanceTo(c.to), 0, 1e-12);
    }
}

} // namespace planetest
