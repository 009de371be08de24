// Outline simplification: tolerances, flattening, straight spans, corners, Bezier chains and
// line merging.
#include "OutlineFixture.h"

#include "paths/OutlineSimplify.h"
#include "paths/TypedSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double dist(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// v must not be zero: 0 / 0 gives NaN in both coordinates, and a later comparison with the result
// then fails.
QPointF unitOf(const QPointF& v)
{
    const double l = std::hypot(v.x(), v.y());
    return v / l;
}

} // namespace

TEST(OutlineSimplify, TolerancesFromTheUsersTolerance)
{
    // Zero and negative tolerances both end at a floor of 0.0001 for T, and S then sits at 4.
    for (double t : {0.0, -3.0}) {
        const SimplifyTolerances tol = SimplifyTolerances::from(t);
        EXPECT_EQ(tol.T, 0.0001) << t;
        EXPECT_EQ(tol.S, 4.0);
        EXPECT_NEAR(tol.D, 0.00001, 1e-18);
    }
    const SimplifyTolerances tol = SimplifyTolerances::from(1.0);
    EXPECT_EQ(tol.E, 0.001);
    EXPECT_EQ(tol.S, 20.0);
    EXPECT_EQ(tol.D, 0.1);
}

TEST(OutlineSimplify, SampleOutlinePoints)
{
    OutlineFigure square;
    square.polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0.5, 0.5}}, true);
    bool closed = false;
    const QList<QPointF> points = sampleOutlinePoints(square.carving, &closed);
    EXPECT_TRUE(closed);
    // The last vertex within a unit of the first is dropped; the closing segment comes back.
    const QList<QPointF> expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(points, expected);

    OutlineFigure circle;
    circle.circle(0, 0, 100, 4);
    const QList<QPointF> round = sampleOutlinePoints(circle.carving);
    // About one point per unit of arc: 2 * pi * 100 is 628.3 and the closing point makes 629.3, so
    // 625 to 634 points pass.
    EXPECT_NEAR(round.size(), 2 * M_PI * 100 + 1, 5);
    for (const QPointF& p : round)
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 100, 1e-9);
}

