// What the kernel layer computes about curves: intersections, nearest points, lengths, boxes,
// crossings, fits and offsets, checked against the geometry they promise.
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OffsetBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curvequeriestest {

using nurbs::CurveQueries;
using nurbs::OffsetBuilder;
using nurbs::Spline;
using nurbs::Vec3;

namespace {

// A closed cubic blob of several spans, counter-clockwise around (50, 50).
Spline blob()
{
    std::vector<Vec3> pts;
    for (int i = 0; i < 12; ++i) {
        double a = 2 * M_PI * i / 12;
        // The radius swings between 32 and 48 in three lobes. With steps of 30 degrees, 3a
        // advances by 90 degrees, so the sampled radii repeat 40, 48, 40, 32.
        double r = 40 + 8 * std::sin(3 * a);
        pts.emplace_back(50 + r * std::cos(a), 50 + r * std::sin(a), 0);
    }
    // Repeating the first point closes the curve, so pts[11] stays the last distinct point, the
    // one just before the seam.
    pts.push_back(pts.front());
    // Half the chord between the seam's two neighbours. Passing the same vector for both ends
    // makes the curve leave the seam in the direction it arrives, so the seam is no corner.
    Vec3 t = (pts[1] - pts[11]) * 0.5;
    return CurveQueries::interpolate(pts, &t, &t);
}

Spline wave(double phase)
{
    std::vector<Vec3> pts;
    for (int i = 0; i <= 20; ++i)
        pts.emplace_back(i * 5.0, 10 * std::sin(i * 0.7 + phase), 0);
    return CurveQueries::interpolate(pts, nullptr, nullptr);
}

// Brute force over 4001 evenly spaced parameters. A sample can only be as near as the true nearest
// point or farther, so the result is an upper bound on the distance, not the distance itself.
double distanceToCurve(const Spline& s, const Vec3& p)
{
    double d = 1e300;
    int n = 4000;
    for (int k = 0; k <= n; ++k)
        d = std::min(d, s.point(s.startParam() + (s.endParam() - s.startParam()) * k / n).distanceTo(p));
    return d;
}

} // namespace

TEST(CurveQueries, CrossingLinesMeetInTheirMiddles)
{
    Spline a = Spline::line({0, 0}, {10, 10});
    Spline b = Spline::line({0, 10}, {10, 0});
    auto x = CurveQueries::intersect(a, b, 1e-7);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0].kind, 1);
    EXPECT_NEAR(x[0].first, 0.5, 1e-9);
    EXPECT_NEAR(x[0].second, 0.5, 1e-9);
}

TEST(CurveQueries, IntersectionPointsLieOnBothCurves)
{
    Spline a = wave(0), b = wave(2);
    // Reversing one curve and reparametrizing the other means the returned parameters must refer
    // to each curve as it now stands, or the points evaluated below would not coincide.
    b.reverse();
    a.reparametrizeByArcLength();
    auto xs = CurveQueries::intersect(a, b, 1e-7);
    ASSERT_FALSE(xs.empty());
    for (const auto& x : xs) {
        ASSERT_EQ(x.kind, 1);
        EXPECT_LT(a.point(x.first).distanceTo(b.point(x.second)), 1e-6);
    }
}

TEST(CurveQueries, SelfIntersectionOfALoopedCurve)
{
    // The curve is symmetric about x = 5 and crosses itself at (5, 1.875), at Bezier parameters of
    // about 0.067 and 0.933.
    Spline loop = Spline::cubicBezier({0, 0}, {30, 10}, {-20, 10}, {10, 0});
    auto xs = CurveQueries::intersectSelf(loop, 1e-7);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_LT(loop.point(xs[0].first).distanceTo(loop.point(xs[0].second)), 1e-6);
    // Two equal parameters would pass the distance check trivially without being a crossing.
    EXPECT_NE(xs[0].first, xs[0].second);
    // The blob's start and end coincide, yet that seam must not be reported as a
    // self-intersection.
    EXPECT_TRUE(CurveQueries::intersectSelf(blob(), 1e-7).empty());
}

TEST(CurveQueries, ClosestPointIsNoFartherThanSamples)
{
    Spline s = blob();
    s.reparametrizeByArcLength();
    // (90, 50) is the blob's own start point, so its distance is about 0; the last point lies off
    // the curve's plane.
    for (Vec3 p : {Vec3(50, 50), Vec3(0, 0), Vec3(120, 60), Vec3(90, 50), Vec3(50, 95, 3)}) {
        double t, d;
        ASSERT_TRUE(CurveQueries::closestPoint(s, p, &t, &d));
        EXPECT_NEAR(s.point(t).distanceTo(p), d, 1e-9);
        EXPECT_LE(d, distanceToCurve(s, p) + 1e-9);
    }
    // An end point can be the nearest point.
    Spline l = Spline::line({0, 0}, {10, 0});
    double t, d;
    // The foot on the endless line would be (-3, 0), at distance 4. The line starts at (0, 0), so
    // the answer is that end, at sqrt(9 + 16) = 5.
    ASSERT_TRUE(CurveQueries::closestPoint(l, {-3, 4}, &t, &d));
    EXPECT_DOUBLE_EQ(t, 0.0);
    EXPECT_DOUBLE_EQ(d, 5.0);
}

TEST(CurveQueries, LengthsAndBoxes)
{
    Spline a = Spline::arc({0, 0}, 10, 0, 180);
    EXPECT_NEAR(CurveQueries::length(a, a.startParam(), a.endParam(), 1e-9), 10 * M_PI, 1e-6);
    nurbs::Box box;
    ASSERT_TRUE(CurveQueries::tightBox(a, &box));
    EXPECT_NEAR(box.min.x, -10, 1e-6);
    // The top is reached inside the arc, at (0, 10), while both end points lie at y = 0.
    EXPECT_NEAR(box.max.y, 10, 1e-6);
    EXPECT_NEAR(box.min.y, 0, 1e-6);
}

