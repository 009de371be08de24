// Building smooth paths: raster fits, outline vertices (circles, Beziers, arcs, lines next to
// path joins, flips, broken link cycles), pieces of an outline, spline data, copies and the
// retire protocol, also against a render reading the path on another thread.
#include "LogCapture.h"
#include "PathShapes.h"
#include "constraints/FakeCarving.h"

#include "curves/SmCurve.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VQuadraticSpline.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

struct Pt {
    double x, y;
};

Pt startOf(const SmCurve* c)
{
    Pt p{0, 0};
    c->startPt(p.x, p.y);
    return p;
}

Pt endOf(const SmCurve* c)
{
    Pt p{0, 0};
    c->endPt(p.x, p.y);
    return p;
}

// Control points of a Bezier curve, in order.
std::vector<Pt> controlsOf(const SmCurve* c)
{
    SmPointArray cps;
    c->getControlPoints(&cps);
    std::vector<Pt> out;
    for (long i = 0; i < cps.getNumberOfPoints(); ++i)
        out.push_back({cps.x(int(i)), cps.y(int(i))});
    return out;
}

// A drawn figure with the given outline points, closed.
struct Figure {
    Figure() : carving(&board) {}
    Vertex* add(double x, double y, Vertex::Form form = Vertex::LineForm)
    {
        return carving.add(x, y, Vertex::OutlinePoint, form);
    }
    // Called after the last point is added. The closed flag is set first so that it already holds
    // when updateVertices runs. Figures that skip this call stay open and have one link fewer than
    // they have vertices.
    void close()
    {
        carving.closed = true;
        carving.updateVertices(false);
    }
    // The constructor passes the board's address to the carving. Members are built in the order
    // declared here, so the board has to stand above the carving, and it also outlives the carving
    // on destruction.
    FakeBoard board;
    FakeCarving carving;
};

} // namespace

// ---- Raster fits ----

TEST(SmPathFit, CloseFitPoints)
{
    struct Case {
        std::vector<Pt> points;
        std::vector<Pt> expected;
        const char* label;
    };
    // In the first row the fifth point repeats the first, so the two after it go and 7 points
    // become 5. In the second the last point (1, 1) lies about 1.4 from the start and is replaced
    // by it, so the count stays. In the fourth the return is at index 2, ten points before the
    // last, so nothing is cut.
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 0}, {6, 0}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         "tail after an exact return is trimmed"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 1}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, "snapped at 1"},
        {{{0, 0}, {10, 0}, {10, 10}, {1, 50}}, {{0, 0}, {10, 0}, {10, 10}, {1, 50}}, "left open at 50"},
        {{{0, 0}, {10, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {20, 0}},
         {{0, 0}, {10, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {20, 0}},
         "a return more than nine points back stays"},
    };
    for (const Case& c : cases) {
        SmPointArray points;
        for (const Pt& p : c.points)
            points.appendPoint(p.x, p.y, 0);
        SmPath::closeFitPoints(points);
        ASSERT_EQ(points.getNumberOfPoints(), long(c.expected.size())) << c.label;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(points.x(int(i)), c.expected[i].x) << c.label << " " << i;
            EXPECT_EQ(points.y(int(i)), c.expected[i].y) << c.label << " " << i;
        }
    }
}

TEST(SmPathFit, ClosedRasterOutlineFitsOneClosedCurve)
{
    auto square = rasterRect(10, 10, 50, 50);
    SmPath path(*square);
    ASSERT_EQ(path.curveCount(), 1);
    EXPECT_TRUE(path.isLoop());
    // The fitted curve may stray from the pixel outline, so the bounds get 3 units of play, while
    // the curve count and the loop flag must hold exactly.
    EXPECT_NEAR(path.minX(), 10, 3);
    EXPECT_NEAR(path.maxX(), 50, 3);
    EXPECT_NEAR(path.minY(), 10, 3);
    EXPECT_NEAR(path.maxY(), 50, 3);
}

TEST(SmPathFit, TooFewPointsOrAnEmptyPathGiveNoCurve)
{
    Path tiny(1);
    tiny.put(0, 0, 0);
    tiny.put(4, 0, 0);
    EXPECT_EQ(SmPath(tiny).curveCount(), 0);
    EXPECT_EQ(SmPath(Path(1)).curveCount(), 0);
}

// ---- Outline vertices ----

