/*
 * Checks the cubic curve helpers against values worked out by hand, mostly on one arch whose
 * height is y = 30t(1 - t). Splitting works in place: the curve passed in keeps the first part and
 * the second goes to another object, so later checks need a fresh curve. The last two tests cover
 * the parts used for clipping: a line with a band that holds a curve, and a hull of distances that
 * is trimmed to such a band.
 */
#include "geometry/BezierUtil.h"
#include "geometry/BoundingHull.h"
#include "geometry/FatLine.h"

#include <gtest/gtest.h>

namespace bezierutiltest {

using namespace TykMath;

TEST(BezierUtil, BoundingBoxIsTight)
{
    const Bezier b({0, 0}, {0, 10}, {10, 10}, {10, 0});
    const Rect2d box = BezierUtil::bezierBoundingBox(&b);
    EXPECT_DOUBLE_EQ(box.x1, 0);
    EXPECT_DOUBLE_EQ(box.x2, 10);
    EXPECT_DOUBLE_EQ(box.y1, 0);
    // The arch peaks at t = 0.5 with 30 x 0.25 = 7.5, while its control points reach 10.
    EXPECT_DOUBLE_EQ(box.y2, 7.5);
    // A straight curve: the quadratic term vanishes.
    const Bezier s({0, 0}, {1, 1}, {2, 2}, {3, 3});
    const Rect2d sb = BezierUtil::bezierBoundingBox(&s);
    EXPECT_DOUBLE_EQ(sb.x2, 3);
    EXPECT_DOUBLE_EQ(sb.y1, 0);
}

TEST(BezierUtil, SplitAtHalf)
{
    Bezier b({0, 0}, {0, 10}, {10, 10}, {10, 0});
    Bezier rest;
    BezierUtil::splitBezier(&b, &rest, 0.5);
    EXPECT_EQ(b.end, Point2d(5, 7.5));
    EXPECT_EQ(rest.start, Point2d(5, 7.5));
    EXPECT_EQ(rest.end, Point2d(10, 0));
    // Halfway along the second half is 0.5 + 0.5 x 0.5 = 0.75 of the whole. The whole is built
    // again because b now holds only the first half.
    EXPECT_EQ(BezierUtil::eval(&rest, 0.5), Bezier({0, 0}, {0, 10}, {10, 10}, {10, 0}).pointAt(0.75));
}

TEST(BezierUtil, RootsInsideOpenRange)
{
    const Bezier b({0, 0}, {0, 10}, {10, 10}, {10, 0});
    double t[3] = {9, 9, 9};
    EXPECT_FALSE(BezierUtil::findIntersection(0, 0, &b, t)); // the start is not reported
    // The 9 is gone even though nothing was found, so the slots are written on failure too.
    EXPECT_EQ(t[0], 0);
    EXPECT_TRUE(BezierUtil::findIntersection(0, 5, &b, t)); // cubic in x
    bool half = false;
    for (double v : t)
        half = half || std::abs(v - 0.5) < 1e-9;
    EXPECT_TRUE(half);
    // 30t(1 - t) = 6 has the roots 0.276 and 0.724, both inside the range.
    EXPECT_TRUE(BezierUtil::findIntersection(1, 6, &b, t)); // quadratic in y: two roots
    EXPECT_NEAR(b.pointAt(t[0]).y, 6, 1e-9);
    EXPECT_NEAR(b.pointAt(t[1]).y, 6, 1e-9);
    const Bezier line({0, 0}, {1, 0}, {2, 0}, {3, 0});
    EXPECT_TRUE(BezierUtil::findIntersection(0, 1.5, &line, t)); // linear
    EXPECT_NEAR(t[0], 0.5, 1e-12);
    EXPECT_FALSE(BezierUtil::findIntersection(1, 1, &line, t));
}

TEST(BezierUtil, SplitAtNearPoint)
{
    Bezier b({0, 0}, {0, 10}, {10, 10}, {10, 0});
    Bezier rest;
    EXPECT_TRUE(BezierUtil::splitBezier(Point2d(5, 7.5), &b, &rest, 0.01));
    EXPECT_NEAR(b.end.x, 5, 1e-9);
    Bezier c({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_FALSE(BezierUtil::splitBezier(Point2d(5, 3), &c, &rest, 0.01));
    // A point too far from the curve leaves it unsplit.
    EXPECT_EQ(c.end, Point2d(10, 0));
}

TEST(BezierClip, TrimRange)
{
    const BoundingHull inside{0, 5, -5, 0};
    EXPECT_EQ(inside.trimRange(-1, 1), std::make_pair(0.0, 1.0));
    const BoundingHull missing{10, 10, 10, 10};
    // A hull that never meets the band still gives a range, the middle third, so the result alone
    // does not tell a miss.
    const auto r = missing.trimRange(-1, 1);
    EXPECT_DOUBLE_EQ(r.first, 1.0 / 3);
    EXPECT_DOUBLE_EQ(r.second, 2.0 / 3);
    // Crossing the band from above on the first edge: from 3 down to -3 over a third.
    const BoundingHull entering{3, -3, -3, -3};
    const auto e = entering.trimRange(-1, 1);
    // The four distances stand at t = 0, 1/3, 2/3 and 1. Falling from 3 to 1 takes 2/6 of the
    // first third, so t = 2/18.
    EXPECT_NEAR(e.first, 2.0 / 18, 1e-12);
    EXPECT_NEAR(e.second, 2.0 / 3, 1e-12);
}

TEST(BezierClip, FatLineHoldsTheCurve)
{
    // The inner control points lie on opposite sides of the base line, so both limits of the band
    // are tested.
    const Bezier b({0, 0}, {10, 30}, {40, -20}, {50, 0});
    const FatLine f(b);
    EXPECT_NEAR(f.a * f.a + f.b * f.b, 1, 1e-12);
    EXPECT_NEAR(f.distance(b.start), 0, 1e-12);
    EXPECT_NEAR(f.distance(b.end), 0, 1e-12);
    for (double t = 0; t <= 1; t += 0.05) {
        EXPECT_GE(f.distance(b.pointAt(t)), f.dmin - 1e-9);
        EXPECT_LE(f.distance(b.pointAt(t)), f.dmax + 1e-9);
    }
    const FatLine flat(Line({0, 0}, {5, 5}));
    EXPECT_EQ(flat.dmin, 0);
    EXPECT_EQ(flat.dmax, 0);
}

} // namespace bezierutiltest
