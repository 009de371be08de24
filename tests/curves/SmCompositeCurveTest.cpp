// Chains of curves: alignment, kernel composites, joining, extents and the cleaned offset.
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "platform/nurbs/CurveQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace smcompositecurvetest {

using nurbs::Spline;
using nurbs::Vec3;

namespace {

// The spline is returned by value, because the SmCurve that hands out the pointer ends with this
// function.
Spline line(double x0, double y0, double x1, double y1)
{
    SmCurve c;
    c.makeLine(x0, y0, 0, x1, y1, 0);
    return *c.getCurve();
}

// The sides run counter-clockwise from (x0, y0), each starting exactly where the last one ends, so
// no gap has to be closed. Later tests rely on this order when they take the first three sides or
// walk the loop backwards.
SmCompositeCurve square(double x0, double y0, double side)
{
    SmCompositeCurve s;
    Spline sides[4] = {line(x0, y0, x0 + side, y0), line(x0 + side, y0, x0 + side, y0 + side),
                       line(x0 + side, y0 + side, x0, y0 + side), line(x0, y0 + side, x0, y0)};
    for (const Spline& l : sides)
        s.addCurve(&l);
    return s;
}

// Takes the smallest distance over the chain's curves and skips a curve whose query fails. If none
// answers, the result stays 1e300, which fails a caller's tolerance check.
double distanceToChain(const SmCompositeCurve& chain, const Vec3& p)
{
    double best = 1e300;
    for (const Spline& s : chain.curves()) {
        double t, d;
        if (nurbs::CurveQueries::closestPoint(s, p, &t, &d))
            best = std::min(best, d);
    }
    return best;
}

} // namespace

TEST(SmCompositeCurve, EmptyChain)
{
    SmCompositeCurve c;
    // Two entries to begin with, so that an empty result shows the old content was dropped.
    std::vector<SmCompositeCurve::KernelComposite> out(2);
    EXPECT_TRUE(c.buildCompositeCurve(out));
    EXPECT_TRUE(out.empty());
    // Four different start values show that an empty chain leaves the caller's box as it was.
    double a = 1, b = 2, x = 3, y = 4;
    EXPECT_TRUE(c.updateBoundingBox(a, b, x, y));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(c.getCurve(0), nullptr);
    SmCompositeCurve result;
    EXPECT_EQ(c.offset(5, false, false, &result), 0);
    EXPECT_EQ(result.getNumberOfCurves(), 0u);
    c.addCurve(nullptr);
    EXPECT_EQ(c.getNumberOfCurves(), 0u);
}

TEST(SmCompositeCurve, GapsBelowOneAreClosed)
{
    // The limit is strict: a gap of 0.999 is closed, one of exactly 1.0 splits the chain into two
    // composites.
    for (double gap : {0.999, 1.0}) {
        SmCompositeCurve c;
        Spline a = line(0, 0, 10, 0), b = line(10 + gap, 0, 20, 0);
        c.addCurve(&a);
        c.addCurve(&b);
        std::vector<SmCompositeCurve::KernelComposite> out;
        c.buildCompositeCurve(out);
        // Read after the build, which moves the start point in the chain's own curve: from 10.999
        // to exactly 10.
        double x0 = c.curves()[1].startPoint().x;
        if (gap < 1.0)
            EXPECT_EQ(x0, 10.0) << gap;
        else
            EXPECT_EQ(x0, 11.0) << gap;
        EXPECT_EQ(out.size(), gap < 1.0 ? 1u : 2u);
    }
}

TEST(SmCompositeCurve, BackwardCurvesAreTurned)
{
    SmCompositeCurve c;
    // The first curve touches the second with its start (10, 0), and the third touches it with its
    // end (10, 10), so both must turn while the second stays.
    Spline a = line(10, 0, 0, 0), b = line(10, 0, 10, 10), d = line(20, 10, 10, 10);
    c.addCurve(&a);
    c.addCurve(&b);
    c.addCurve(&d);
    std::vector<SmCompositeCurve::KernelComposite> out;
    c.buildCompositeCurve(out);
    EXPECT_EQ(c.curves()[0].startPoint().x, 0.0);
    EXPECT_EQ(c.curves()[2].startPoint().x, 10.0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 3u);
    // Equally far ends: no turn.
    SmCompositeCurve e;
    // Both ends of the second line lie 5 from (10, 0), so neither is nearer.
    Spline p = line(0, 0, 10, 0), q = line(10, 5, 10, -5);
    e.addCurve(&p);
    e.addCurve(&q);
    e.buildCompositeCurve(out);
    EXPECT_EQ(e.curves()[1].startPoint().y, 5.0);
}

TEST(SmCompositeCurve, CutsAtCornersOfOneCurve)
{
    SmCompositeCurve c;
    // Degree 1 with a single inner knot at 1, which puts the corner at (10, 0). One curve
    // therefore gives one composite of two pieces.
    Spline poly(1, {{0, 0}, {10, 0}, {10, 10}}, {0, 0, 1, 2, 2});
    c.addCurve(&poly);
    std::vector<SmCompositeCurve::KernelComposite> out;
    c.buildCompositeCurve(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 2u);
}