// A polyline's length and box come straight from its corners: the sum of its chords and the
// box of its control points, on an uneven parametrisation too.
TEST(CurveQueries, PolylineLengthAndBoxAreItsCorners)
{
    const std::vector<Vec3> corners = {{0, 0, 0}, {3, 4, 0}, {3, 10, 1}, {-2, 10, 1}};
    // The corners sit at parameters 0, 0.5, 2 and 7, with chords of 5, sqrt(36 + 1) and 5.
    // Parameter 1.25 is halfway from 0.5 to 2, hence half the middle chord.
    const Spline p(1, corners, {0, 0, 0.5, 2, 7, 7});
    EXPECT_NEAR(p.lengthBetween(p.startParam(), p.endParam()), 5 + std::sqrt(37.0) + 5, 1e-12);
    // Part of the middle span only.
    EXPECT_NEAR(p.lengthBetween(1.25, 2), 0.5 * std::sqrt(37.0), 1e-12);
    nurbs::Box box;
    ASSERT_TRUE(CurveQueries::tightBox(p, &box));
    EXPECT_EQ(box.min.x, -2);
    EXPECT_EQ(box.max.x, 3);
    EXPECT_EQ(box.min.y, 0);
    EXPECT_EQ(box.max.y, 10);
    EXPECT_EQ(box.max.z, 1);
}

TEST(CurveQueries, CrossingOfAVerticalPlane)
{
    Spline s = Spline::cubicBezier({0, 0}, {3, 5}, {6, -5}, {9, 0});
    s.reparametrizeByArcLength();
    double t;
    ASSERT_TRUE(CurveQueries::crossingAtX(s, 4.5, 0.0, &t));
    EXPECT_NEAR(s.point(t).x, 4.5, 1e-7);
    // The curve's x runs only from 0 to 9, so nothing crosses at 20.
    EXPECT_FALSE(CurveQueries::crossingAtX(s, 20, 0.0, &t));
}

TEST(CurveQueries, InterpolationPassesThroughThePoints)
{
    std::vector<Vec3> pts = {{0, 0}, {1, 2}, {3, 3}, {5, 1}};
    Spline s = CurveQueries::interpolate(pts, nullptr, nullptr);
    ASSERT_TRUE(s.isValid());
    for (const Vec3& p : pts) {
        double t, d;
        CurveQueries::closestPoint(s, p, &t, &d);
        EXPECT_LT(d, 1e-6);
    }
    EXPECT_FALSE(CurveQueries::interpolate({{1, 1}}, nullptr, nullptr).isValid());
}

TEST(CurveQueries, TangentBreaksOfAPolyline)
{
    // At parameter 1 the direction turns by only about 0.06 degrees, under the limit of 5; at 2 it
    // turns by nearly 90. One break therefore remains, and it cuts the line into two pieces.
    Spline p(1, {{0, 0}, {10, 0}, {20, 0.01}, {20, 10}}, {0, 0, 1, 2, 3, 3});
    auto breaks = CurveQueries::tangentBreaks(p, 5.0);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_DOUBLE_EQ(breaks[0], 2.0);
    EXPECT_EQ(CurveQueries::splitAtTangentBreaks(p, 5.0).size(), 2u);
}

TEST(CurveQueries, LoopNormalFollowsTheSense)
{
    Spline s = blob();
    EXPECT_EQ(CurveQueries::loopNormal({&s}).z, 1.0);
    s.reverse();
    EXPECT_EQ(CurveQueries::loopNormal({&s}).z, -1.0);
}

TEST(OffsetBuilder, OffsetPointsLieAtTheDistance)
{
    Spline s = blob();
    // The blob runs counter-clockwise, so its side normal points outward: true grows it and false
    // shrinks it.
    for (bool toward : {true, false}) {
        auto pieces = OffsetBuilder::offsetChain({s}, toward, OffsetBuilder::Round, 5.0);
        ASSERT_FALSE(pieces.empty());
        for (const Spline& p : pieces) {
            for (int k = 0; k <= 20; ++k) {
                Vec3 q = p.point(p.startParam() + (p.endParam() - p.startParam()) * k / 20);
                // The planar offset approximates the offset curve to within a few hundredths.
                EXPECT_NEAR(distanceToCurve(s, q), 5.0, 0.05);
                // On the side of the side normal (T.y, -T.x) of the nearest curve point, or not.
                double t, d;
                // Distance alone can't tell the two sides apart, so the nearest point and its
                // tangent are needed as well. Only the sign of the dot product counts, so the
                // normal needn't have unit length.
                CurveQueries::closestPoint(s, q, &t, &d);
                Vec3 foot, tan;
                s.derivatives(t, &foot, &tan);
                Vec3 n(tan.y, -tan.x, 0);
                EXPECT_EQ((q - foot).dot(n) > 0, toward);
            }
        }
    }
}

TEST(OffsetBuilder, OpenChainGivesOneRawPiecePerCurve)
{
    Spline a = Spline::line({0, 0}, {10, 0});
    Spline b = Spline::line({10, 0}, {10, 10});
    auto pieces = OffsetBuilder::offsetChain({a, b}, true, OffsetBuilder::Sharp, 2.0);
    ASSERT_EQ(pieces.size(), 2u);
    // Toward the side normal of +x travel is -y.
    EXPECT_NEAR(pieces[0].startPoint().y, -2.0, 1e-6);
    // The second line travels along +y, so its side normal is +x and it moves from x = 10 to x =
    // 12.
    EXPECT_NEAR(pieces[1].startPoint().x, 12.0, 1e-6);
}

} // namespace curvequeriestest