TEST(SmPathVertices, CircleRadiiSetTheOvalFlag)
{
    struct Case {
        double r2;
        bool oval;
    };
    // The first radius is 10, so the radii differ by 0.4 and 0.6. The smaller difference still
    // counts as a circle, the larger as an oval; the test leaves open where between them the limit
    // lies.
    for (const Case& c : {Case{10.4, false}, Case{10.6, true}}) {
        FakeBoard board;
        FakeCarving carving(&board, 3);
        carving.add(100, 100, Vertex::ConstructionPoint);
        carving.add(110, 100);
        carving.add(100, 100 + c.r2);
        carving.closed = true;
        carving.updateVertices(false);
        SmPath path(carving, true);
        ASSERT_EQ(path.curveCount(), 1) << c.r2;
        EXPECT_EQ(path.isOval(), c.oval) << c.r2;
        EXPECT_NEAR(path.maxX(), 110, 0.5) << c.r2;
    }
}

TEST(SmPathVertices, ZeroBezierHandlesPointAlongTheDominantAxis)
{
    struct Case {
        double nx, ny;
        Pt h1, h2;
    };
    // The chord (10, 3) is longer in x, so the empty handles become one unit along x, pointing at
    // each other. With (10, 10) neither axis wins and they stay at zero. h1 counts from the start
    // vertex, h2 from the end vertex.
    for (const Case& c : {Case{10, 3, {1, 0}, {-1, 0}}, Case{10, 10, {0, 0}, {0, 0}}}) {
        Figure f;
        f.add(0, 0, Vertex::BezierForm);
        f.add(c.nx, c.ny);
        SmPath path(f.carving, true);
        ASSERT_EQ(path.curveCount(), 1);
        const std::vector<Pt> cps = controlsOf(path.curves()[0]);
        ASSERT_EQ(cps.size(), 4u);
        EXPECT_NEAR(cps[1].x, c.h1.x, 1e-9);
        EXPECT_NEAR(cps[1].y, c.h1.y, 1e-9);
        EXPECT_NEAR(cps[2].x, c.nx + c.h2.x, 1e-9);
        EXPECT_NEAR(cps[2].y, c.ny + c.h2.y, 1e-9);
    }
}

TEST(SmPathVertices, LineNextToAPathJoinBecomesABezier)
{
    Figure f;
    Vertex* a = f.add(0, 0);
    Vertex* b = f.add(30, 0);
    f.add(30, 30);
    a->nextHandle->x = 10;
    a->nextHandle->y = 5;
    // Handles are offsets from their vertex: -10 on b at x = 30 puts control point 2 at x = 20.
    b->prevHandle->x = -10;
    b->prevHandle->y = 5;
    b->join = Vertex::PathJoin;
    SmPath path(f.carving, true);
    ASSERT_EQ(path.curveCount(), 2);
    EXPECT_EQ(path.curves()[0]->type(), SmCurve::KindBezier);
    EXPECT_EQ(path.curves()[1]->type(), SmCurve::KindBezier);
    const std::vector<Pt> cps = controlsOf(path.curves()[0]);
    ASSERT_EQ(cps.size(), 4u);
    EXPECT_NEAR(cps[1].x, 10, 1e-9);
    EXPECT_NEAR(cps[2].x, 20, 1e-9);

    // The handles keep their values, so the change back to a line comes from the join alone.
    b->join = Vertex::PlainJoin;
    SmPath plain(f.carving, true);
    EXPECT_EQ(plain.curves()[0]->type(), SmCurve::KindLine);
}

TEST(SmPathVertices, FlippedOneWayReverses)
{
    struct Case {
        bool h, v, reverse, reversed;
    };
    // The path is reversed when exactly one flip is set and the second constructor argument is
    // true. Two flips cancel each other, and with the argument false a single flip changes
    // nothing.
    const Case cases[] = {{false, false, true, false},
                          {true, false, true, true},
                          {false, true, true, true},
                          {true, true, true, false},
                          {true, false, false, false}};
    for (const Case& c : cases) {
        Figure f;
        f.add(0, 0);
        f.add(20, 0);
        f.add(20, 10);
        f.carving.hflip = c.h;
        f.carving.vflip = c.v;
        SmPath path(f.carving, c.reverse);
        ASSERT_EQ(path.curveCount(), 2);
        const Pt s = startOf(path.curves()[0]);
        EXPECT_EQ(s.x == 20 && s.y == 10, c.reversed) << c.h << c.v << c.reverse;
    }
}