// A joined curve belongs to the caller, hence each delete. Four sides parallel to the axes become
// a rectangle; the same shape standing on a corner, or three sides only, still join but as another
// kind.
TEST(SmCompositeCurve, JoiningRectangleSides)
{
    SmCompositeCurve rect = square(0, 0, 10);
    SmCurve* joined = nullptr;
    ASSERT_TRUE(rect.join(joined));
    EXPECT_EQ(joined->type(), SmCurve::KindRectangle);
    EXPECT_NEAR(joined->length(), 40, 1e-9);
    delete joined;

    SmCompositeCurve rotated;
    Spline sides[4] = {line(0, 0, 10, 10), line(10, 10, 0, 20), line(0, 20, -10, 10), line(-10, 10, 0, 0)};
    for (const Spline& s : sides)
        rotated.addCurve(&s);
    SmCurve* r = nullptr;
    ASSERT_TRUE(rotated.join(r));
    EXPECT_NE(r->type(), SmCurve::KindRectangle);
    delete r;

    SmCompositeCurve three;
    for (int i = 0; i < 3; ++i)
        three.addCurve(&rect.curves()[size_t(i)]);
    SmCurve* t = nullptr;
    ASSERT_TRUE(three.join(t));
    EXPECT_NE(t->type(), SmCurve::KindRectangle);
    delete t;
}

TEST(SmCompositeCurve, BoundingBoxOfACircle)
{
    SmCurve circle;
    circle.makeArc(0, 0, 0, 10, 0, 2 * M_PI, false);
    SmCompositeCurve c;
    c.addCurve(circle.getCurve());
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    c.updateBoundingBox(minX, minY, maxX, maxY);
    EXPECT_LE(maxX, 10 + 1e-9);
    EXPECT_GT(maxX, 9.9);
    EXPECT_LT(minY, -9.9);
}

TEST(SmCompositeCurve, OffsetOfASquareLiesAtTheDistance)
{
    SmCompositeCurve sq = square(0, 0, 100);
    for (bool side : {false, true}) {
        SmCompositeCurve result;
        long long n = sq.offset(5, side, true, &result);
        ASSERT_GT(n, 0);
        ASSERT_EQ(result.getNumberOfCurves(), static_cast<unsigned long>(n));
        // The box starts inside out because the update only widens it: from zeros, minX could
        // never rise to the 5 expected of the inner offset.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        result.updateBoundingBox(minX, minY, maxX, maxY);
        // Clear side: toward the outside of this counter-clockwise square.
        double expect = side ? 5 : -5;
        // The outer offset spans -5 to 105, the inner one 5 to 95.
        EXPECT_NEAR(minX, expect, 1e-6) << side;
        EXPECT_NEAR(maxX, 100 - expect, 1e-6) << side;
        // The chain is closed exactly.
        EXPECT_EQ(result.curves().front().startPoint(), result.curves().back().endPoint());
        // With rounded corners every point lies at the distance.
        SmCompositeCurve round;
        // Corners must be rounded here: a sharp outer one at (-5, -5) would lie about 7.07 from
        // the square.
        ASSERT_GT(sq.offset(5, side, false, &round), 0);
        for (const Spline& p : round.curves())
            for (int k = 0; k <= 10; ++k)
                EXPECT_NEAR(
                    distanceToChain(sq, p.point(p.startParam() + (p.endParam() - p.startParam()) * k / 10)),
                    5, 1e-6);
    }
    // The side does not depend on the sense of the loop.
    SmCompositeCurve cw;
    // Taking the sides last to first and reversing each copy keeps them connected, now clockwise
    // from (0, 0) up to (0, 100).
    for (int i = 3; i >= 0; --i) {
        Spline s = sq.curves()[size_t(i)];
        s.reverse();
        cw.addCurve(&s);
    }
    SmCompositeCurve out;
    ASSERT_GT(cw.offset(5, false, true, &out), 0);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    out.updateBoundingBox(minX, minY, maxX, maxY);
    EXPECT_NEAR(minX, -5, 1e-6);
}

TEST(SmCompositeCurve, OffsetOfAnOpenPathIsBridgedAndTrimmed)
{
    SmCompositeCurve path;
    Spline a = line(0, 0, 100, 0), b = line(100, 0, 100, 100), c = line(100, 100, 200, 100);
    path.addCurve(&a);
    path.addCurve(&b);
    path.addCurve(&c);
    SmCompositeCurve result;
    long long n = path.offset(5, false, true, &result);
    // Three raw pieces: a bridge round the outside of the first turn, a cut at the crossing
    // inside the second.
    ASSERT_EQ(n, 4);
    // The raw pieces lie on y = -5, x = 105 and y = 95. The first ends at (100, -5) and the second
    // starts at (105, 0), so r[1] is the bridge; the last two cross at (105, 95).
    const auto& r = result.curves();
    EXPECT_NEAR(r[0].endPoint().distanceTo(r[1].startPoint()), 0, 1e-9);
    EXPECT_NEAR(r[2].endPoint().x, 105, 1e-6);
    EXPECT_NEAR(r[2].endPoint().y, 95, 1e-6);
    EXPECT_NEAR(r[3].startPoint().x, 105, 1e-6);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(r[size_t(i)].endPoint().distanceTo(r[size_t(i) + 1].startPoint()), 1e-6);
}

// With only two raw pieces the corner stays open; a bridge would raise the count to 3. The count
// also comes back when no result chain is given.
TEST(SmCompositeCurve, FewRawPiecesAreReturnedUnchanged)
{
    SmCompositeCurve path;
    Spline a = line(0, 0, 100, 0), b = line(100, 0, 100, 100);
    path.addCurve(&a);
    path.addCurve(&b);
    SmCompositeCurve result;
    EXPECT_EQ(path.offset(5, false, true, &result), 2);
    EXPECT_EQ(path.offset(5, false, true, nullptr), 2);
}

} // namespace smcompositecurvetest
