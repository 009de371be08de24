// Booleans of drawn outlines and the outlines rebuilt from polygons: areas of the results, the
// cut each result copies, and the lines, arcs and Beziers the rebuilt outlines keep.
#include "carving/TestBoard.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "paths/ops/Boolean.h"
#include "paths/ops/Reconstruct.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Fixture that draws source outlines on a board and owns both them and the results handed to keep.
// Tests can then pass raw pointers around and return early from a failed assertion without
// leaking.
class CarvingBoolean : public ::testing::Test {
protected:
    // Builds a closed outline from its corner points. The carving is owned before any vertex is
    // added, each vertex is put in the list and flagged by hand, and updateVertices runs only once
    // the list is complete and autoClose is set.
    Carving* outline(const std::vector<QPointF>& points)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->autoClose = true;
        c->updateVertices(false);
        return c;
    }
    // Runs (x, y), (x + side, y) and on round, counter-clockwise with y upwards. Reversing the
    // list changes the direction and also the starting corner, which becomes (x, y + side).
    Carving* square(double x, double y, double side, bool clockwise = false)
    {
        std::vector<QPointF> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        return outline(pts);
    }
    // A circle of four arc vertices.
    Carving* arcCircle(double cx, double cy, double r)
    {
        Carving* c = outline({{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}});
        for (Vertex* v : c->vertices()) {
            v->form = Vertex::ArcForm;
            // All four vertices share one centre, so each arc covers a quarter of the same circle.
            v->setCenter(cx, cy, false, nullptr, true);
        }
        return c;
    }
    // A circle of four Bezier vertices with quarter-circle handles.
    Carving* bezierCircle(double cx, double cy, double r)
    {
        Carving* c = outline({{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}});
        const double k = Vertex::Kappa * r;
        // Unit tangents at the four vertices in counter-clockwise order: the rightmost point heads
        // along +y, the top one along -x. Scaled by k they give the outgoing handle, and negated
        // the incoming one, both relative to the vertex.
        const QPointF tangents[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            Vertex* v = c->vertices()[i];
            v->form = Vertex::BezierForm;
            v->autoHandles = false;
            v->nextHandle->x = tangents[i].x() * k;
            v->nextHandle->y = tangents[i].y() * k;
            v->prevHandle->x = -tangents[i].x() * k;
            v->prevHandle->y = -tangents[i].y() * k;
        }
        return c;
    }
    // Takes ownership of every result and returns the list, so it can wrap the call under test.
    QList<Carving*> keep(const QList<Carving*>& list)
    {
        for (Carving* c : list)
            owned.emplace_back(c);
        return list;
    }
    // Null passes straight through, so a test can still assert that nothing was made.
    Carving* keep(Carving* c)
    {
        if (c)
            owned.emplace_back(c);
        return c;
    }
    // Keeps the outline points only, so counts made from it ignore vertices of other types.
    static QList<Vertex*> outlineOf(Carving* c)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                out.append(v);
        return out;
    }
    // Flattens the carving to a polygon and measures that, so curved outlines come out slightly
    // off their exact area. The three containers are scratch output, and the absolute value drops
    // the direction of the outline.
    static double areaOf(Carving* c)
    {
        PointKeySet arcs;
        QList<CarvingBezier> beziers;
        BezierPointMap samples;
        return std::fabs(Polygon::area(carvingToPolygon(c, arcs, beziers, samples)));
    }
    // Adds magnitudes, so an outline nested in another would add to the total rather than be taken
    // from it.
    static double totalArea(const QList<Carving*>& list)
    {
        double a = 0;
        for (Carving* c : list)
            a += areaOf(c);
        return a;
    }
    // Frees the carvings while the board they were built on still exists.
    void TearDown() override { owned.clear(); }

    TestBoard board;
    // Declared after the board so that, on destruction too, the carvings go first.
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

} // namespace

TEST_F(CarvingBoolean, TwoOverlappingSquares)
{
    struct Case {
        int op;
        int results;
        double area;
    };
    // The squares share 50 * 50 = 2500. Union is 20000 - 2500 = 17500 in one outline; each one-way
    // difference is 7500, so operation 1 gives two outlines and 15000. For two carvings, 3, 4 and
    // -1 give the same count and area as 1.
    const Case cases[] = {
        {0, 1, 17500}, {1, 2, 15000}, {2, 1, 2500}, {3, 2, 15000}, {4, 2, 15000}, {-1, 2, 15000},
    };
    for (const Case& c : cases) {
        Carving* a = square(0, 0, 100);
        Carving* b = square(50, 50, 100);
        const QList<Carving*> out = keep(boolCarvingOpMulti({a, b}, c.op));
        ASSERT_EQ(out.size(), c.results) << "op " << c.op;
        EXPECT_NEAR(totalArea(out), c.area, 1) << "op " << c.op;
        for (Carving* r : out) {
            EXPECT_EQ(r->carvingType(), Carving::VectorOutline);
            EXPECT_TRUE(r->autoClose);
            EXPECT_TRUE(r->selected);
            for (Vertex* v : outlineOf(r))
                EXPECT_EQ(v->form, Vertex::LineForm);
        }
        // The inputs stay as they were.
        EXPECT_EQ(outlineOf(a).size(), 4);
        EXPECT_EQ(outlineOf(b).size(), 4);
    }
}

