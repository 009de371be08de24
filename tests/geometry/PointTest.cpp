/*
 * Pins down the sign conventions and edge cases of the planar and spatial point functions:
 * distances, slope angles, rotation, mirroring, scaling and circle centres. Expected values are
 * small enough to work out by hand, and degenerate input such as zero vectors and collinear points
 * has a fixed result that is tested too. The last test covers the fatal error call, which has to
 * run in a child process because it ends the program.
 */
#include "geometry/Fatal.h"
#include "geometry/PointFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pointtest {

using namespace TykMath;
// The older global classes of the same names share a compile with this file.
using TykMath::Point3d;
using TykMath::Vector3d;

constexpr double Pi = std::numbers::pi;

TEST(Point, DistancesAndVectors)
{
    const Point2d a(1, 2), b(4, 6);
    EXPECT_DOUBLE_EQ(a.distanceTo(b), 5.0);
    // The squared form skips the root: 3 * 3 + 4 * 4 = 25.
    EXPECT_DOUBLE_EQ(pointDistanceSquared(a, b), 25.0);
    EXPECT_EQ(Vector2d(a, b), Vector2d(3, 4));
    EXPECT_EQ(midPoint(a, b), Point2d(2.5, 4));
    EXPECT_DOUBLE_EQ(Point3d(0, 0, 0).distanceTo(Point3d(2, 3, 6)), 7.0);
    // The z difference of 100 is ignored, leaving the 3-4-5 triangle in x and y.
    EXPECT_DOUBLE_EQ(Point3d(0, 0, 0).xyDistanceTo(Point3d(3, 4, 100)), 5.0);
    EXPECT_EQ(Vector3d(1, 0, 0).crossProduct(Vector3d(0, 1, 0)), Vector3d(0, 0, 1));
    EXPECT_EQ(Vector3d(Vector2d(1, 2)), Vector3d(1, 2, 0));
    EXPECT_EQ(Vector2d(Vector3d(1, 2, 3)), Vector2d(1, 2));
}

TEST(Point, NormalisingZeroVectorLeavesItZero)
{
    EXPECT_EQ(Vector2d(0, 0).normalized(), Vector2d(0, 0));
    EXPECT_EQ(Vector3d(0, 0, 0).normalized(), Vector3d(0, 0, 0));
    EXPECT_DOUBLE_EQ(Vector2d(3, 4).normalized().magnitude(), 1.0);
    EXPECT_DOUBLE_EQ(Vector3d(0, -2, 0).normalized().y, -1.0);
}

TEST(Point, SlopeAngleGrowsClockwiseWithYUp)
{
    struct Case {
        Vector2d v;
        double expected;
    };
    // With y up, (0, -1) is a quarter turn clockwise from (1, 0) and gives Pi / 2. Results stay in
    // the range from 0 up to 2 * Pi, so (1, 1) gives 7 * Pi / 4 and not -Pi / 4.
    const Case cases[] = {
        {{1, 0}, 0.0},
        {{0, -1}, Pi / 2},
        {{-1, 0}, Pi},
        {{0, 1}, 3 * Pi / 2},
        {{1, -1}, Pi / 4},
        {{1, 1}, 7 * Pi / 4},
        {{0, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(slopeAngle(c.v), c.expected, 1e-12) << c.v.x << "," << c.v.y;
    EXPECT_EQ(slopeAngle(Point2d(2, 2), Point2d(2, 2)), 0.0);
}

TEST(Point, RotateTurnsCounterClockwise)
{
    Point2d p(2, 1);
    // The offset from the centre, (1, 0), turns into (0, 1), which puts the point at (1, 2). This
    // is the opposite sense to slopeAngle.
    rotate(p, Point2d(1, 1), Pi / 2);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    Point2d centre(1, 1);
    rotate(centre, Point2d(1, 1), 1.0);
    EXPECT_EQ(centre, Point2d(1, 1));
}

TEST(Point, FlipScaleTranslate)
{
    Point2d p(1, 2);
    // Mirroring about x = 3 gives 2 * 3 - 1 = 5. XAxis therefore changes the x coordinate.
    flip(p, 3, XAxis);
    EXPECT_EQ(p, Point2d(5, 2));
    flip(p, 0, YAxis);
    EXPECT_EQ(p, Point2d(5, -2));
    // y becomes 2 * 1 - (-2) = 4.
    flip(p, 1, 7); // any non-zero axis mirrors y
    EXPECT_EQ(p, Point2d(5, 4));
    scale(p, 2, 0.5);
    EXPECT_EQ(p, Point2d(10, 2));
    translate(p, -1, 1);
    EXPECT_EQ(p, Point2d(9, 3));
}

TEST(Point, FindCenterOfThreePoints)
{
    Point2d c;
    // The right angle sits at the origin, so the centre is the midpoint of the opposite side, (1,
    // 1).
    ASSERT_TRUE(findCenter(Point2d(0, 0), Point2d(2, 0), Point2d(0, 2), &c));
    EXPECT_DOUBLE_EQ(c.x, 1.0);
    EXPECT_DOUBLE_EQ(c.y, 1.0);
    ASSERT_TRUE(findCenter(Point2d(5, 0), Point2d(0, 5), Point2d(-5, 0), &c));
    EXPECT_NEAR(c.x, 0.0, 1e-12);
    EXPECT_NEAR(c.y, 0.0, 1e-12);
    // The output is optional; a null pointer still yields the success flag.
    EXPECT_TRUE(findCenter(Point2d(0, 0), Point2d(2, 0), Point2d(0, 2), nullptr));
}

TEST(Point, FindCenterOfCollinearPointsFails)
{
    Point2d c;
    // Unlike a missed plane intersection, failure here overwrites the output, with NaN in both
    // coordinates.
    EXPECT_FALSE(findCenter(Point2d(0, 0), Point2d(1, 1), Point2d(2, 2), &c));
    EXPECT_TRUE(std::isnan(c.x));
    EXPECT_TRUE(std::isnan(c.y));
    EXPECT_FALSE(findCenter(Point2d(1, 1), Point2d(1, 1), Point2d(1, 1), nullptr));
}

TEST(FatalDeathTest, FatalLogsAndAborts)
{
    // The threadsafe style starts the test binary afresh for the child instead of only forking, so
    // threads already running cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(tykFatal("invariant broken: 42"), "invariant broken: 42");
}

} // namespace pointtest