TEST(SmPathVertices, ClosedOutlineEndsAtItsStart)
{
    Figure f;
    f.add(0, 0);
    f.add(20, 0);
    f.add(20, 10);
    f.add(0, 10);
    f.close();
    SmPath path(f.carving, true);
    EXPECT_EQ(path.curveCount(), 4);
    EXPECT_TRUE(path.isLoop());
    EXPECT_DOUBLE_EQ(path.length(), 60);
}

// A circle drawn as four quarter arcs closes on a fifth point over its first. Whether that point
// carries the centre too (as an old circle read from a project gets it) or not (as the circle
// tool leaves it), the closing link adds nothing: one turn, not two.
TEST(SmPathVertices, CircleOfFourArcsGoesRoundOnce)
{
    struct Case {
        double cx, cy, r;
        bool closingCentre;
        bool clockwise;
    };
    const Case cases[] = {
        {0, 0, 10, true, false},
        {0, 0, 10, false, false},
        {500, 300, 1, true, false},
        {-250, 40, 125.5, true, false},
        {-250, 40, 125.5, false, true},
        {7, -9000, 4000, true, true},
    };
    for (const Case& c : cases) {
        Figure f;
        // A negative s mirrors the second and fourth points, so the circle runs the other way
        // round; the ArcReversed flag set below has to change together with it.
        const double s = c.clockwise ? -1 : 1;
        const double px[5] = {c.cx + c.r, c.cx, c.cx - c.r, c.cx, c.cx + c.r};
        const double py[5] = {c.cy, c.cy + s * c.r, c.cy, c.cy - s * c.r, c.cy};
        std::vector<Vertex*> q;
        // The fifth point uses the same expressions as the first, so the two coincide exactly.
        // Five vertices in a closed figure make five links, and the one from the fifth to the
        // first must vanish.
        for (int i = 0; i < 5; ++i)
            q.push_back(f.add(px[i], py[i], Vertex::ArcForm));
        f.close();
        // The last vertex starts the closing link. With 5 it gets the centre and, when clockwise,
        // the flag; with 4 it stays an arc vertex with neither.
        for (int i = 0; i < (c.closingCentre ? 5 : 4); ++i) {
            ASSERT_TRUE(q[size_t(i)]->setCenter(c.cx, c.cy, false, nullptr, true));
            if (c.clockwise)
                q[size_t(i)]->flags |= Vertex::ArcReversed;
        }
        SmPath path(f.carving, true);
        const std::string label = std::to_string(c.r) + (c.closingCentre ? " centred" : "") +
                                  (c.clockwise ? " clockwise" : "");
        ASSERT_EQ(path.curveCount(), 4) << label;
        // A closing link taken for a full turn would double the length. The tolerance scales with
        // the radius, since the cases run from 1 to 4000.
        EXPECT_NEAR(path.length(), 2 * M_PI * c.r, 1e-3 * c.r) << label;
        EXPECT_TRUE(path.isLoop()) << label;
        EXPECT_NEAR(path.maxX() - path.minX(), 2 * c.r, 1e-3 * c.r) << label;
        const Pt e = endOf(path.curves().last());
        EXPECT_NEAR(e.x, px[0], 1e-6) << label;
        EXPECT_NEAR(e.y, py[0], 1e-6) << label;
    }
}

