// The real-valued polygon toolkit: grid snapping, collinear points, the small-offset rule, the
// join types, refusal of coordinates the clipper cannot take, area and containment.
#include "paths/Polygon.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace polygontest {

using namespace Polygon;

namespace {

Ring square(double x0, double y0, double side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// Signed areas are added, so a hole, which winds the other way, is taken off its outer ring.
double totalArea(const RingSet& rings)
{
    double a = 0;
    for (const Ring& r : rings)
        a += area(r);
    return a;
}

} // namespace

TEST(Polygon, AreaIsPositiveCounterClockwise)
{
    Ring ccw = square(0, 0, 10);
    EXPECT_DOUBLE_EQ(area(ccw), 100.0);
    Ring cw(ccw.rbegin(), ccw.rend());
    EXPECT_DOUBLE_EQ(area(cw), -100.0);
    EXPECT_DOUBLE_EQ(area({{0, 0}, {5, 5}}), 0.0);
}

TEST(Polygon, VertexOffTheBooleanGridSnapsToIt)
{
    Ring ring = square(0, 0, 10);
    // One corner is moved out and one in by 0.3 / 128, about 0.0023. Both must round to the
    // nearest grid value, 10, so the check below can compare exactly.
    ring[1].x = 10 + 0.3 / 128;
    ring[2].x = 10 - 0.3 / 128;
    const RingSet out = unite({ring}, FillRule::NonZero);
    ASSERT_EQ(out.size(), 1u);
    for (const Point& p : out[0])
        EXPECT_TRUE(p.x == 0.0 || p.x == 10.0) << p.x;
}

TEST(Polygon, CollinearPointsSurviveABoolean)
{
    Ring ring = {{0, 0}};
    // The ten points at multiples of 10 / 11 are off the grid, but snapping moves them only along
    // y = 0, so they stay on the edge and the area stays 100.
    for (int i = 1; i <= 10; ++i)
        ring.push_back({i * 10.0 / 11.0, 0});
    ring.push_back({10, 0});
    ring.push_back({10, 10});
    ring.push_back({0, 10});
    ASSERT_EQ(ring.size(), 14u);
    const RingSet out = unite({ring}, FillRule::NonZero);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 14u);
    EXPECT_NEAR(area(out[0]), 100.0, 1e-9);
}

TEST(Polygon, OffsetBelowHalfAGridStepReturnsTheInputUnchanged)
{
    // Rounding to the grid would alter 10.3333, and the second ring encloses no area, so exact
    // equality shows that the input is handed back as it was.
    const RingSet in = {{{0.001, 0.002}, {10.3333, 0}, {10, 10.7777}}, {{0, 0}, {5, 5}}};
    EXPECT_EQ(offset(in, 0.004, JoinType::Miter, EndType::Polygon), in);
    EXPECT_EQ(offset(in, -0.004, JoinType::Round, EndType::Joined), in);
}

TEST(Polygon, OffsetJoinTypesOfASquare)
{
    struct Case {
        JoinType join;
        double delta;
        double area;
        double tolerance;
        const char* label;
    };
    // The square's 100 grows by four strips of 10 and four corners: quarter discs of radius 1 add
    // pi, full mitre squares make 144, bevel triangles of 0.5 each make 142. Inward, these corners
    // need no join, so each type gives 8 * 8 = 64.
    const double roundArea = 140.0 + M_PI;
    const Case cases[] = {
        {JoinType::Miter, 1, 144, 1e-9, "miter out"},
        {JoinType::Bevel, 1, 142, 1e-9, "bevel out"},
        {JoinType::Round, 1, roundArea, 0.05, "round out"},
        {JoinType::Miter, -1, 64, 1e-9, "miter in"},
        {JoinType::Bevel, -1, 64, 1e-9, "bevel in"},
        {JoinType::Round, -1, 64, 1e-9, "round in"},
    };
    for (const Case& c : cases) {
        // A positive distance grows the ring and a negative one shrinks it whichever way it winds;
        // fabs drops the winding's sign.
        for (bool clockwise : {false, true}) {
            Ring ring = square(0, 0, 10);
            if (clockwise)
                ring = Ring(ring.rbegin(), ring.rend());
            const RingSet out = offset({ring}, c.delta, c.join, EndType::Polygon);
            ASSERT_EQ(out.size(), 1u) << c.label;
            EXPECT_NEAR(std::fabs(area(out[0])), c.area, c.tolerance) << c.label << " clockwise " << clockwise;
        }
    }
}

TEST(Polygon, MiterBeyondTheLimitIsSquaredOff)
{
    // A sharp spike: its mitre would reach far beyond twice the distance.
    const Ring spike = {{0, 0}, {100, 0}, {0, 5}};
    // The tip at (100, 0) has an angle of about 2.9 degrees, so a full mitre would reach 1 /
    // sin(1.43 degrees), about 40 units, to x = 140.
    const RingSet out = offset({spike}, 1, JoinType::Miter, EndType::Polygon);
    ASSERT_EQ(out.size(), 1u);
    double maxX = 0;
    for (const Point& p : out[0])
        maxX = std::max(maxX, p.x);
    EXPECT_LT(maxX, 103.0);
}

