// Flattening drawn outlines for the booleans: point keys, arc and Bezier sample counts, the
// closing duplicate, and what the side tables keep.
#include "OutlineFixture.h"

#include "paths/CarvingPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Tables {
    PointKeySet arcs;
    QList<CarvingBezier> beziers;
    BezierPointMap samples;

    Polygon::Ring flatten(VertexCarving& c) { return carvingToPolygon(&c, arcs, beziers, samples); }
};

// An outline that starts with one arc about the centre, from s to e, and returns through the
// extra points as lines.
void arcThenLines(OutlineFigure& f, QPointF centre, QPointF s, QPointF e, std::vector<QPointF> rest,
                  bool clockwise = false)
{
    Vertex* a = f.add(s.x(), s.y(), Vertex::ArcForm);
    f.add(e.x(), e.y());
    for (QPointF p : rest)
        f.add(p.x(), p.y());
    f.setClosed(true);
    a->setCenter(centre.x(), centre.y(), false, nullptr, true);
    if (clockwise)
        a->flags |= Vertex::ArcReversed;
}

// An outline that starts with one Bezier from s to e (handles as offsets) and returns through
// the extra points as lines.
Vertex* bezierThenLines(OutlineFigure& f, QPointF s, QPointF out, QPointF in, QPointF e, std::vector<QPointF> rest)
{
    Vertex* a = f.add(s.x(), s.y(), Vertex::BezierForm);
    Vertex* b = f.add(e.x(), e.y());
    for (QPointF p : rest)
        f.add(p.x(), p.y());
    f.setClosed(true);
    a->nextHandle->x = out.x();
    a->nextHandle->y = out.y();
    b->prevHandle->x = in.x();
    b->prevHandle->y = in.y();
    return a;
}

} // namespace