// Closed outlines whose last point sits on the first: lines, a half-circle arc and Beziers
// without handles on the closing link add no curve; a lone vertex linked to itself is a whole
// circle, and a closing Bezier with handles is a real loop and stays.
TEST(SmPathVertices, LinkBetweenCoincidentPointsAddsNothing)
{
    {
        // The last point is 0.005 from the first, so points count as coincident within a
        // tolerance, not just when equal. The four sides give 40 + 30 + 40 + 30 = 140.
        Figure f;
        for (Pt p : {Pt{0, 0}, Pt{40, 0}, Pt{40, 30}, Pt{0, 30}, Pt{0.004, -0.003}})
            f.add(p.x, p.y);
        f.close();
        SmPath path(f.carving, true);
        EXPECT_EQ(path.curveCount(), 4);
        EXPECT_NEAR(path.length(), 140, 0.01);
    }
    {
        // The half circle of radius 20 gives 20 pi and the straight way back 40. The third vertex
        // is an arc vertex with the same centre, so its closing link could be mistaken for a full
        // turn.
        Figure f;
        Vertex* a = f.add(20, 0, Vertex::ArcForm);
        f.add(-20, 0);
        Vertex* z = f.add(20, 0, Vertex::ArcForm);
        f.close();
        ASSERT_TRUE(a->setCenter(0, 0, false, nullptr, true));
        ASSERT_TRUE(z->setCenter(0, 0, false, nullptr, true));
        SmPath path(f.carving, true);
        EXPECT_EQ(path.curveCount(), 2);
        EXPECT_NEAR(path.length(), 20 * M_PI + 40, 1e-3);
    }
    {
        // The Bezier oval: handles everywhere but on the closing link.
        Figure f;
        const double k = 30 * Vertex::Kappa, h = 20 * Vertex::Kappa;
        Vertex* q[5] = {f.add(30, 0, Vertex::BezierForm), f.add(0, 20, Vertex::BezierForm),
                        f.add(-30, 0, Vertex::BezierForm), f.add(0, -20, Vertex::BezierForm),
                        f.add(30, 0, Vertex::BezierForm)};
        f.close();
        // These setters take absolute positions, unlike the handle fields, so the lambdas add the
        // vertex's own coordinates to the offset.
        const auto out = [](Vertex* v, double x, double y) {
            v->setNextBezierControlPoint(v->x() + x, v->y() + y, nullptr);
        };
        const auto in = [](Vertex* v, double x, double y) {
            v->setPrevBezierControlPoint(v->x() + x, v->y() + y, nullptr);
        };
        out(q[0], 0, h);
        in(q[1], k, 0);
        out(q[1], -k, 0);
        in(q[2], 0, h);
        out(q[2], 0, -h);
        in(q[3], -k, 0);
        out(q[3], k, 0);
        // q[4] gets an incoming handle and q[0] an outgoing one, which leaves the link from q[4]
        // to q[0] with neither.
        in(q[4], 0, -h);
        SmPath path(f.carving, true);
        EXPECT_EQ(path.curveCount(), 4);
        // An ellipse of half-axes 30 and 20 is about 158.65 round.
        EXPECT_NEAR(path.length(), 158.65, 0.5);
    }
    {
        // The loop peaks at y = 0.75 * 30 = 22.5, so going up and down takes at least 45, and the
        // sideways swing brings it past 50. The link back from b is a line of no length and adds
        // nothing.
        Figure f;
        Vertex* a = f.add(0, 0, Vertex::BezierForm);
        Vertex* b = f.add(0, 0);
        f.close();
        a->setNextBezierControlPoint(40, 30, nullptr);
        b->setPrevBezierControlPoint(-40, 30, nullptr);
        SmPath path(f.carving, true);
        ASSERT_EQ(path.curveCount(), 1);
        EXPECT_GT(path.length(), 50);
    }
    {
        // This link starts and ends at the same vertex, not at two vertices in one place, and that
        // is why it stays. The whole circle is 2 * pi * 15.
        Figure f;
        Vertex* a = f.add(15, 0, Vertex::ArcForm);
        f.close();
        ASSERT_TRUE(a->setCenter(0, 0, false, nullptr, true));
        SmPath path(f.carving, true);
        ASSERT_EQ(path.curveCount(), 1);
        EXPECT_NEAR(path.length(), 30 * M_PI, 1e-3);
    }
}

TEST(SmPathVertices, ArcOfZeroRadiusAddsNothing)
{
    Figure f;
    Vertex* a = f.add(0, 0, Vertex::ArcForm);
    f.add(20, 0);
    f.add(20, 10);
    // A fixed centre on the start point itself: radius 0.
    ASSERT_TRUE(a->setCenter(0, 0, false, nullptr, true));
    // Checks the setup before the build. Of the two links, just the line from (20, 0) to (20, 10)
    // is left.
    ASSERT_TRUE(a->center().zero);
    SmPath path(f.carving, true);
    EXPECT_EQ(path.curveCount(), 1);
    EXPECT_EQ(path.curves()[0]->type(), SmCurve::KindLine);
}

TEST(SmPathVertices, ArcWithoutACentreGetsOneSettled)
{
    Figure f;
    Vertex* a = f.add(0, 0, Vertex::ArcForm);
    f.add(20, 0);
    SmPath path(f.carving, true);
    ASSERT_EQ(path.curveCount(), 1);
    EXPECT_EQ(path.curves()[0]->type(), SmCurve::KindArc);
    // The vertex still reports a zero centre after the build. So the flag alone does not drop a
    // link: a centre fixed on the start point does, as in the test above, but here none was set
    // and the curve is an arc that ends on the next vertex.
    EXPECT_TRUE(a->center().zero);
    const Pt e = endOf(path.curves()[0]);
    EXPECT_NEAR(e.x, 20, 1e-6);
    EXPECT_NEAR(e.y, 0, 1e-6);
}