TEST(OutlineSimplify, PointsNearChord)
{
    struct Case {
        QList<QPointF> points;
        bool near;
        const char* label;
    };
    // A point has to lie within 0.1 of the chord and also project between its ends: (0, 0) and
    // (11, 0) are exactly on the chord's line, yet both are refused.
    const Case cases[] = {
        {{}, true, "no points"},
        {{{5, 0.05}}, true, "close"},
        {{{5, 0.2}}, false, "too far"},
        {{{0, 0}}, false, "on the end"},
        {{{11, 0}}, false, "beyond the end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointsNearChord(0.1, {0, 0}, {10, 0}, c.points), c.near) << c.label;
    // A chord of no length has no direction to project on, so it refuses even a point equal to its
    // ends.
    EXPECT_FALSE(pointsNearChord(0.1, {3, 3}, {3, 3}, {{3, 3}}));
}

TEST(OutlineSimplify, StraightSpansCoverThePolyline)
{
    const SimplifyTolerances tol = SimplifyTolerances::from(1.0);
    QList<QPointF> p;
    for (int i = 0; i <= 30; ++i)
        p.append({double(i), 0}); // 30 units straight
    // An arc of radius 3 about (30, 3) that leaves (30, 0) along x, so the joint is no corner. It
    // starts at i = 1 because the line already put (30, 0) in, which makes 41 points, indices 0 to
    // 40.
    for (int i = 1; i <= 10; ++i)
        p.append({30 + 3 * std::sin(i * 0.3), 3 - 3 * std::cos(i * 0.3)}); // a bend
    const QList<OutlineSpan> spans = findStraightSpans(p, tol);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_TRUE(spans[0].straight);
    EXPECT_EQ(spans[0].first, 0);
    EXPECT_EQ(spans[0].last, 30);
    EXPECT_FALSE(spans[1].straight);
    // Neighbouring spans share their boundary point: 30 ends the first and starts the second, so
    // no piece of the polyline is left out.
    EXPECT_EQ(spans[1].first, 30);
    EXPECT_EQ(spans[1].last, 40);
}

TEST(OutlineSimplify, RectangleKeepsItsFourCorners)
{
    // The corners turn by 90 degrees, so the second round shows that a turn equal to the given
    // angle still counts as a corner.
    for (double angle : {45.0, 90.0}) {
        OutlineFigure rect;
        rect.polygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, true);
        const QList<SimplifySegment> segs = simplifyOutline(sampleOutlinePoints(rect.carving), true, 1.0, angle);
        ASSERT_EQ(segs.size(), 4) << angle;
        for (const SimplifySegment& s : segs)
            EXPECT_TRUE(s.line) << angle;
        EXPECT_EQ(segs[0].p0, QPointF(0, 0));
        EXPECT_EQ(segs[3].p3, QPointF(0, 0));
        EXPECT_EQ(simplifiedJoinKinds(segs, true), QList<int>({1, 1, 1, 1}));
    }
}

TEST(OutlineSimplify, CircleBecomesASmoothClosedBezierChain)
{
    OutlineFigure circle;
    circle.circle(0, 0, 100, 4);
    // Points one unit apart on this radius turn about 0.57 degrees each, far below the 10 given,
    // so no corner splits the circle.
    const QList<SimplifySegment> segs = simplifyOutline(sampleOutlinePoints(circle.carving), true, 0.5, 10);
    ASSERT_GE(segs.size(), 2);
    for (const SimplifySegment& s : segs) {
        EXPECT_FALSE(s.line);
        const QPointF q[4] = {s.p0, s.p1, s.p2, s.p3};
        for (int j = 0; j <= 8; ++j) {
            const QPointF c = cubicPointAt(q, j / 8.0);
            EXPECT_NEAR(std::hypot(c.x(), c.y()), 100, 0.6);
        }
    }
    EXPECT_NEAR(dist(segs.first().p0, {100, 0}), 0, 1e-9);
    EXPECT_NEAR(dist(segs.last().p3, {100, 0}), 0, 1e-9);
    const QList<int> joins = simplifiedJoinKinds(segs, true);
    ASSERT_EQ(joins.size(), segs.size());
    // The first join of a closed outline is the seam, where the last segment meets the first; 3
    // marks it smooth.
    EXPECT_EQ(joins.first(), 3);
    // Smooth through the seam.
    const QPointF in = unitOf(segs.last().p3 - segs.last().p2);
    const QPointF out = unitOf(segs.first().p1 - segs.first().p0);
    EXPECT_GT(in.x() * out.x() + in.y() * out.y(), 0.99);
}

TEST(OutlineSimplify, OpenOutlineKeepsItsEnds)
{
    OutlineFigure bend;
    bend.polygon({{0, 0}, {100, 0}, {100, 80}}, false);
    const QList<SimplifySegment> segs = simplifyOutline(sampleOutlinePoints(bend.carving), false, 1.0, 60);
    ASSERT_EQ(segs.size(), 2);
    EXPECT_EQ(segs.first().p0, QPointF(0, 0));
    EXPECT_EQ(segs.last().p3, QPointF(100, 80));
    // Two segments give three kinds, since an open outline counts both its ends; a closed one has
    // one kind per segment.
    EXPECT_EQ(simplifiedJoinKinds(segs, false), QList<int>({1, 1, 1}));
    // A smooth open outline keeps kind 1 at its first vertex, kind 3 inside.
    const QList<SimplifySegment> smooth = {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, true},
                                           {{30, 0}, {40, 0}, {50, 10}, {60, 20}, false}};
    EXPECT_EQ(simplifiedJoinKinds(smooth, false), QList<int>({1, 3, 1}));
}

TEST(OutlineSimplify, CollinearLinesMergeAndABendDoesNot)
{
    struct Case {
        double lastY;
        int segments;
    };
    // The last point is 0.05, 0 or 50 off the line; only 50, a turn of about 27 degrees, keeps a
    // second segment.
    for (const Case& c : {Case{0.05, 1}, Case{0.0, 1}, Case{50.0, 2}}) {
        const QList<QPointF> line = {{0, 0}, {100, 0}, {200, 0}, {300, c.lastY}};
        const QList<SimplifySegment> segs = simplifyOutline(line, false, 1.0, 0.0);
        ASSERT_EQ(segs.size(), c.segments) << c.lastY;
        EXPECT_TRUE(segs.first().line);
        // Merging keeps the real end point: with 0.05 the single line ends at (300, 0.05), not on
        // the x axis.
        EXPECT_EQ(segs.last().p3, QPointF(300, c.lastY));
    }
}

TEST(OutlineSimplify, TooSmallOutlinesGiveNothing)
{
    EXPECT_TRUE(simplifyOutline({{0, 0}, {10, 0}}, false, 1, 90).isEmpty());
    EXPECT_TRUE(simplifyOutline({{0, 0}, {10, 0}, {0, 0}}, true, 1, 90).isEmpty());
    EXPECT_TRUE(simplifyOutline({{1, 1}, {1, 1}, {1, 1}}, false, 1, 90).isEmpty());
}