TEST(CarvingPolygon, PointKeys)
{
    struct Case {
        double x, y;
        quint64 key;
    };
    const Case cases[] = {
        {3, -2, 0x00000003FFFFFFFEull},
        {-1.5, 2.5, 0xFFFFFFFE00000003ull},
        {0, 0, 0},
        {2.4999, -0.5, 0x00000002FFFFFFFFull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointKey(c.x, c.y), c.key) << c.x << ", " << c.y;
}

TEST(CarvingPolygon, ArcSampleCounts)
{
    struct Case {
        const char* name;
        QPointF centre, s, e;
        bool clockwise;
        int arcPoints;
    };
    const Case cases[] = {
        {"quarter of radius 10", {0, 0}, {10, 0}, {0, 10}, false, 16},
        {"quarter of radius 0.5", {0, 0}, {0.5, 0}, {0, 0.5}, false, 2},
        {"zero sweep", {0, 0}, {10, 0}, {20, 0}, false, 2},
        {"clockwise three quarters of radius 10", {0, 0}, {10, 0}, {0, 10}, true, 48},
    };
    for (const Case& c : cases) {
        OutlineFigure f;
        arcThenLines(f, c.centre, c.s, c.e, {{-30, -30}});
        if (c.clockwise)
            f.carving.vertices().first()->flags |= Vertex::ArcReversed;
        Tables t;
        const Polygon::Ring ring = t.flatten(f.carving);
        // The arc's points, then one point for each of the two lines.
        ASSERT_EQ(int(ring.size()), c.arcPoints + 2) << c.name;
        EXPECT_EQ(ring[0], (Polygon::Point{std::round(c.s.x()), std::round(c.s.y())})) << c.name;
        for (int i = 0; i < c.arcPoints; ++i) {
            EXPECT_TRUE(t.arcs.contains(pointKey(ring[size_t(i)].x, ring[size_t(i)].y))) << c.name;
            if (c.name == std::string("zero sweep")) {
                EXPECT_EQ(ring[size_t(i)], (Polygon::Point{10, 0}));
            }
        }
        EXPECT_FALSE(t.arcs.contains(pointKey(-30, -30))) << c.name;
    }
}

TEST(CarvingPolygon, ClockwiseArcRunsThroughNegativeAngles)
{
    OutlineFigure f;
    arcThenLines(f, {0, 0}, {10, 0}, {0, 10}, {{-30, -30}}, true);
    Tables t;
    const Polygon::Ring ring = t.flatten(f.carving);
    ASSERT_GT(ring.size(), 3u);
    // The first step goes down from (10, 0), toward -90 degrees.
    EXPECT_LT(ring[1].y, 0);
}

TEST(CarvingPolygon, BezierSampleCounts)
{
    struct Case {
        double length;
        int samples;
    };
    const Case cases[] = {{5, 8}, {8.5, 9}, {9, 9}, {20.2, 21}};
    for (const Case& c : cases) {
        OutlineFigure f;
        // Zero handles: the control polygon is the chord.
        bezierThenLines(f, {0, 0}, {0, 0}, {0, 0}, {c.length, 0}, {{c.length, 30}});
        Tables t;
        const Polygon::Ring ring = t.flatten(f.carving);
        EXPECT_EQ(int(ring.size()), c.samples + 2) << c.length;
        ASSERT_EQ(t.beziers.size(), 1) << c.length;
        for (int i = 0; i < c.samples; ++i) {
            const BezierSample s = t.samples.value(pointKey(ring[size_t(i)].x, ring[size_t(i)].y));
            EXPECT_EQ(s.bezier, 0) << c.length << " sample " << i;
        }
    }
}

TEST(CarvingPolygon, BezierEndIsASampleOfItsCurve)
{
    // Two Beziers in a row: the point where they meet reads as the end of the first and the
    // start of the second.
    OutlineFigure f;
    Vertex* a = f.add(0, 0, Vertex::BezierForm);
    Vertex* b = f.add(40, 0, Vertex::BezierForm);
    f.add(40, 40);
    f.setClosed(true);
    a->nextHandle->x = 10;
    b->prevHandle->x = -10;
    b->nextHandle->y = 10;
    Tables t;
    t.flatten(f.carving);
    ASSERT_EQ(t.beziers.size(), 2);
    const BezierSample joint = t.samples.value(pointKey(40, 0));
    EXPECT_EQ(joint.bezier, 0);
    EXPECT_DOUBLE_EQ(joint.t, 1.0);
    EXPECT_EQ(joint.altBezier, 1);
    EXPECT_DOUBLE_EQ(joint.altT, 0.0);
    // The control points are the vertices plus their handle offsets.
    EXPECT_DOUBLE_EQ(t.beziers[0].x1, 10);
    EXPECT_DOUBLE_EQ(t.beziers[0].x2, 30);
    EXPECT_DOUBLE_EQ(t.beziers[1].y1, 10);
}

TEST(CarvingPolygon, ClosingDuplicateCountsOnceAndLendsItsHandle)
{
    OutlineFigure f;
    f.add(0, 0);
    f.add(30, 0);
    Vertex* c = f.add(30, 30, Vertex::BezierForm);
    Vertex* repeat = f.add(0.5, 0.4);
    f.setClosed(false);
    c->nextHandle->x = -5;
    repeat->prevHandle->y = 7;
    f.carving.vertices().first()->prevHandle->y = 99;
    Tables t;
    const Polygon::Ring ring = t.flatten(f.carving);
    ASSERT_EQ(t.beziers.size(), 1);
    const CarvingBezier& b = t.beziers[0];
    // The closing curve ends at the first point and takes the repeat's incoming handle.
    EXPECT_DOUBLE_EQ(b.x3, 0);
    EXPECT_DOUBLE_EQ(b.y3, 0);
    EXPECT_DOUBLE_EQ(b.y2, 7);
    EXPECT_EQ(ring.front(), (Polygon::Point{0, 0}));
    // Two line points, then the closing curve's samples over its control polygon of
    // 5 + |(-25, -23)| + 7 units; the repeat adds none.
    EXPECT_EQ(int(ring.size()), 2 + int(std::ceil(5 + std::hypot(25.0, 23.0) + 7)));
}

TEST(CarvingPolygon, DegenerateOutlinesGiveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<QPointF> points;
    };
    const Case cases[] = {
        {"two points", {{0, 0}, {10, 0}}},
        {"two points and a repeat", {{0, 0}, {10, 0}, {0.2, 0.2}}},
        {"not a number", {{0, 0}, {nan, 0}, {10, 10}}},
        {"infinite", {{0, 0}, {10, 0}, {10, inf}}},
        {"too large to sample", {{0, 0}, {1e13, 0}, {0, 1e13}}},
    };
    for (const Case& c : cases) {
        OutlineFigure f;
        f.polygon(c.points, true);
        if (c.name == std::string("too large to sample")) {
            f.carving.vertices()[1]->form = Vertex::ArcForm;
            f.carving.vertices()[1]->setCenter(0, 0, false, nullptr);
        }
        Tables t;
        EXPECT_TRUE(t.flatten(f.carving).empty()) << c.name;
        EXPECT_TRUE(t.arcs.isEmpty() && t.beziers.isEmpty() && t.samples.isEmpty()) << c.name;
    }
    Tables t;
    EXPECT_TRUE(carvingToPolygon(nullptr, t.arcs, t.beziers, t.samples).empty());
    EXPECT_TRUE(collectCarvingArcs(nullptr).isEmpty());
}