TEST_F(CarvingBoolean, DifferenceOfTwoStylesEachPartLikeItsSource)
{
    Bit bitA, bitB;
    Carving* a = square(0, 0, 100);
    Carving* b = square(50, 50, 100);
    a->currentCut->bit = &bitA;
    a->currentCut->depth = 30;
    b->currentCut->bit = &bitB;
    b->currentCut->depth = 12;
    const QList<Carving*> out = keep(boolCarvingOpMulti({a, b}, CarvingDifference));
    ASSERT_EQ(out.size(), 2);
    // A minus B first, then B minus A.
    EXPECT_EQ(out[0]->currentCut->bit, &bitA);
    EXPECT_DOUBLE_EQ(out[0]->currentCut->depth, 30);
    EXPECT_EQ(out[1]->currentCut->bit, &bitB);
    EXPECT_DOUBLE_EQ(out[1]->currentCut->depth, 12);
    // The left edge shows which part came first: A minus B reaches x = 0, while B minus A would
    // start no further left than 50.
    double minX = 1e9;
    for (Vertex* v : outlineOf(out[0]))
        minX = std::min(minX, v->ConsPoint::x);
    EXPECT_DOUBLE_EQ(minX, 0);
}

TEST_F(CarvingBoolean, ThreeSquares)
{
    struct Case {
        int op;
        double cx;
        int results;
        double area;
    };
    // In the first row B and the third square together cover the right half of A, leaving 50 * 100
    // = 5000. In the second the third square starts at (75, 75), so the common part is 25 * 25 =
    // 625.
    const Case cases[] = {
        // A minus (B and C) only: no second pass with three carvings.
        {1, 0, 1, 5000},
        // The common part of all three.
        {2, 25, 1, 625},
        // A third that misses the other two's common part leaves nothing.
        {2, 500, 0, 0},
    };
    for (const Case& c : cases) {
        Carving* a = square(0, 0, 100);
        Carving* b = square(50, 50, 100);
        // The value cx matters only for the intersections, where it shifts the third square
        // diagonally from B's corner at (50, 50). The difference uses a fixed square below B
        // instead.
        Carving* third = c.op == 1 ? square(50, -50, 100) : square(c.cx + 50, c.cx + 50, 100);
        const QList<Carving*> out = keep(boolCarvingOpMulti({a, b, third}, c.op));
        EXPECT_EQ(out.size(), c.results) << "op " << c.op << " at " << c.cx;
        EXPECT_NEAR(totalArea(out), c.area, 1) << "op " << c.op << " at " << c.cx;
    }
}