// The walk goes a to b, b to c and c to b, then has to notice that it has been at b before.
// Waiting for the start vertex would never end.
TEST(SmPathVertices, LinkCycleThatMissesTheStartEnds)
{
    Figure f;
    Vertex* a = f.add(0, 0);
    Vertex* b = f.add(10, 0);
    Vertex* c = f.add(10, 10);
    // A damaged record: the links loop between b and c and never come back to a.
    a->nextLink = b;
    b->nextLink = c;
    c->nextLink = b;
    SmPath path(f.carving, true);
    EXPECT_EQ(path.curveCount(), 3);
}

TEST(SmPathVertices, PieceBetweenTwoVertices)
{
    Figure f;
    Vertex* v0 = f.add(0, 0);
    Vertex* v1 = f.add(10, 0);
    Vertex* v2 = f.add(10, 10);
    Vertex* v3 = f.add(0, 10);
    f.close();
    // A piece runs along the links from the first vertex given to the second: (10, 0), (10, 10),
    // (0, 10), two sides of 10.
    SmPath forward(&f.carving, v1, v3);
    ASSERT_EQ(forward.curveCount(), 2);
    EXPECT_DOUBLE_EQ(forward.length(), 20);
    // From v3 the way to v1 leads over the closing link: (0, 10), (0, 0), (10, 0). This needs a
    // closed figure.
    SmPath wrapped(&f.carving, v3, v1);
    ASSERT_EQ(wrapped.curveCount(), 2);
    const Pt s = startOf(wrapped.curves()[0]);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 10);
    (void)v0;
    (void)v2;
}

// EXPECT_DEATH runs the statement in a child process and matches its error output, so the texts
// here must stay as the code prints them, spelling included. The DeathTest suffix makes GoogleTest
// run this suite ahead of the others, and so before the test that starts a thread.
TEST(SmPathVerticesDeathTest, PieceOfAFigureThatIsNoDrawnOutlineStops)
{
    FakeBoard board;
    FakeCarving circle(&board, 3);
    Vertex* v = circle.add(0, 0);
    EXPECT_DEATH(SmPath(&circle, v, v), "Only CLines Carvings allowed!");
    Figure f;
    Vertex* w = f.add(0, 0);
    // Built with the carving as its parent but not added through it, so it is missing from the
    // vertex list.
    Vertex stray(&f.carving, Vertex::OutlinePoint, 5, 5);
    EXPECT_DEATH(SmPath(&f.carving, w, &stray), "vertex list doesn't containg both");
}

// ---- Spline data ----

TEST(SmPathSplineData, ZeroLengthItemsAreDroppedAndCounted)
{
    using TykMath::Point3d;
    SplineData data;
    data.splines->append(new VLinearSpline(Point3d(0, 0, 0), Point3d(10, 0, 0)));
    data.splines->append(new VLinearSpline(Point3d(10, 0, 0), Point3d(10, 0, 0)));
    data.splines->append(new VQuadraticSpline(Point3d(10, 0, 0), Point3d(20, 10, 0), Point3d(20, 0, 0)));
    data.transform.translate(TykMath::Vector3d(5, 5, 0));
    // Has to exist before the path is built, since the message is logged during construction.
    LogCapture log;
    SmPath path(&data);
    ASSERT_EQ(path.curveCount(), 2);
    EXPECT_TRUE(log.contains("dropped 1 zero-length segment(s) of 3"));
    const Pt s = startOf(path.curves()[0]);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 5);
    // The quadratic becomes the cubic of the same curve.
    const std::vector<Pt> cps = controlsOf(path.curves()[1]);
    ASSERT_EQ(cps.size(), 4u);
    // After the translation the quadratic has its start at (15, 5) and its control point at (25,
    // 15). The cubic's first handle lies two thirds of the way between them, at about (21.67,
    // 11.67).
    EXPECT_NEAR(cps[1].x, 15.0 / 3 + 2 * 25.0 / 3, 1e-9);
    EXPECT_NEAR(cps[1].y, 5.0 / 3 + 2 * 15.0 / 3, 1e-9);
}

