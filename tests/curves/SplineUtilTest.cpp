// The Bezier and arc toolkit: point lists, evaluation, bounds, coordinate cuts and splits.
#include "curves/SplineUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace splineutiltest {

TEST(SplineUtil, PlotLine)
{
    QList<TykMath::Point3d> l;
    // The final argument asks for the end point too. A short segment then yields its start and its
    // exact end, so l[1].x can be compared with 0.4 without a tolerance.
    SplineUtil::plotLine(l, {0, 0}, {0.4, 0}, 1.0, true); // shorter than half a step: one point and the end
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[1].x, 0.4);
    l.clear();
    // A segment of zero length adds nothing, even when the end point is asked for.
    SplineUtil::plotLine(l, {3, 3}, {3, 3}, 1.0, true);
    EXPECT_TRUE(l.isEmpty());
    // Without the end point, the list stops one step short. The six points sit at i/6 of the way,
    // so the last is at 5/6: x = 10 * 5/6 = 8.33 and y = 5 * 5/6 = 4.17.
    SplineUtil::plotLine(l, {0, 0}, {10, 5}, 2.0, false); // n = ceil(11.18 / 2) = 6
    ASSERT_EQ(l.size(), 6);
    EXPECT_NEAR(l[5].x, 50.0 / 6, 1e-12);
    EXPECT_NEAR(l[5].y, 25.0 / 6, 1e-12);
}

TEST(SplineUtil, PlotArc)
{
    QList<TykMath::Point3d> l;
    // The circumference is 62.8, so a step of 1 gives 63 points. The end flag is off, so the start
    // is not repeated to close the circle.
    SplineUtil::plotArc(l, {0, 0}, 10, 1.0, 1.0, 1.0, false, false); // equal angles: full circle
    EXPECT_EQ(l.size(), int(std::ceil(20 * M_PI)));
    l.clear();
    SplineUtil::plotArc(l, {0, 0}, 10, 0, M_PI / 2, 5.0, true, true);
    ASSERT_EQ(l.size(), 5);         // ceil(15.7 / 5) = 4, plus the end
    EXPECT_NEAR(l[0].y, 10, 1e-12); // clockwise walks from the end angle
    EXPECT_NEAR(l[4].x, 10, 1e-12); // and ends at the start angle
}

TEST(SplineUtil, PlotBezAndEllipse)
{
    DoublePoint tiny[4] = {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}};
    QList<TykMath::Point3d> l;
    SplineUtil::plotBez(l, tiny, 1.0, 1.0, true);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].x, 0.0);
    EXPECT_EQ(l[1].x, 0.3);
    DoublePoint b[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    l.clear();
    // The third argument scales the control points and the fourth is the step. The count comes
    // from the length of the scaled control polygon, 44.7 + 40 + 44.7 = 129.4, divided by 10 and
    // cut down to 12.
    SplineUtil::plotBez(l, b, 2.0, 10.0, false);
    int n = int((std::hypot(20, 40) * 2 + 40) / 10);
    ASSERT_EQ(l.size(), n);
    DoublePoint scaled[4] = {{0, 0}, {20, 40}, {60, 40}, {80, 0}};
    for (int i = 0; i < n; ++i) {
        // Points are spaced evenly in the parameter, not in distance along the curve. t = 1 is
        // never reached because the end was not asked for.
        DoublePoint p = SplineUtil::eval(scaled, double(i) / n);
        EXPECT_NEAR(l[i].x, p.x, 1e-9);
        EXPECT_NEAR(l[i].y, p.y, 1e-9);
    }
    l.clear();
    SplineUtil::plotEllipse(l, {0, 0}, {10, 0}, 0.5, 0.5);
    ASSERT_GT(l.size(), 10);
    // The ellipse, unlike the circle above, comes back to its first point, with x exactly equal.
    EXPECT_EQ(l.front().x, l.back().x);
    for (int i = 1; i < l.size(); ++i)
        EXPECT_LE(std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y), 0.5 + 1e-9);
}