TEST_F(CarvingBoolean, DirectionAndDisjointInputs)
{
    struct Case {
        const char* name;
        double bx;
        bool bClockwise;
        int op;
        int results;
        double area;
    };
    // The second row guards the fill rule: if raw windings were summed, the overlap of two
    // opposite outlines would be 1 - 1 = 0 and drop out of the union.
    const Case cases[] = {
        {"union, same direction", 50, false, 0, 1, 17500},
        {"union, opposite directions", 50, true, 0, 1, 17500},
        {"disjoint union", 300, false, 0, 2, 20000},
        {"disjoint intersection", 300, false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Carving* a = square(0, 0, 100);
        // An offset of 50 is applied to y as well, giving the 2500 overlap; at 300 the squares sit
        // side by side with a gap of 200.
        Carving* b = square(c.bx, c.bx == 50 ? 50 : 0, 100, c.bClockwise);
        const QList<Carving*> out = keep(boolCarvingOpMulti({a, b}, c.op));
        EXPECT_EQ(out.size(), c.results) << c.name;
        EXPECT_NEAR(totalArea(out), c.area, 1) << c.name;
    }
}

// A single carving yields an empty list, not a copy of itself.
TEST_F(CarvingBoolean, FewerThanTwoGiveNothing)
{
    Carving* a = square(0, 0, 100);
    EXPECT_TRUE(boolCarvingOpMulti({}, 0).isEmpty());
    EXPECT_TRUE(boolCarvingOpMulti({a}, 0).isEmpty());
}

// The centres are 200 apart and the radii 40, so the union changes neither circle. This isolates
// the round trip: each is flattened to a polygon and must come back as its original four quarters,
// not as many short pieces.
TEST_F(CarvingBoolean, BezierCirclesComeBackAsFourBeziers)
{
    Carving* a = bezierCircle(100, 100, 40);
    Carving* b = bezierCircle(300, 100, 40);
    const QList<Carving*> out = keep(boolCarvingOpMulti({a, b}, CarvingUnion));
    ASSERT_EQ(out.size(), 2);
    for (Carving* r : out) {
        const QList<Vertex*> vs = outlineOf(r);
        EXPECT_EQ(vs.size(), 4);
        for (Vertex* v : vs) {
            EXPECT_EQ(v->form, Vertex::BezierForm);
            // Quarter-circle handles survive.
            EXPECT_NEAR(std::hypot(v->nextHandle->x, v->nextHandle->y), Vertex::Kappa * 40, 1.0);
        }
        // About 5027, with room for the loss from measuring a flattened curve.
        EXPECT_NEAR(areaOf(r), M_PI * 40 * 40, 60);
    }
}

TEST_F(CarvingBoolean, OverlappingArcCirclesUniteIntoArcs)
{
    Carving* a = arcCircle(100, 100, 50);
    Carving* b = arcCircle(160, 100, 50);
    const QList<Carving*> out = keep(boolCarvingOpMulti({a, b}, CarvingUnion));
    ASSERT_EQ(out.size(), 1);
    const QList<Vertex*> vs = outlineOf(out[0]);
    // The surviving quarter arcs and partial quarters of both circles.
    EXPECT_EQ(vs.size(), 8);
    for (Vertex* v : vs) {
        EXPECT_EQ(v->form, Vertex::ArcForm);
        // The coordinates are read only after zero is seen to be true, hence the fatal assertion.
        const D<double> c = v->center();
        ASSERT_TRUE(c.zero);
        // About the source centres (the solver may settle a centre within a unit of it, as the
        // rebuilt ends lie on whole units).
        const double toA = std::hypot(c.dx - 100, c.dy - 100), toB = std::hypot(c.dx - 160, c.dy - 100);
        // Either source circle may own the arc, so the nearer centre is the one that counts.
        EXPECT_LT(std::min(toA, toB), 1.0) << c.dx << ", " << c.dy;
        EXPECT_NEAR(std::hypot(v->ConsPoint::x - c.dx, v->ConsPoint::y - c.dy), 50, 1.5);
    }
    // Counter-clockwise sources, counter-clockwise result: no arc is reversed.
    for (Vertex* v : vs)
        EXPECT_FALSE(v->isArcReversed());
}

// The strip spans y = 90 to 110 and sticks out on both sides of the circle, so it splits the
// circle into a top and a bottom part. Each part keeps two shortened quarters, closed by a
// straight cut.
TEST_F(CarvingBoolean, BezierCutInTwoKeepsTwoStretches)
{
    Carving* circle = bezierCircle(100, 100, 40);
    Carving* strip = outline({{40, 90}, {160, 90}, {160, 110}, {40, 110}});
    const QList<Carving*> out = keep(boolCarvingOpMulti({circle, strip}, CarvingDifference));
    // Two halves of the circle, then the strip's parts outside it.
    ASSERT_GE(out.size(), 2);
    for (int i = 0; i < 2; ++i) {
        int beziers = 0;
        // The comparison adds 1 for each Bezier vertex and 0 for the straight cut.
        for (Vertex* v : outlineOf(out[i]))
            beziers += v->form == Vertex::BezierForm;
        EXPECT_EQ(beziers, 2) << "half " << i;
    }
}

TEST(BezierPiece, SubdivisionTable)
{
    // Control points (0, 0), (0, 30), (90, 30) and (90, 0): an arch whose height and direction
    // change along t, so a wrong parameter shows up.
    const CarvingBezier b{0, 0, 0, 30, 90, 30, 90, 0};
    struct Case {
        double t0, t1;
    };
    // Covers the whole curve, a head, a tail, an inner stretch and a sliver at the very end. The
    // sliver leaves 1 - t0 at a millionth, where rescaling by that remainder is at its most
    // delicate.
    const Case cases[] = {{0, 1}, {0, 0.5}, {0.25, 1}, {0.2, 0.7}, {0.999999, 1}};
    for (const Case& c : cases) {
        const CarvingBezier p = bezierPiece(b, c.t0, c.t1);
        double sx, sy, ex, ey, px, py, qx, qy;
        bezierPoint(b, c.t0, &sx, &sy);
        bezierPoint(b, c.t1, &ex, &ey);
        EXPECT_NEAR(p.x0, sx, 1e-6);
        EXPECT_NEAR(p.y0, sy, 1e-6);
        EXPECT_NEAR(p.x3, ex, 1e-6);
        EXPECT_NEAR(p.y3, ey, 1e-6);
        // The middle of the piece lies on the source curve at the middle parameter.
        bezierPoint(p, 0.5, &px, &py);
        // A piece runs evenly over its range, so its 0.5 is the mean of the two ends: for 0.2 to
        // 0.7 that is 0.45 on the source.
        bezierPoint(b, (c.t0 + c.t1) / 2, &qx, &qy);
        EXPECT_NEAR(px, qx, 1e-6) << c.t0 << ".." << c.t1;
        EXPECT_NEAR(py, qy, 1e-6) << c.t0 << ".." << c.t1;
    }
}

// Adds the lookup tables that rebuilding needs. They start empty for each test, so a bare ring can
// only yield lines; a test that wants curves fills them through carvingToPolygon before calling
// rebuild.
class Reconstruct : public CarvingBoolean {
protected:
    Carving* rebuild(const Polygon::Ring& ring)
    {
        return keep(reconstructCarving(&board, 0, ring, arcs, arcPoints, beziers, samples, nullptr));
    }
    QList<CarvingArc> arcs;
    PointKeySet arcPoints;
    QList<CarvingBezier> beziers;
    BezierPointMap samples;
};

TEST_F(Reconstruct, PlainPolygons)
{
    struct Case {
        const char* name;
        Polygon::Ring ring;
        int vertices; // 0: no carving
    };
    // Pairs of rows sit either side of a limit: area 3.9 is refused and 4 accepted, and a turn
    // with sine 0.0201 keeps its vertex while 0.0199 is smoothed away. The ring's first point
    // stays even when it lies on a straight side, which makes five vertices; a closing point about
    // 0.0007 from the first is dropped.
    const Case cases[] = {
        {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 4},
        {"collinear points absorbed", {{0, 0}, {50, 0}, {100, 0}, {100, 30}, {100, 100}, {0, 100}}, 4},
        {"start inside a side", {{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 5},
        {"repeat within 0.001", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0.0005, 0.0005}}, 4},
        {"two points", {{0, 0}, {100, 0}}, 0},
        {"triangle of area 3.9", {{0, 0}, {3.9, 0}, {0, 2}}, 0},
        {"triangle of area 4", {{0, 0}, {4, 0}, {0, 2}}, 3},
        {"turn of sin 0.0201 ends a line", {{0, 0}, {100, 0}, {200, 2.0104}, {200, 100}, {0, 100}}, 5},
        {"turn of sin 0.0199 merges", {{0, 0}, {100, 0}, {200, 1.9904}, {200, 100}, {0, 100}}, 4},
        {"not finite", {{0, 0}, {100, 0}, {NAN, 100}}, 0},
    };
    for (const Case& c : cases) {
        Carving* r = rebuild(c.ring);
        if (c.vertices == 0) {
            EXPECT_EQ(r, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(outlineOf(r).size(), c.vertices) << c.name;
        EXPECT_TRUE(r->autoClose) << c.name;
    }
    // The ring is a sound triangle of area 5000, so the null result comes from the missing board
    // alone.
    EXPECT_EQ(reconstructCarving(nullptr, 0, {{0, 0}, {100, 0}, {0, 100}}, arcs, arcPoints, beziers, samples, nullptr),
              nullptr);
}

// Reversing the ring leaves the sample points themselves unchanged, so they still match the
// recorded Beziers but are met in the opposite order. Each rebuilt quarter must then run from its
// source's end to its start, with the handles exchanged.
TEST_F(Reconstruct, BackwardWalkGetsTheReversedPiece)
{
    Carving* circle = bezierCircle(100, 100, 40);
    Polygon::Ring ring = carvingToPolygon(circle, arcPoints, beziers, samples);
    std::reverse(ring.begin(), ring.end());
    Carving* r = rebuild(ring);
    ASSERT_NE(r, nullptr);
    const QList<Vertex*> vs = outlineOf(r);
    ASSERT_EQ(vs.size(), 4);
    for (Vertex* v : vs) {
        EXPECT_EQ(v->form, Vertex::BezierForm);
        // The handles of a circle walked clockwise: along the negative tangent.
        const double rx = v->ConsPoint::x - 100, ry = v->ConsPoint::y - 100;
        EXPECT_NEAR(std::hypot(rx, ry), 40, 1e-6);
        // The sign gives the direction of travel. At radius vector (40, 0) a clockwise handle is
        // (0, -k), giving -40k; a handle left in the source direction would give +40k.
        const double cross = rx * v->nextHandle->y - ry * v->nextHandle->x;
        EXPECT_LT(cross, 0);
    }
}