// The second cubic starts and ends at p, but its handles swing out and give it length, so equal
// end points alone must not drop it.
TEST(SmPathSplineData, CubicDroppedOnlyWhenAllFourPointsMeet)
{
    using TykMath::Point3d;
    SplineData data;
    const Point3d p(3, 3, 0);
    data.splines->append(new VCubicSpline(p, p, p, p));
    data.splines->append(new VCubicSpline(p, Point3d(10, 0, 0), Point3d(10, 10, 0), p));
    SmPath path(&data);
    EXPECT_EQ(path.curveCount(), 1);
}

// ---- Copies ----

TEST(SmPathCopy, AssignmentMakesIndependentCurves)
{
    Figure f;
    f.add(0, 0);
    f.add(10, 0);
    f.add(10, 10);
    Figure g;
    g.add(0, 0);
    g.add(5, 0);
    g.add(5, 5);
    g.add(0, 5);
    auto* two = new SmPath(f.carving, true);
    SmPath three(g.carving, true);
    ASSERT_EQ(three.curveCount(), 3);
    // Self-assignment must not free the curves before copying them.
    three = three;
    EXPECT_EQ(three.curveCount(), 3);
    three = *two;
    EXPECT_EQ(three.curveCount(), 2);
    // Different pointers show that the curves are cloned. If they were shared, reading the length
    // after the delete below would touch freed memory.
    EXPECT_NE(three.curves()[0], two->curves()[0]);
    delete two;
    EXPECT_DOUBLE_EQ(three.length(), 20);
    SmPath copy(three);
    EXPECT_DOUBLE_EQ(copy.length(), 20);
}

// ---- Retire protocol ----

namespace {

// Counts the paths destroyed.
struct CountedPath : SmPath {
    explicit CountedPath(std::atomic<int>* counter) : deleted(counter) {}
    ~CountedPath() override { ++*deleted; }
    std::atomic<int>* deleted;
};

} // namespace

TEST(SmPathRetire, DeletedOnlyOnceNoRenderRuns)
{
    std::atomic<int> deleted{0};
    // The render count is shared by the whole process, so a render left open by an earlier test
    // would spoil the counts below.
    ASSERT_EQ(SmPath::renderCount(), 0);
    SmPath::retire(nullptr);
    SmPath::retire(new CountedPath(&deleted));
    EXPECT_EQ(deleted, 1);

    SmPath::renderBegin();
    SmPath::retire(new CountedPath(&deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(SmPath::retiredCount(), 1);
    SmPath::flushRetired();
    EXPECT_EQ(deleted, 1);
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(SmPath::retiredCount(), 0);

    // A path retired while a second render starts in between waits for both.
    SmPath::renderBegin();
    SmPath::retire(new CountedPath(&deleted));
    // Two renders are open now, so one renderEnd still leaves one running, and the flush has to
    // keep the path until the second end.
    SmPath::renderBegin();
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(deleted, 2);
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(deleted, 3);
}

TEST(SmPathRetire, RetiredPathOutlivesARenderOnAWorkerThread)
{
    Figure f;
    f.add(0, 0);
    f.add(100, 0);
    f.add(100, 100);
    f.add(0, 100);
    f.close();
    auto* path = new SmPath(f.carving, true);
    // The samples are made before the worker starts; without them its loops would have nothing to
    // read.
    ASSERT_TRUE(path->evaluate(1.0));

    std::atomic<bool> retired{false};
    std::atomic<bool> started{false};
    // A plain double is enough: the worker alone writes it, and this thread reads it after the
    // join.
    double sum = 0;
    // Begun before the thread starts, so that retire finds a render open.
    SmPath::renderBegin();
    std::thread render([&] {
        started = true;
        // The render reads the path throughout, also after the GUI side retired it.
        while (!retired.load()) {
            for (long i = 0; i < path->sampleCount(); ++i) {
                double x, y;
                path->getPoint(i, x, y);
                sum += x + y;
            }
        }
        // Reached once retired is true, that is after retire has returned, so this pass certainly
        // reads a retired path.
        for (long i = 0; i < path->sampleCount(); ++i) {
            double x, y;
            path->getPoint(i, x, y);
            sum += x + y;
        }
    });
    while (!started.load())
        std::this_thread::yield();
    SmPath::retire(path);
    retired = true;
    // The join has to come before renderEnd, because from then on the path may be deleted and the
    // worker must be done with it.
    render.join();
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_GT(sum, 0);
    EXPECT_EQ(SmPath::retiredCount(), 0);
}
