// Offset segment geometry: points, tangents, moved ends, meeting points, cubic offsets and
// merges, arcs as cubics and sub-curves.
#include "paths/TypedSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace typedsegmenttest {

namespace {

TypedSegment line(QPointF a, QPointF b)
{
    TypedSegment s;
    s.kind = TypedSegment::Line;
    s.start = a;
    s.end = b;
    return s;
}

TypedSegment arc(QPointF a, QPointF b, QPointF c, bool clockwise)
{
    TypedSegment s;
    s.kind = TypedSegment::Arc;
    s.start = a;
    s.end = b;
    s.centre = c;
    s.clockwise = clockwise;
    return s;
}

TypedSegment bezier(QPointF a, QPointF c1, QPointF c2, QPointF b)
{
    TypedSegment s;
    s.kind = TypedSegment::Bezier;
    s.start = a;
    s.control1 = c1;
    s.control2 = c2;
    s.end = b;
    return s;
}

void expectNear(const QPointF& a, const QPointF& b, double tol, const char* label = "")
{
    EXPECT_NEAR(a.x(), b.x(), tol) << label;
    EXPECT_NEAR(a.y(), b.y(), tol) << label;
}

} // namespace

TEST(TypedSegment, PointAt)
{
    const double h = std::sqrt(0.5);
    struct Case {
        TypedSegment s;
        double t;
        QPointF expected;
        const char* label;
    };
    // The same ends give two arcs. Clockwise from (1, 0) to (0, -1) is 90 degrees with its middle
    // at -45, so (h, -h); counter-clockwise is 270 degrees with its middle at 135, so (-h, h). The
    // Bezier's height is 3/8 * 10 + 3/8 * 10 = 7.5.
    const Case cases[] = {
        {arc({1, 0}, {0, -1}, {0, 0}, true), 0.5, {h, -h}, "clockwise quarter"},
        {arc({1, 0}, {0, -1}, {0, 0}, false), 0.5, {-h, h}, "counter-clockwise three quarters"},
        {line({0, 0}, {10, 4}), 0.25, {2.5, 1}, "line"},
        {bezier({0, 0}, {0, 10}, {10, 10}, {10, 0}), 0.5, {5, 7.5}, "bezier"},
    };
    for (const Case& c : cases)
        expectNear(segmentPointAt(c.s, c.t), c.expected, 1e-12, c.label);
}

TEST(TypedSegment, Tangents)
{
    // Control 2 lies on the end and gives no direction, so control 1 does: (10, -5) scaled to unit
    // length. With both handles on the start, the next check falls back to the chord (3, 4), of
    // length 5.
    expectNear(segmentEndTangent(bezier({0, 0}, {0, 5}, {10, 0}, {10, 0})), {std::sqrt(0.8), -std::sqrt(0.2)}, 1e-12,
               "control 2 on the end");
    expectNear(segmentStartTangent(bezier({0, 0}, {0, 0}, {0, 0}, {3, 4})), {0.6, 0.8}, 1e-12, "all handles zero");
    expectNear(segmentStartTangent(arc({1, 0}, {0, -1}, {0, 0}, true)), {0, -1}, 1e-12, "clockwise arc");
    expectNear(segmentEndTangent(arc({1, 0}, {0, 1}, {0, 0}, false)), {-1, 0}, 1e-12, "counter-clockwise arc");
    // Without any direction the result is a zero vector, not a division by zero.
    expectNear(segmentStartTangent(line({1, 1}, {1, 1})), {0, 0}, 0, "line of no length");
}

TEST(TypedSegment, MoveBezierEnd)
{
    TypedSegment s = bezier({0, 0}, {10, 0}, {20, 0}, {30, 0});
    // The new end lies beyond the curve, so the end and control 2 move together by 10.
    moveSegmentEnd(s, {40, 0});
    expectNear(s.end, {40, 0}, 0);
    expectNear(s.control2, {30, 0}, 1e-12, "handle kept along the tangent");

    TypedSegment cut = bezier({0, 0}, {10, 0}, {20, 0}, {30, 0});
    // The controls are evenly spaced, so x = 30t and (15, 0) lies on the curve at t = 0.5. The
    // curve is split there instead of having its handle shifted.
    moveSegmentEnd(cut, {15, 0});
    expectNear(cut.end, {15, 0}, 0);
    // Cut at t = 0.5: the first half's handles.
    expectNear(cut.control1, {5, 0}, 1e-12);
    expectNear(cut.control2, {10, 0}, 1e-12);
}

