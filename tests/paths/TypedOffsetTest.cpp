// The exact typed offset: mitred squares either way round, refused shrinking circles, corner
// styles, near-straight joints, notches trimmed to the clearance, open lines, self-crossing
// polylines and the side of two-vertex outlines.
#include "OutlineFixture.h"

#include "geometry/Path.h"
#include "paths/TypedOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Signed area by the shoelace sum, positive for a counter-clockwise ring with y up. The index
// wraps, so a ring that repeats its first point at the end gains nothing from it. Callers take the
// absolute value, since an offset may run either way round.
double area(const QList<QPointF>& p)
{
    double a = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF& u = p[i];
        const QPointF& v = p[(i + 1) % p.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return a / 2;
}

QList<QPointF> flattened(const QList<TypedSegment>& segs)
{
    QList<QPointF> points;
    flattenTypedSegments(segs, points);
    return points;
}

// Takes the outline as closed and returns the distance to its nearest edge. Neighbouring points
// must differ, since the projection divides by the squared edge length.
double distanceToOutline(const QPointF& q, const std::vector<QPointF>& outline)
{
    double best = INFINITY;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        const QPointF ab = b - a;
        double t = ((q - a).x() * ab.x() + (q - a).y() * ab.y()) / (ab.x() * ab.x() + ab.y() * ab.y());
        // Keeps the foot point on the edge. For the edge (0, 0) to (10, 0) and the point (-3, 4),
        // t is -0.3 and becomes 0, so the distance is 5 to the corner, not 4 to the extended line.
        t = std::clamp(t, 0.0, 1.0);
        const QPointF f = a + ab * t;
        best = std::min(best, std::hypot(q.x() - f.x(), q.y() - f.y()));
    }
    return best;
}

} // namespace

TEST(TypedOffset, SquareInwardIsMitredWhicheverWayItRuns)
{
    const std::vector<QPointF> ccw = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<QPointF> cw(ccw.rbegin(), ccw.rend());
    for (const auto& outline : {ccw, cw}) {
        OutlineFigure f;
        f.polygon(outline, true);
        QList<TypedSegment> segs;
        // Starts as the opposite of the expected value, so the check below proves that the call
        // wrote it.
        bool open = true;
        ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, 10));
        EXPECT_FALSE(open);
        ASSERT_EQ(segs.size(), 4);
        for (const TypedSegment& s : segs) {
            EXPECT_EQ(s.kind, TypedSegment::Line);
            for (const QPointF& p : {s.start, s.end}) {
                EXPECT_TRUE(std::fabs(p.x() - 10) < 1e-9 || std::fabs(p.x() - 90) < 1e-9) << p.x();
                EXPECT_TRUE(std::fabs(p.y() - 10) < 1e-9 || std::fabs(p.y() - 90) < 1e-9) << p.y();
            }
        }
        // A positive distance goes inward for either direction and takes 10 off both ends of a
        // side. The area rules out segments that merely touch the right coordinates.
        EXPECT_NEAR(std::fabs(area(flattened(segs))), 80 * 80, 1e-6);
    }
}

TEST(TypedOffset, CircleOffsetInwardBeyondItsRadiusIsRefused)
{
    OutlineFigure f;
    f.circle(50, 50, 10, 4);
    QList<TypedSegment> segs;
    bool open = false;
    // A radius of 10 less 20 would be negative. Both functions refuse, and the path handed in
    // stays empty.
    EXPECT_FALSE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, 20));
    Path path(1);
    EXPECT_FALSE(analyticOffsetToPath(f.carving, 20, &path));
    EXPECT_TRUE(path.isEmpty());
}

TEST(TypedOffset, OutwardCornerStyles)
{
    struct Case {
        int style;
        double area;
        double tolerance;
        const char* label;
    };
    // A distance of -10 makes the side 120. The bevel cuts a triangle of 10 * 10 / 2 = 50 off each
    // corner. The round style replaces each 10 by 10 corner square with a quarter disc of 25 pi,
    // about 78.5, and so loses 21.5 a corner; its tolerance is wider because arcs are flattened to
    // chords.
    const Case cases[] = {
        {CornerMitre, 120 * 120, 1e-6, "mitre"},
        {CornerBevel, 120 * 120 - 4 * 50, 1e-6, "bevel"},
        {CornerRound, 120 * 120 - 4 * (100 - 25 * M_PI), 2, "round"},
    };
    for (const Case& c : cases) {
        OutlineFigure f;
        f.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
        QList<TypedSegment> segs;
        bool open = true;
        ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, c.style, false, -10)) << c.label;
        const QList<QPointF> points = flattened(segs);
        EXPECT_NEAR(std::fabs(area(points)), c.area, c.tolerance) << c.label;
        EXPECT_FALSE(polylineSelfIntersects(points, true)) << c.label;
        // This holds for the round style alone: a mitred corner lies about 14.1 from the outline.
        if (c.style == CornerRound) {
            // The joint arcs run about the source corners.
            for (const QPointF& p : points)
                EXPECT_NEAR(distanceToOutline(p, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}), 10, 0.05) << c.label;
        }
    }
}