TEST(CarvingPolygon, CollectsArcsWithCentres)
{
    OutlineFigure f;
    f.circle(50, 50, 20, 4, true);
    const QList<CarvingArc> arcs = collectCarvingArcs(&f.carving);
    ASSERT_EQ(arcs.size(), 4);
    for (const CarvingArc& a : arcs) {
        EXPECT_DOUBLE_EQ(a.cx, 50);
        EXPECT_DOUBLE_EQ(a.cy, 50);
        EXPECT_NEAR(a.radius, 20, 1e-9);
        EXPECT_TRUE(a.clockwise);
    }
    EXPECT_NEAR(arcs[0].startAngle, 0, 1e-9);
    EXPECT_NEAR(arcs[0].endAngle, -M_PI / 2, 1e-9);

    // An arc vertex without a centre point is a line here.
    OutlineFigure g;
    g.polygon({{0, 0}, {10, 0}, {10, 10}}, true);
    g.carving.vertices()[0]->form = Vertex::ArcForm;
    EXPECT_TRUE(collectCarvingArcs(&g.carving).isEmpty());
    Tables t;
    EXPECT_EQ(t.flatten(g.carving).size(), 3u);
}

TEST(CarvingPolygon, SharedKeysAreHeldOnceAndTheFirstSampleWins)
{
    Tables t;
    OutlineFigure a, b;
    a.circle(0, 0, 10, 4);
    b.circle(0, 0, 10, 4);
    const Polygon::Ring ra = t.flatten(a.carving);
    const qsizetype afterFirst = t.arcs.size();
    t.flatten(b.carving);
    EXPECT_EQ(t.arcs.size(), afterFirst);
    EXPECT_GT(afterFirst, 50);

    Tables u;
    OutlineFigure c, d;
    bezierThenLines(c, {0, 0}, {5, 10}, {-5, 10}, {30, 0}, {{30, -20}});
    bezierThenLines(d, {0, 0}, {5, 10}, {-5, 10}, {30, 0}, {{30, -20}});
    const Polygon::Ring rc = u.flatten(c.carving);
    u.flatten(d.carving);
    ASSERT_EQ(u.beziers.size(), 2);
    const BezierSample s = u.samples.value(pointKey(rc[3].x, rc[3].y));
    EXPECT_EQ(s.bezier, 0);
}