TEST(TypedSegment, MoveStartAndArcEnds)
{
    TypedSegment s = bezier({0, 0}, {10, 0}, {20, 0}, {30, 0});
    moveSegmentStart(s, {-10, 0});
    expectNear(s.start, {-10, 0}, 0);
    expectNear(s.control1, {0, 0}, 1e-12);

    TypedSegment a = arc({10, 0}, {0, 10}, {0, 0}, false);
    // The target is off the circle and is projected from the centre onto radius 10: (-3, 3) goes
    // to about (-7.07, 7.07), and (0, -2) below to (0, -10). The arc keeps its centre and radius
    // this way.
    moveSegmentEnd(a, {-3, 3});
    expectNear(a.end, {-10 * std::sqrt(0.5), 10 * std::sqrt(0.5)}, 1e-12);
    moveSegmentStart(a, {0, -2});
    expectNear(a.start, {0, -10}, 1e-12);
}

TEST(TypedSegment, IntersectSegmentEnds)
{
    bool found = true;
    // Parallel lines have no meeting point, so the hint comes back and found turns false.
    const QPointF hint(7, 7);
    expectNear(intersectSegmentEnds(line({0, 0}, {10, 0}), line({0, 5}, {10, 5}), hint, &found), hint, 0);
    EXPECT_FALSE(found);

    // Segments are extended past their ends: the first stops at x = 10 and the second starts at y
    // = 2, yet they meet at (12, 0).
    expectNear(intersectSegmentEnds(line({0, 0}, {10, 0}), line({12, 2}, {12, 10}), hint, &found), {12, 0}, 1e-12);
    EXPECT_TRUE(found);

    // A line running into a circle of radius 10: the meeting point nearer the hint.
    expectNear(intersectSegmentEnds(line({-20, 0}, {-15, 0}), arc({10, 0}, {0, 10}, {0, 0}, false), {-9, 0}, &found),
               {-10, 0}, 1e-12);
    EXPECT_TRUE(found);
    intersectSegmentEnds(line({-20, 20}, {-15, 20}), arc({10, 0}, {0, 10}, {0, 0}, false), hint, &found);
    EXPECT_FALSE(found);

    // Two circles of radius 5 with centres 6 apart meet at (3, +-4).
    expectNear(intersectSegmentEnds(arc({0, 5}, {5, 0}, {0, 0}, true), arc({1, 0}, {6, 5}, {6, 0}, true), {3, -5},
                                    &found),
               {3, -4}, 1e-12);
    EXPECT_TRUE(found);
}