TEST(TypedOffset, NearlyStraightJointsMeetAtTheirMidpoint)
{
    OutlineFigure f;
    f.polygon({{0, 0}, {100, 0}, {200, 3}}, false);
    QList<TypedSegment> segs;
    bool open = false;
    // To the right of travel, away from the closing edge of the outline's reference polygon.
    ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, -2));
    EXPECT_TRUE(open);
    ASSERT_EQ(segs.size(), 2);
    const double len = std::hypot(100, 3);
    // The first line's offset ends at (100, -2), the second's starts near (100.06, -1.9991). The
    // joint is their midpoint, near (100.03, -1.9996), not the crossing of the two lines.
    const QPointF bStart = QPointF(100, 0) - QPointF(-3 / len, 100 / len) * 2;
    const QPointF mid = (QPointF(100, -2) + bStart) / 2;
    EXPECT_NEAR(segs[0].end.x(), mid.x(), 1e-12);
    EXPECT_NEAR(segs[0].end.y(), mid.y(), 1e-12);
    EXPECT_EQ(segs[1].start, segs[0].end);
}

TEST(TypedOffset, NarrowTongueIsTrimmedAndBridged)
{
    // A tongue 6 wide offset inward by 5: its walls' offsets cross inside it and come within
    // the clearance 4 of the other wall.
    const std::vector<QPointF> outline = {{0, 0}, {100, 0}, {100, 100}, {53, 100}, {53, 140},
                                          {47, 140}, {47, 100}, {0, 100}};
    OutlineFigure f;
    f.polygon(outline, true);
    QList<TypedSegment> segs;
    bool open = true;
    ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, 5));
    // The trim demands one unit less than the distance. The wall at x = 53 is offset to x = 48,
    // just 1 from the wall at x = 47, so the whole tongue above y = 100 has to go.
    const double clearance = 5 - 1;
    for (const TypedSegment& s : segs) {
        EXPECT_GE(distanceToOutline(s.start, outline), clearance - 1e-3);
        EXPECT_GE(distanceToOutline(s.end, outline), clearance - 1e-3);
        EXPECT_LT(s.start.y(), 100);
        EXPECT_LT(s.end.y(), 100);
    }
    // The gap left by the cut must be bridged: each end meets the next start, and the last end the
    // first start.
    for (qsizetype i = 0; i < segs.size(); ++i)
        EXPECT_LT(std::hypot(segs[i].end.x() - segs[(i + 1) % segs.size()].start.x(),
                             segs[i].end.y() - segs[(i + 1) % segs.size()].start.y()),
                  1e-6);
}

TEST(TypedOffset, OffsetOfOneUnitOrLessIsNotTrimmed)
{
    // A tongue one unit wide: the offsets of its walls run on the opposite walls.
    const std::vector<QPointF> outline = {{0, 0}, {100, 0}, {100, 100}, {50.5, 100}, {50.5, 140},
                                          {49.5, 140}, {49.5, 100}, {0, 100}};
    struct Case {
        double distance;
        bool trimmed;
    };
    // The clearance is the distance less 1. At 1.0 that leaves 0, so the wall offsets stay
    // although they lie on the opposite walls. At 1.5 it is 0.5 and they are cut.
    for (const Case& c : {Case{1.0, false}, Case{1.5, true}}) {
        OutlineFigure f;
        f.polygon(outline, true);
        QList<TypedSegment> segs;
        bool open = true;
        ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, c.distance)) << c.distance;
        double nearest = INFINITY;
        for (const TypedSegment& s : segs)
            nearest = std::min({nearest, distanceToOutline(s.start, outline), distanceToOutline(s.end, outline)});
        if (c.trimmed)
            EXPECT_GE(nearest, 0.5 - 1e-3);
        else
            EXPECT_LT(nearest, 0.5);
    }
}

