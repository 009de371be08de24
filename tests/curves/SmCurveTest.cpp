// Curves: makers, measurement, sampling, nearest points, bounds and the edits of smooth paths.
#include "curves/SmCurve.h"
#include "curves/SmControlPointArray.h"
#include "curves/SmKnotArray.h"
#include "curves/SmPointArray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Negative results of atan2 get a full turn added, so angles run over [0, 2π) and a point at (0,
// -10) compares as 3π/2.
double angleOf(double x, double y)
{
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * M_PI : a;
}

} // namespace

// A refused line leaves the curve empty: no spline behind it and no kind.
TEST(SmCurve, LineOfCoincidentEndsIsRefused)
{
    SmCurve c;
    EXPECT_FALSE(c.makeLine(1, 2, 0, 1, 2, 0));
    EXPECT_EQ(c.getCurve(), nullptr);
    EXPECT_EQ(c.type(), SmCurve::KindNone);
}

TEST(SmCurve, SamplingALineOfLengthTen)
{
    SmCurve c;
    ASSERT_TRUE(c.makeLine(0, 0, 0, 6, 8, 0));
    QList<double> pts;
    ASSERT_TRUE(c.evaluate(pts, 3.0));
    // The step is an upper limit. Length 10 at 3 needs four intervals, which are then made equal
    // at 2.5, giving five samples that include both ends.
    QList<double> want = {0, 2.5, 5, 7.5, 10};
    ASSERT_EQ(c.sampledParams().size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_NEAR(c.getParam(unsigned(i)), want[i], 1e-12);
    // Each sample adds x, y and z, so five samples make 15 numbers and sample i starts at 3·i. The
    // second one is 2.5 along a line of direction (0.6, 0.8): (1.5, 2).
    ASSERT_EQ(pts.size(), 15);
    EXPECT_NEAR(pts[3], 1.5, 1e-12);
    EXPECT_NEAR(pts[4], 2.0, 1e-12);
    EXPECT_NEAR(pts[12], 6.0, 1e-12);
    EXPECT_NEAR(pts[13], 8.0, 1e-12);
    EXPECT_EQ(c.getParam(5), 0.0); // out of range: a warning and 0
    // A step of zero would never reach the end, so it is refused.
    EXPECT_FALSE(c.evaluate(pts, 0.0));
}

TEST(SmCurve, ClockwiseArcRunsTheLongWayRound)
{
    SmCurve c;
    // The ends are those of the short quarter arc; only the direction differs. Clockwise from 0 to
    // π/2 covers three quarters of the circle, so the length is 10 · 3π/2 = 15π.
    ASSERT_TRUE(c.makeArc(0, 0, 0, 10, 0, M_PI / 2, true));
    EXPECT_TRUE(c.isClockwise());
    EXPECT_EQ(c.type(), SmCurve::KindArc);
    double x, y;
    ASSERT_TRUE(c.startPt(x, y));
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    ASSERT_TRUE(c.endPt(x, y));
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
    EXPECT_NEAR(c.length(), 15 * M_PI, 1e-6);
    // A third of the way along is at 3π/2 - ... going through 3π/2 and then π.
    c.evaluatePt(c.startParam() + 5 * M_PI, x, y);
    EXPECT_NEAR(angleOf(x, y), 1.5 * M_PI, 1e-8);
    c.evaluatePt(c.startParam() + 10 * M_PI, x, y);
    EXPECT_NEAR(angleOf(x, y), M_PI, 1e-8);
    // The 7s make sure that the centre (0, 0) is really written.
    double cx = 7, cy = 7;
    ASSERT_TRUE(c.getCenter(cx, cy));
    EXPECT_EQ(cx, 0.0);
}

TEST(SmCurve, FullCircleArcs)
{
    // A sweep beyond a full turn is cut to one: radius 2 gives 4π for both ends, where 0.1 more
    // would add 0.2 to the length.
    for (double end : {2 * M_PI, 2 * M_PI + 0.1}) {
        SmCurve c;
        ASSERT_TRUE(c.makeArc(5, 5, 0, 2, 0, end, false));
        EXPECT_NEAR(c.length(), 4 * M_PI, 1e-9) << end;
    }
}

TEST(SmCurve, PointsAtDistanceAndParameters)
{
    SmCurve c;
    ASSERT_TRUE(c.makeBezier(0, 0, 0, 10, 20, 0, 30, 20, 0, 40, 0, 0));
    double len = c.length();
    double x = -1, y = -1;
    ASSERT_TRUE(c.getPointAtDistance(len, x, y));
    EXPECT_NEAR(x, 40, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    x = y = -1;
    // One unit past the end fails and leaves x and y as they were, while paramAtLength answers 0,
    // which is also the start parameter.
    EXPECT_FALSE(c.getPointAtDistance(len + 1, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(c.paramAtLength(len + 1), 0.0);
    // The curve starts at parameter 0 and is measured by length, so within its range a length is
    // its own parameter.
    EXPECT_NEAR(c.paramAtLength(3), 3.0, 1e-12);
    ASSERT_TRUE(c.getPointAtPreciseDistance(len / 2, x, y));
    EXPECT_NEAR(x, 20, 1e-3); // the curve is symmetric
    EXPECT_NEAR(c.preciseLength(), len, 1e-3);
}

// Only curves with a centre write the two values; for a line the caller's 3 and 4 must survive.
TEST(SmCurve, CenterOfALineIsUnset)
{
    SmCurve c;
    c.makeLine(0, 0, 0, 1, 0, 0);
    double x = 3, y = 4;
    EXPECT_FALSE(c.getCenter(x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(SmCurve, EmptyCurveGivesNeutralAnswers)
{
    SmCurve c;
    double x = 1, y = 1, p = 1, d = 1;
    EXPECT_EQ(c.length(), 0.0);
    EXPECT_FALSE(c.startPt(x, y));
    // The nearest point query and the box fail on an empty curve, yet they still set their results
    // to zero, so stale values do not linger.
    EXPECT_FALSE(c.closestPoint(0, 0, p, d));
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(d, 0.0);
    double a = 1, b = 1, e = 1, f = 1;
    EXPECT_FALSE(c.getBoundingBox(a, b, e, f, false));
    EXPECT_EQ(a, 0.0);
    QList<double> l;
    EXPECT_FALSE(c.intersectSelf(l));
}

TEST(SmCurve, NearestPointOfAnArc)
{
    SmCurve c;
    ASSERT_TRUE(c.makeArc(0, 0, 0, 10, 0, M_PI, false));
    double param, dist;
    ASSERT_TRUE(c.closestPoint(0, 20, param, dist));
    EXPECT_NEAR(dist, 10, 1e-9);
    // The nearest point is (0, 10), a quarter turn along the arc: 10 · π/2 = 5π ≈ 15.71. The
    // whole-number form below cuts this to 15, where rounding would give 16.
    EXPECT_NEAR(param, 5 * M_PI, 1e-6);
    int along = 0;
    double px, py;
    ASSERT_TRUE(c.closestPoint(0, 20, dist, &along, &px, &py));
    EXPECT_EQ(along, 15);
    EXPECT_NEAR(py, 10, 1e-9);
    ASSERT_TRUE(c.preciseClosestPoint(0, 20, dist, &along, &px, &py));
    EXPECT_EQ(along, 15);
    // (10, 1) is about 10.05 from the centre and so 0.05 from the arc, within 2. The centre itself
    // is 10 away.
    EXPECT_TRUE(c.isNear(10, 1, 2));
    EXPECT_FALSE(c.isNear(0, 0, 2));
}

TEST(SmCurve, BoundingBoxes)
{
    SmCurve c;
    ASSERT_TRUE(c.makeCircle(50, 50, 0, 20, 10, 0));
    double minX, minY, maxX, maxY;
    ASSERT_TRUE(c.getBoundingBox(minX, minY, maxX, maxY, false));
    // Samples one unit of length apart may fall short of the extremes by a little.
    EXPECT_NEAR(minX, 30, 0.05);
    EXPECT_NEAR(maxY, 60, 0.05);
    ASSERT_TRUE(c.getTightBoundingBox(&minX, &minY, &maxX, &maxY));
    EXPECT_NEAR(minX, 30, 1e-6);
    EXPECT_NEAR(maxX, 70, 1e-6);
    EXPECT_NEAR(minY, 40, 1e-6);
    SmCurve l;
    l.makeLine(100, 100, 0, 110, 100, 0);
    // With true the box is joined to the values passed in, here the circle's 30..70. The line at
    // 100..110 widens maxX to 110 and leaves minX alone; with false the old values would not
    // count.
    ASSERT_TRUE(l.getBoundingBox(minX, minY, maxX, maxY, true));
    EXPECT_NEAR(minX, 30, 0.05);
    EXPECT_EQ(maxX, 110);
}

// A carving's extent is its outlines' box truncated to whole units: a circle
// of radius 128 must span 256 units, not 255.99, so its box reaches the
// circle's extremes (the quarter points its pieces meet at).
TEST(SmCurve, CircleBoxReachesItsExtremes)
{
    for (double r : {5.0, 128.0, 700.25}) {
        SmCurve c;
        ASSERT_TRUE(c.makeCircle(300, 400, 0, r, r, 0));
        double minX, minY, maxX, maxY;
        ASSERT_TRUE(c.getBoundingBox(minX, minY, maxX, maxY, false));
        // Samples one unit apart could miss an extreme by up to half a step, which at radius 5
        // costs about 0.5² / (2·5) = 0.025, so this tolerance holds only if the extremes
        // themselves are sampled.
        EXPECT_NEAR(minX, 300 - r, 1e-9) << r;
        EXPECT_NEAR(maxX, 300 + r, 1e-9) << r;
        EXPECT_NEAR(minY, 400 - r, 1e-9) << r;
        EXPECT_NEAR(maxY, 400 + r, 1e-9) << r;
    }
    // A curve's box stays inside its control polygon's and holds both ends:
    // a Bezier bulging to y = 75 at its middle (0.75 of the handles' 100).
    SmCurve b;
    ASSERT_TRUE(b.makeBezier(0, 0, 0, 0, 100, 0, 40, 100, 0, 40, 0, 0));
    double minX, minY, maxX, maxY;
    ASSERT_TRUE(b.getBoundingBox(minX, minY, maxX, maxY, false));
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 40);
    EXPECT_EQ(minY, 0);
    EXPECT_NEAR(maxY, 75, 0.01);
    // Sampled points lie on the curve, so the box may fall a little short of 75 but must not rise
    // above it.
    EXPECT_LE(maxY, 75 + 1e-9);
}

TEST(SmCurve, PointArrayAddRules)
{
    SmPointArray a;
    a.addPoint(0, 0, 0);
    a.addPoint(0.4, 0, 0); // one stored point: only repeats are refused
    EXPECT_EQ(a.getNumberOfPoints(), 2);
    a.addPoint(0.8, 0, 0); // within 0.5 of the last of two
    EXPECT_EQ(a.getNumberOfPoints(), 2);
    a.addPoint(5, 0, 0);
    // The point is 5 from the last one, so it is kept although it repeats the first. The array now
    // holds x = 0, 0.4, 5, 0.
    a.addPoint(0, 0, 0); // on the first point: closes the outline
    EXPECT_EQ(a.getNumberOfPoints(), 4);
    // The last stored point is (0, 0), yet (5, 0) is refused because it is already in the array;
    // leaving out the distance check does not allow repeats.
    a.addPointNoDistanceCheck(5, 0, 0);
    EXPECT_EQ(a.getNumberOfPoints(), 4);
    a.delLast();
    EXPECT_EQ(a.getNumberOfPoints(), 3);
    a.reset();
    // Deleting from an empty array does nothing, and the count stays at 0.
    a.delLast();
    EXPECT_EQ(a.getNumberOfPoints(), 0);
}

TEST(SmCurve, PointsToTheNextCorner)
{
    SmPointArray line;
    for (int i = 0; i < 4; ++i)
        line.appendPoint(i * 10, 0, 0);
    SmPointArray* run = new SmPointArray;
    EXPECT_TRUE(line.getPointsToNextCorner(run));
    EXPECT_EQ(run->getNumberOfPoints(), 4);
    // The first run used up all four points, since a straight line has no corner to stop at. The
    // array's cursor is at the end, so nothing is left for a second run.
    EXPECT_FALSE(line.getPointsToNextCorner(run));
    delete run;

    SmPointArray square;
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        square.appendPoint(x, y, 0);
    SmPointArray* r = new SmPointArray;
    ASSERT_TRUE(square.getPointsToNextCorner(r));
    ASSERT_EQ(r->getNumberOfPoints(), 3);
    EXPECT_EQ(r->x(1), 10.0);
    EXPECT_EQ(r->x(2), 0.0);
    // The cursor remembers where the run stopped, so reading the rest of the outline depends on
    // the calls before.
    EXPECT_EQ(square.cursor(), 4);
    delete r;
}

TEST(SmCurve, KnotArray)
{
    SmKnotArray k;
    k.addKnot(1.5);
    double v = 9;
    EXPECT_TRUE(k.getKnot(0, &v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(k.getKnot(1, &v));
    // A failed lookup still writes 0 over the caller's value.
    EXPECT_EQ(v, 0.0);
}

TEST(SmCurve, CreateCurveFromDxfData)
{
    SmPointArray pts;
    for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {20, 0}, {30, 10}})
        pts.appendPoint(x, y, 0);
    SmKnotArray knots;
    // Four points of degree 2 need 4 + 2 + 1 = 7 knots. The triple knots at both ends make the
    // curve start and end on its outer points, hence x = 30 below.
    for (double k : {0, 0, 0, 1, 2, 2, 2})
        knots.addKnot(k);
    SmCurve c;
    ASSERT_TRUE(c.createCurve(&pts, &knots, 2));
    EXPECT_EQ(c.getCurve()->degree(), 3); // quadratics are raised to cubics
    EXPECT_EQ(c.type(), SmCurve::KindBSpline);
    double x, y;
    c.endPt(x, y);
    EXPECT_EQ(x, 30);
    SmKnotArray bad;
    // One knot where seven are needed is refused.
    bad.addKnot(0);
    EXPECT_FALSE(c.createCurve(&pts, &bad, 2));
}