TEST(TypedSegment, OffsetCubic)
{
    const QPointF straight[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    QList<QPointF> out;
    // A positive distance shifts to the left of travel, and a straight cubic needs just one piece
    // of four points.
    offsetCubicBezier(straight, out, 0, 2);
    ASSERT_EQ(out.size(), 4);
    expectNear(out[0], {0, 2}, 1e-12);
    expectNear(out[3], {30, 2}, 1e-12);

    const QPointF arch[4] = {{0, 0}, {0, 13.3}, {20, 13.3}, {20, 0}};
    QList<QPointF> pieces;
    offsetCubicBezier(arch, pieces, 0, -1);
    // The arch turns by about pi: it splits into several pieces, each shifted by 1 to the
    // right of travel, joined end to start.
    ASSERT_GT(pieces.size(), 16);
    ASSERT_EQ(pieces.size() % 4, 0);
    // The arch sets off upward, where right of travel is +x, and ends downward, where it is -x:
    // hence (1, 0) and (19, 0).
    expectNear(pieces.first(), {1, 0}, 1e-12);
    expectNear(pieces.last(), {19, 0}, 1e-12);
    for (qsizetype i = 4; i < pieces.size(); i += 4)
        expectNear(pieces[i], pieces[i - 1], 1e-9);
}

TEST(TypedSegment, MergeOffsetCubics)
{
    const QList<QPointF> two = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    // Two pieces are left as they are, even with a tolerance of 10.
    EXPECT_EQ(mergeOffsetCubics(two, 10), two);

    // Eight pieces cut from one smooth curve merge pairwise, pass after pass, until two remain.
    const QPointF curve[4] = {{0, 0}, {30, 40}, {70, 40}, {100, 0}};
    QList<QPointF> pieces;
    for (int i = 0; i < 8; ++i) {
        QPointF part[4];
        cubicSubsegment(curve, part, i / 8.0, (i + 1) / 8.0);
        pieces << part[0] << part[1] << part[2] << part[3];
    }
    EXPECT_EQ(mergeOffsetCubics(pieces, 0), pieces);
    // The eight pieces become four, then two, so 32 points shrink to 8. As they all come from one
    // cubic, merging restores the cubic of each half.
    const QList<QPointF> merged = mergeOffsetCubics(pieces, 0.01);
    ASSERT_EQ(merged.size(), 8);
    QPointF half[4];
    cubicSubsegment(curve, half, 0, 0.5);
    for (int i = 0; i < 4; ++i)
        expectNear(merged[i], half[i], 1e-9);
    EXPECT_EQ(merged[7], curve[3]);
}

TEST(TypedSegment, RejectMergedCubic)
{
    struct Case {
        QPointF p[4];
        bool refused;
        const char* label;
    };
    // The chord runs from x = 0 to 10, so the handles' x shows the cause: a length of 15 exceeds
    // the chord, -2 lies behind the start, 12 beyond the end, and 8 followed by 2 is the wrong
    // order. Without a chord there is nothing to measure against and the cubic passes.
    const Case cases[] = {
        {{{0, 0}, {3, 1}, {7, 1}, {10, 0}}, false, "plain"},
        {{{0, 0}, {15, 0}, {7, 1}, {10, 0}}, true, "first handle too long"},
        {{{0, 0}, {-2, 3}, {7, 1}, {10, 0}}, true, "behind the start"},
        {{{0, 0}, {3, 1}, {12, 1}, {10, 0}}, true, "beyond the end"},
        {{{0, 0}, {8, 1}, {2, 1}, {10, 0}}, true, "crossing handles"},
        {{{0, 0}, {50, 50}, {-50, 50}, {0, 0}}, false, "no chord"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rejectMergedCubic(c.p), c.refused) << c.label;
}

TEST(TypedSegment, ArcToCubicsTakesTheShortWay)
{
    const double k = 4.0 / 3.0 * std::tan(M_PI / 8);
    // No direction is passed: the shorter way from (1, 0) to (0, -1) is clockwise, 90 degrees, and
    // fits one cubic with handles of length k.
    const QList<QPointF> pieces = arcToCubics({1, 0}, {0, -1}, {0, 0});
    ASSERT_EQ(pieces.size(), 4);
    expectNear(pieces[0], {1, 0}, 1e-12);
    expectNear(pieces[1], {1, -k}, 1e-12);
    expectNear(pieces[2], {k, -1}, 1e-12);
    expectNear(pieces[3], {0, -1}, 1e-12);
    EXPECT_NEAR(k, 0.5523, 1e-4);
    // Just under 180 degrees takes two cubics.
    EXPECT_EQ(arcToCubics({1, 0}, {-1, 0.001}, {0, 0}).size(), 8);
}

TEST(TypedSegment, CubicSubsegment)
{
    const QPointF p[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    QPointF out[4];
    cubicSubsegment(p, out, 0, 1);
    for (int i = 0; i < 4; ++i)
        expectNear(out[i], p[i], 0);
    cubicSubsegment(p, out, 0.25, 0.75);
    expectNear(out[0], cubicPointAt(p, 0.25), 1e-12);
    expectNear(out[3], cubicPointAt(p, 0.75), 1e-12);
    // Matching ends would not reveal wrong handles. The middle of the piece from 0.25 to 0.75 is
    // the whole curve's t = 0.5.
    expectNear(cubicPointAt(out, 0.5), cubicPointAt(p, 0.5), 1e-12);
}

} // namespace typedsegmenttest