TEST(Polygon, JoinedEndsGiveABandOnBothSides)
{
    for (JoinType join : {JoinType::Miter, JoinType::Bevel, JoinType::Round}) {
        for (double delta : {2.0, -2.0}) {
            const RingSet out = offset({square(0, 0, 10)}, delta, join, EndType::Joined);
            ASSERT_EQ(out.size(), 2u);
            // The outer ring is 14 by 14 and the inner 6 by 6 for either sign of delta: absolute
            // areas add to 232, signed ones to 160, as the inner ring winds the other way.
            // Bevelled outer corners lose 4 * 2 = 8 and rounded ones about 3.4, which the
            // tolerance of 10 admits.
            EXPECT_NEAR(std::fabs(area(out[0])) + std::fabs(area(out[1])), 14 * 14 + 36,
                        join == JoinType::Miter ? 1e-9 : 10.0);
            EXPECT_NEAR(totalArea(out), 14 * 14 - 36, join == JoinType::Miter ? 1e-9 : 10.0);
        }
    }
}

TEST(Polygon, UnclippableCoordinatesGiveTheEmptyResult)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 and 1e17 are finite, so a test for NaN and infinity alone would let them through.
    for (double bad : {nan, inf, -inf, 1e300, 1e17}) {
        Ring ring = square(0, 0, 10);
        ring[2].x = bad;
        EXPECT_TRUE(boolean(ClipType::Union, {ring}, {square(5, 5, 10)}, FillRule::NonZero).empty()) << bad;
        EXPECT_TRUE(boolean(ClipType::Union, {square(5, 5, 10)}, {ring}, FillRule::EvenOdd).empty()) << bad;
        // Found only after the good rings before it were handed to the clipper.
        const RingSet lastBad = {square(5, 5, 10), square(30, 0, 5), ring};
        EXPECT_TRUE(unite(lastBad, FillRule::NonZero).empty()) << bad;
        EXPECT_TRUE(offset({ring}, 1.0, JoinType::Round, EndType::Polygon).empty()) << bad;
        EXPECT_TRUE(offset({ring}, -1.0, JoinType::Bevel, EndType::Polygon).empty()) << bad;
        EXPECT_TRUE(offset({square(0, 0, 10)}, bad, JoinType::Miter, EndType::Polygon).empty()) << bad;
        // This query has no empty result to give: it answers Outside, though (1, 1) is inside the
        // square before its corner is spoilt.
        EXPECT_EQ(pointInRing({1, 1}, ring), Containment::Outside) << bad;
        EXPECT_EQ(pointInRing({bad, 1}, square(0, 0, 10)), Containment::Outside) << bad;
    }
}

TEST(Polygon, PointInRing)
{
    struct Case {
        Point p;
        Containment expected;
    };
    // The edge has a small width: 0.001 outside it still counts as on it, 0.01 does not.
    const Case cases[] = {
        {{5, 5}, Containment::Inside},   {{0, 5}, Containment::OnEdge},   {{10, 10}, Containment::OnEdge},
        {{11, 5}, Containment::Outside}, {{-0.01, 5}, Containment::Outside}, {{-0.001, 5}, Containment::OnEdge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInRing(c.p, square(0, 0, 10)), c.expected) << c.p.x << "," << c.p.y;
    // Two points enclose nothing, so even the ring's own vertex is Outside.
    EXPECT_EQ(pointInRing({0, 0}, {{0, 0}, {1, 1}}), Containment::Outside);
}

TEST(Polygon, BooleansByFillRule)
{
    // Two overlapping squares in one subject set: non-zero unites them, even-odd leaves out
    // their overlap.
    const RingSet both = {square(0, 0, 10), square(5, 0, 10)};
    // The overlap is 5 by 10: 200 - 50 = 150 for non-zero, and even-odd takes the 50 off once
    // more.
    EXPECT_NEAR(totalArea(unite(both, FillRule::NonZero)), 150.0, 1e-9);
    EXPECT_NEAR(totalArea(unite(both, FillRule::EvenOdd)), 100.0, 1e-9);
    EXPECT_NEAR(totalArea(boolean(ClipType::Intersection, {square(0, 0, 10)}, {square(5, 0, 10)},
                                  FillRule::NonZero)),
                50.0, 1e-9);
}

// Open runs cut by a region: a line across a square keeps the chord inside it, a polyline
// that leaves and comes back gives two runs, one wholly outside gives none, and a
// coordinate the grid cannot take gives the empty set.
TEST(Polygon, OpenRunsAreCutToTheClipAndStayOpen)
{
    const RingSet square = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    // The direction of a returned run is not relied on: it is turned to start at the smaller x
    // before comparing. The run must not be empty, since front and back are read.
    const auto sorted = [](Ring r) {
        if (r.front().x > r.back().x)
            std::reverse(r.begin(), r.end());
        return r;
    };
    const RingSet across = clipOpen({{{-10, 5}, {20, 5}}}, square, FillRule::EvenOdd);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(sorted(across[0]), (Ring{{0, 5}, {10, 5}}));
    // In at x = 2, out through the top at x = 4, back in at x = 6, out at x = 8.
    const RingSet wave =
        clipOpen({{{2, -2}, {2, 5}, {4, 15}, {6, 15}, {6, 5}, {8, 5}, {8, -5}}}, square,
                          FillRule::EvenOdd);
    // One run is (2, 0), (2, 5), (3, 10), the other (6, 10), (6, 5), (8, 5), (8, 0); the stretch
    // above y = 10 separates them.
    ASSERT_EQ(wave.size(), 2u);
    EXPECT_TRUE(clipOpen({{{20, 20}, {30, 30}}}, square, FillRule::EvenOdd).empty());
    EXPECT_TRUE(clipOpen({{{0, 0}, {1e300, 5}}}, square, FillRule::EvenOdd).empty());
}

} // namespace polygontest