TEST(SplineUtil, BoundingBoxOfABezier)
{
    DoublePoint b[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    DoubleRect r = SplineUtil::bezierBoundingBox(b);
    EXPECT_EQ(r.minX, 0);
    EXPECT_EQ(r.maxX, 40);
    // Here y = 60t(1 - t), which peaks at 15 for t = 0.5. The control points reach 20, so a box
    // drawn round them would be too tall.
    EXPECT_NEAR(r.maxY, 15, 1e-12);
    EXPECT_EQ(r.minY, 0);
}

TEST(SplineUtil, CoordinateCuts)
{
    DoublePoint s[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    double t[3];
    ASSERT_TRUE(SplineUtil::findIntersection(SplineUtil::X, 5, s, t));
    // x = 10(3t² - 2t³) equals 5 at t = 0.5, and also at about -0.37 and 1.37. All three roots add
    // up to 1.5, so a sum of 0.5 shows that the outside ones were dropped and their slots hold
    // nothing.
    EXPECT_NEAR(t[0] + t[1] + t[2], 0.5, 1e-9);
    // Touching v only at an end point is no cut.
    EXPECT_FALSE(SplineUtil::findIntersection(SplineUtil::X, 0, s, t));
    // A quadratic in x (A = 0) and a line (A = B = 0).
    DoublePoint q[4] = {{0, 0}, {10, 5}, {20, 5}, {30, 0}};
    // y = 15t(1 - t) just touches 3.75 at its peak. This double root inside the curve still counts
    // as a cut.
    ASSERT_TRUE(SplineUtil::findIntersection(SplineUtil::Y, 3.75, q, t));
    EXPECT_NEAR(t[0], 0.5, 1e-9);
    ASSERT_TRUE(SplineUtil::findIntersection(SplineUtil::X, 15, q, t));
    EXPECT_NEAR(t[0], 0.5, 1e-9);
    // Three crossings of an S-curve.
    DoublePoint w[4] = {{0, -1}, {1, 3}, {2, -3}, {3, 1}};
    // y = 20t³ - 30t² + 12t - 1 is zero at about 0.113, 0.5 and 0.887.
    ASSERT_TRUE(SplineUtil::findIntersection(SplineUtil::Y, 0, w, t));
    int found = 0;
    // A slot above zero holds a cut. The roots may come in any order, so each one is checked by
    // evaluating the curve there.
    for (double r : t)
        if (r > 0) {
            ++found;
            EXPECT_NEAR(SplineUtil::eval(w, r).y, 0, 1e-9);
        }
    EXPECT_EQ(found, 3);
}

TEST(SplineUtil, SplitsAtAParameterAndAtAPoint)
{
    DoublePoint b[4] = {{0, 0}, {0, 10}, {30, 10}, {30, 0}}, second[4];
    // The first half replaces b in place and the other half goes to second. The joint is stored in
    // both, as b[3] and second[0].
    SplineUtil::splitBezier(b, second, 0.5);
    EXPECT_NEAR(b[3].x, 15, 1e-12);
    EXPECT_NEAR(b[3].y, 7.5, 1e-12);
    EXPECT_EQ(second[0].x, b[3].x);
    EXPECT_EQ(second[3].x, 30);

    // x = 0 matches no parameter inside, y = 5 does.
    DoublePoint c[4] = {{0, 0}, {0, 10}, {30, 10}, {30, 0}}, c2[4];
    // This point is (3.12, 4.8). The height 4.8 occurs again at t = 0.8, where x is 26.88, so a
    // match on y alone could cut at the wrong place.
    DoublePoint on = SplineUtil::eval(c, 0.2);
    ASSERT_TRUE(SplineUtil::splitBezier(on, c, c2, 0.01));
    EXPECT_NEAR(c[3].x, on.x, 1e-9);
    DoublePoint d[4] = {{0, 0}, {0, 10}, {30, 10}, {30, 0}}, d2[4];
    // The curve rises to 7.5 at x = 15, so this point is 12.5 away, far beyond the tolerance of
    // 0.5. On failure the end of d stays as it was.
    EXPECT_FALSE(SplineUtil::splitBezier(DoublePoint(15, 20), d, d2, 0.5));
    EXPECT_EQ(d[3].x, 30);
}

TEST(SplineUtil, DoublePointMoves)
{
    DoublePoint p(5, 5);
    p.rotate(DoublePoint(5, 5), 1.0);
    EXPECT_EQ(p.x, 5);
    DoublePoint q(1, 0);
    q.rotate(DoublePoint(0, 0), M_PI / 2);
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
    // The calls chain and change q from left to right: the flip about 2 takes y from 1 to 3, and
    // the scaling makes it 9. Scaling first would give 1.
    q.flip(2, DoublePoint::Y).scale(2, 3);
    EXPECT_NEAR(q.y, 9, 1e-12);
}

TEST(SplineUtilFit, StraightRunBecomesOneLineWithDoubledEnds)
{
    QList<Point3d<double>> points;
    for (int i = 0; i <= 10; ++i)
        points.append(Point3d<double>(i, 2 * i, 0));
    QList<DoublePoint> out;
    SplineUtil::splineFit(points, &out, 0.5);
    // Every piece takes four control points. A straight one repeats each end, here (0, 0) twice
    // and then (10, 20) twice.
    ASSERT_EQ(out.size(), 4);
    EXPECT_DOUBLE_EQ(out[0].x, 0.0);
    EXPECT_DOUBLE_EQ(out[1].x, 0.0);
    EXPECT_DOUBLE_EQ(out[2].x, 10.0);
    EXPECT_DOUBLE_EQ(out[3].y, 20.0);
}

TEST(SplineUtilFit, PiecesChainAndStayNearTheCircle)
{
    // A half circle of radius 50 sampled every 2 degrees, fitted at a tolerance of 0.25.
    QList<Point3d<double>> points;
    for (int d = 0; d <= 180; d += 2)
        points.append(Point3d<double>(50 * std::cos(d * M_PI / 180), 50 * std::sin(d * M_PI / 180), 0));
    QList<DoublePoint> out;
    SplineUtil::splineFit(points, &out, 0.25);
    ASSERT_GE(out.size(), 4);
    ASSERT_EQ(out.size() % 4, 0);
    EXPECT_NEAR(out.first().x, 50.0, 1e-9);
    EXPECT_NEAR(out.last().x, -50.0, 1e-9);
    // Pieces do not share entries: a joint is stored as the last point of one group of four and
    // the first of the next.
    for (int i = 0; i + 4 < out.size(); i += 4) {
        // each piece starts where the one before ended
        EXPECT_NEAR(out[i + 3].x, out[i + 4].x, 1e-9);
        EXPECT_NEAR(out[i + 3].y, out[i + 4].y, 1e-9);
        // The step 0.125 is exact in binary, so t reaches 1.0 without rounding and both ends of
        // the piece are sampled.
        for (double t = 0; t <= 1.0; t += 0.125) {
            DoublePoint p = SplineUtil::eval(&out[i], t);
            EXPECT_NEAR(std::hypot(p.x, p.y), 50.0, 1.0) << "piece " << i / 4 << " t " << t;
        }
    }
}

TEST(SplineUtilFit, TooFewPointsGiveNothing)
{
    QList<Point3d<double>> one{Point3d<double>(1, 1, 0)};
    QList<DoublePoint> out;
    SplineUtil::splineFit(one, &out, 0.5);
    EXPECT_TRUE(out.isEmpty());
    QList<Point3d<double>> none;
    // The list is not cleared between the calls, so this check also relies on the first call
    // having added nothing.
    SplineUtil::splineFit(none, &out, 0.5);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace splineutiltest