TEST(TypedOffset, OpenLineMovesAlongItsLeftNormal)
{
    // An open line has no inside, so the sign picks the side: travelling along +x, 2 moves it to y
    // = 2 and -2 to y = -2.
    for (double d : {2.0, -2.0}) {
        OutlineFigure f;
        f.polygon({{0, 0}, {10, 0}}, false);
        QList<TypedSegment> segs;
        bool open = false;
        ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, d));
        EXPECT_TRUE(open);
        ASSERT_EQ(segs.size(), 1);
        EXPECT_EQ(segs[0].start, QPointF(0, d));
        EXPECT_EQ(segs[0].end, QPointF(10, d));
    }
}

TEST(TypedOffset, PolylineSelfIntersects)
{
    // The diagonals of this bow tie cross at (5, 5). The list repeats its first point although
    // closed is true, so the closing edge has no length; in the square below such an edge must not
    // count as a crossing.
    EXPECT_TRUE(polylineSelfIntersects({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true));
    EXPECT_FALSE(polylineSelfIntersects({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true));
    EXPECT_FALSE(polylineSelfIntersects({{0, 0}, {10, 0}, {10, 10}}, false));
    // Touching is no crossing.
    EXPECT_FALSE(polylineSelfIntersects({{0, 0}, {10, 0}, {10, 10}, {5, 0}}, false));
}

TEST(TypedOffset, CircleOfTwoArcsShrinksInward)
{
    for (bool clockwise : {false, true}) {
        OutlineFigure f;
        f.circle(50, 50, 40, 2, clockwise);
        QList<TypedSegment> segs;
        bool open = true;
        ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, 5)) << clockwise;
        ASSERT_EQ(segs.size(), 2);
        // The flattened points lie on the arc itself, hence the tight tolerance around 40 - 5 =
        // 35.
        for (const QPointF& p : flattened(segs))
            EXPECT_NEAR(std::hypot(p.x() - 50, p.y() - 50), 35, 1e-6) << clockwise;
        Path path(1);
        ASSERT_TRUE(analyticOffsetToPath(f.carving, -5, &path)) << clockwise;
        // A negative distance goes outward here too: 50 + 40 + 5 = 95.
        EXPECT_NEAR(path.maxX(), 95, 0.01);
        EXPECT_TRUE(path.isClosed());
    }
}

TEST(TypedOffset, OffsetCrossesOutline)
{
    OutlineFigure f;
    f.polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    QList<QPointF> inside, across;
    // The first list runs from x = 10 to 49, within the square. The second runs from -20 to 136
    // and has points exactly on the edges, at i = 5 (x = 0) and i = 30 (x = 100); the crossing
    // must still be found.
    for (int i = 0; i < 40; ++i) {
        inside.append({10.0 + i, 50});
        across.append({-20.0 + 4 * i, 50});
    }
    EXPECT_FALSE(offsetCrossesOutline(f.carving, inside));
    EXPECT_TRUE(offsetCrossesOutline(f.carving, across));
    EXPECT_FALSE(offsetCrossesOutline(f.carving, {{1, 1}, {2, 2}}));
}

// The clearance trim of an outline of thousands of edges, as a traced picture's, measures each
// offset point against the few edges near it, not against every edge of the outline: the cost
// of a cut path must grow with the outline's length, not with its square.
TEST(TypedOffset, ClearanceTrimMeasuresOnlyTheEdgesNearEachPoint)
{
    constexpr int edges = 1500;
    std::vector<QPointF> outline;
    for (int i = 0; i < edges; ++i) {
        // A wavy ring, so that the joints are not merged away as nearly straight.
        const double a = 2 * M_PI * i / edges, r = 3000 + 15 * std::sin(100 * a);
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    OutlineFigure f;
    f.polygon(outline, true);
    QList<TypedSegment> segs;
    bool open = true;
    // The counters keep running from call to call, so the work of this one is the difference of
    // two readings.
    const ClearanceWork before = clearanceWork();
    ASSERT_TRUE(computeTypedOffset(f.carving, segs, &open, CornerMitre, false, 10));
    const ClearanceWork after = clearanceWork();
    const std::uint64_t points = after.points - before.points, measured = after.edges - before.edges;
    ASSERT_GT(points, std::uint64_t(edges));
    // Every edge for every point would be 1,500 a point.
    EXPECT_LT(measured, 40 * points) << measured << " edge measures for " << points << " points";
    // The same answer as measuring against every edge: what is left keeps the clearance.
    ASSERT_FALSE(segs.isEmpty());
    // distanceToOutline goes over all 1,500 edges for each call, so the check takes every seventh
    // start.
    for (qsizetype i = 0; i < segs.size(); i += 7)
        EXPECT_GE(distanceToOutline(segs[i].start, outline), 10 - 1 - 1e-3);
}
