// Raster outlines: every carving type drawn at preview and compile scale, the
// segment walk with its marks, keyholes, arc ovals, drills, path carving
// outlines, points along the outline and the smooth path a render may still
// read.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingScript.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "constraints/ConsValue.h"
#include "curves/SmCurve.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/PathSpline.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace rasteroutlinetest {

namespace {

constexpr double Pi = std::numbers::pi;

// A builder that takes nothing: the board only needs one to count as compiling.
class IdleScript : public CarvingScript {
public:
    void vectorBegin(Bit*, unsigned short, double) override {}
    void vectorOptimal(double, double, double, double) override {}
    void vectorPoint(int, int, int) override {}
    void vectorFlush() override {}
    void vectorEnd() override {}
    void cutBegin(unsigned short, int, int, int, int, int, int, int, unsigned short, unsigned short, unsigned short,
                  unsigned short, Bit*, Path*, unsigned short) override
    {}
    void cutSetTabList(QList<TykMath::Point2d>*) override {}
    void cutEnd() override {}
    void drill(int, Bit*, double, double, double, unsigned short) override {}
    void drill(int, Bit*, double, double, double, double, unsigned short) override {}
    void keyhole(int, int, Bit*, int, int, int) override {}
    void edgeRout(Bit*, int, int, unsigned short, bool) override {}
};

class RasterOutline : public ::testing::Test {
protected:
    Carving* make(Carving::Type type)
    {
        auto* c = new Carving(&board, 0, type);
        owned.emplace_back(c);
        return c;
    }
    static Vertex* put(Carving* c, double x, double y, Vertex::Type type = Vertex::OutlinePoint)
    {
        auto* v = new Vertex(c, type, x, y);
        c->vertices().append(v);
        v->inList = true;
        return v;
    }
    // An outline of lines through the points, without undo.
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape)
    {
        Carving* c = make(Carving::VectorOutline);
        for (QPointF p : points)
            put(c, p.x(), p.y());
        c->closed = closedShape;
        c->updateVertices(false);
        return c;
    }
    // An open figure of one sine or spiral segment from a to b about the origin o.
    Carving* curve(Vertex::Form form, QPointF a, QPointF b, QPointF o, double amplitude, double wavelength)
    {
        Carving* c = make(Carving::VectorOutline);
        Vertex* v = put(c, a.x(), a.y());
        put(c, b.x(), b.y());
        Vertex* m = put(c, o.x(), o.y(), Vertex::MidPoint);
        c->updateVertices(false);
        v->form = form;
        v->midpoint = m;
        m->prevLink = v;
        m->nextLink = v->nextLink;
        v->amplitudeVar = new ConsValue(amplitude);
        v->wavelengthVar = new ConsValue(wavelength);
        return c;
    }
    Bit* bit(float inches)
    {
        bits.push_back(std::make_unique<Bit>(QStringLiteral("Test"), Bit::Straight, inches, 0, 0.0f));
        return bits.back().get();
    }
    void TearDown() override
    {
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<Bit>> bits;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

// The cell bounds of a path in board units.
struct Box {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
};

Box boxOf(const Path& p)
{
    Box b;
    for (const Path::GridPoint& g : p.gridPoints()) {
        b.minX = std::min(b.minX, double(g.x) / p.scale());
        b.maxX = std::max(b.maxX, double(g.x) / p.scale());
        b.minY = std::min(b.minY, double(g.y) / p.scale());
        b.maxY = std::max(b.maxY, double(g.y) / p.scale());
    }
    return b;
}

} // namespace

// Each type draws its figure at scale 1 and at the compile scale 32: the same
// extent in board units, about 32 times the steps.
TEST_F(RasterOutline, EveryTypeDrawsAtPreviewAndCompileScale)
{
    struct Case {
        const char* label;
        Carving* carving;
        Box expected;
    };
    std::vector<Case> cases;

    cases.push_back({"lines", outline({{100, 100}, {200, 100}, {200, 150}, {100, 150}}, true), {100, 100, 200, 150}});

    Carving* bezier = outline({{100, 100}, {200, 100}}, false);
    bezier->vertices()[0]->form = Vertex::BezierForm;
    bezier->vertices()[0]->setNextBezierControlPoint(100, 40, nullptr);
    bezier->vertices()[1]->setPrevBezierControlPoint(200, 40, nullptr);
    cases.push_back({"bezier", bezier, {100, 55, 200, 100}});

    Carving* arc = outline({{100, 100}, {200, 100}}, false);
    arc->vertices()[0]->form = Vertex::ArcForm;
    arc->vertices()[0]->setCenter(150, 100, false, nullptr, true);
    cases.push_back({"arc", arc, {100, 50, 200, 100}});

    Carving* oval = make(Carving::OvalOutline);
    put(oval, 300, 300, Vertex::ConstructionPoint);
    put(oval, 340, 300);
    put(oval, 300, 320);
    cases.push_back({"oval", oval, {260, 280, 340, 320}});

    Carving* arcOval = make(Carving::VectorOutline);
    put(arcOval, 300, 300, Vertex::ConstructionPoint);
    put(arcOval, 400, 300);
    put(arcOval, 300, 350);
    put(arcOval, 200, 300);
    put(arcOval, 300, 250);
    arcOval->arcOval = true;
    cases.push_back({"arc oval", arcOval, {200, 250, 400, 350}});

    cases.push_back({"edge rout", make(Carving::EdgeRout), {0, 0, board.w, board.h}});

    Carving* drill = make(Carving::Drill);
    put(drill, 500, 500);
    drill->defaultCut->diameter = 40;
    cases.push_back({"drill", drill, {480, 480, 520, 520}});

    Path traced(1);
    for (int i = 0; i <= 40; ++i)
        traced.put(10 + i, 10, 0);
    for (int i = 0; i <= 20; ++i)
        traced.put(50, 10 + i, 0);
    auto* path = new Carving(&board, 0, &traced, 600, 600, 80, 40);
    owned.emplace_back(path);
    cases.push_back({"path", path, {600, 600, 680, 640}});

    Carving* keyhole = make(Carving::Keyhole);
    put(keyhole, 700, 700);
    put(keyhole, 700, 800);
    keyhole->defaultCut->bit = bit(0.5f);    // R 32
    keyhole->defaultCut->cutBit = bit(0.25f); // r 16
    cases.push_back({"keyhole", keyhole, {668, 668, 732, 816}});

    cases.push_back({"sine", curve(Vertex::SineForm, {0, 500}, {200, 500}, {0, 500}, 20, 100), {0, 480, 200, 520}});
    // Two full turns out from the centre at pitch 20.
    cases.push_back({"spiral", curve(Vertex::SpiralForm, {820, 500}, {840, 500}, {800, 500}, 20, 1), {770, 475, 840, 535}});

    for (const Case& k : cases) {
        Path one, fine;
        k.carving->genPath(&one, 1, 0, nullptr);
        k.carving->genPath(&fine, 32, 0, nullptr);
        ASSERT_FALSE(one.isEmpty()) << k.label;
        ASSERT_FALSE(fine.isEmpty()) << k.label;
        EXPECT_EQ(one.scale(), 1) << k.label;
        EXPECT_EQ(fine.scale(), 32) << k.label;
        for (const Path* p : {&one, &fine}) {
            const Box b = boxOf(*p);
            const double slack = 1.5;
            EXPECT_NEAR(b.minX, k.expected.minX, slack) << k.label << " scale " << p->scale();
            EXPECT_NEAR(b.minY, k.expected.minY, slack) << k.label << " scale " << p->scale();
            EXPECT_NEAR(b.maxX, k.expected.maxX, slack) << k.label << " scale " << p->scale();
            EXPECT_NEAR(b.maxY, k.expected.maxY, slack) << k.label << " scale " << p->scale();
        }
        // The raster length in cells grows with the scale.
        EXPECT_NEAR(fine.length() / 32, one.length(), 0.2 * one.length() + 2) << k.label;
    }
}

TEST_F(RasterOutline, OnePointAndClosedWalks)
{
    Path p;
    outline({{10, 20}}, false)->genPath(&p, 1, 0, nullptr);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.stepCount(), 0);
    EXPECT_EQ(p.startX(), 10);
    EXPECT_EQ(p.startY(), 20);

    // A closed square ends where it began, once round.
    outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)->genPath(&p, 1, 0, nullptr);
    EXPECT_TRUE(p.isClosed());
    EXPECT_DOUBLE_EQ(p.length(), 40.0);
}

// A damaged link cycle that never comes back to the start still ends.
TEST_F(RasterOutline, LinkCycleMissingTheStartEnds)
{
    Carving* c = outline({{0, 0}, {10, 0}, {10, 10}}, false);
    QList<Vertex*>& v = c->vertices();
    v[2]->nextLink = v[1];
    Path p;
    c->genPath(&p, 1, 0, nullptr);
    EXPECT_FALSE(p.isEmpty());
    EXPECT_LE(p.length(), 3 * 10 + 1);
}

// The machine program is told of the corners, and only while compiling.
TEST_F(RasterOutline, CornerMarksWhileCompiling)
{
    Carving* c = outline({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false);
    c->vertices()[2]->join = Vertex::TangentJoin;
    IdleScript script;
    struct Case {
        const char* label;
        bool compiling;
        std::vector<int> marks; // step counts at which a mark stands
    } const cases[] = {
        {"preview", false, {}},
        // Interior vertex 1 (join 1) marks; vertex 2 (join 3) and the last do not.
        {"compile", true, {10 * 32}},
    };
    for (const Case& k : cases) {
        board.activeScript = k.compiling ? &script : nullptr;
        Path p;
        c->genPath(&p, 32, 0, nullptr);
        for (int step = 0; step <= p.stepCount(); ++step) {
            const bool expected = std::find(k.marks.begin(), k.marks.end(), step) != k.marks.end();
            EXPECT_EQ(p.getMark(step) == 0, expected) << k.label << " step " << step;
        }
    }
    board.activeScript = nullptr;
}

TEST_F(RasterOutline, SingleSegmentOfAVertex)
{
    Carving* c = outline({{0, 0}, {10, 0}, {10, 10}}, false);
    Path p;
    c->genPath(&p, 1, 0, c->vertices()[1]);
    EXPECT_EQ(p.startX(), 10);
    EXPECT_EQ(p.currentY(), 10);
    EXPECT_DOUBLE_EQ(p.length(), 10.0);
    // A vertex that is not an outline vertex draws nothing.
    Vertex* extra = put(c, 5, 5, Vertex::ConstructionPoint);
    c->genPath(&p, 1, 0, extra);
    EXPECT_TRUE(p.isEmpty());
}

// Keyholes: the head bit's radius R, the cut-out bit's r, the slot from the
// first vertex to the second.
TEST_F(RasterOutline, Keyholes)
{
    struct Case {
        const char* label;
        float head, slot; // inches; 0: no bit
        double slotLength;
        bool drawn;
        double radius; // of the circle drawn, 0 for a keyhole shape
    } const cases[] = {
        {"no bit", 0, 0.25f, 100, false, 0},
        {"slot bit as wide as the head", 0.25f, 0.25f, 100, true, 16},
        {"slot bit wider", 0.25f, 0.5f, 100, true, 32},
        {"slot shorter than R - r", 0.5f, 0.25f, 10, true, 32},
        {"keyhole", 0.5f, 0.25f, 100, true, 0},
    };
    for (const Case& k : cases) {
        Carving* c = make(Carving::Keyhole);
        put(c, 300, 300);
        put(c, 300 + k.slotLength, 300);
        c->defaultCut->bit = k.head > 0 ? bit(k.head) : nullptr;
        c->defaultCut->cutBit = bit(k.slot);
        Path p;
        c->genPath(&p, 1, 0, nullptr);
        EXPECT_EQ(!p.isEmpty(), k.drawn) << k.label;
        if (!k.drawn)
            continue;
        const Box b = boxOf(p);
        if (k.radius > 0) {
            EXPECT_NEAR(b.minX, 300 - k.radius, 1.5) << k.label;
            EXPECT_NEAR(b.maxX, 300 + k.radius, 1.5) << k.label;
            EXPECT_NEAR(b.maxY - b.minY, 2 * k.radius, 2) << k.label;
        } else {
            // The head reaches R behind the first vertex, the slot r past the second.
            EXPECT_NEAR(b.minX, 300 - 32, 1.5) << k.label;
            EXPECT_NEAR(b.maxX, 300 + k.slotLength + 16, 1.5) << k.label;
            EXPECT_NEAR(b.maxY - b.minY, 64, 2) << k.label;
        }
        EXPECT_TRUE(p.isClosed()) << k.label;
        EXPECT_LT(p.length(), 2 * Pi * 32 + 2 * k.slotLength + 40) << k.label;
    }
}

TEST_F(RasterOutline, DrillWithoutVerticesIsEmpty)
{
    Carving* c = make(Carving::Drill);
    c->defaultCut->diameter = 20;
    Path p;
    c->genPath(&p, 1, 0, nullptr);
    EXPECT_TRUE(p.isEmpty());
}

// The four arcs join: each ends on its own circle where the next begins.
TEST_F(RasterOutline, ArcOvalArcsJoin)
{
    Carving* c = make(Carving::VectorOutline);
    put(c, 0, 0, Vertex::ConstructionPoint);
    put(c, 100, 0);
    put(c, 0, 50);
    put(c, -100, 0);
    put(c, 0, -50);
    Carving::ArcOvalArc arcs[4];
    ASSERT_TRUE(c->arcOvalArcs(arcs, 0));
    for (int i = 0; i < 4; ++i) {
        const Carving::ArcOvalArc& a = arcs[i];
        const Carving::ArcOvalArc& next = arcs[(i + 1) % 4];
        const double rho = std::hypot(a.start[0] - a.centre[0], a.start[1] - a.centre[1]);
        EXPECT_NEAR(std::hypot(next.start[0] - a.centre[0], next.start[1] - a.centre[1]), rho, 1e-9) << i;
        EXPECT_NEAR(std::hypot(a.through[0] - a.centre[0], a.through[1] - a.centre[1]), rho, 1e-9) << i;
    }
    // The ends of the axes lie on the arcs: (A, 0), (0, B), (-A, 0), (0, -B).
    EXPECT_NEAR(arcs[0].through[0], 100, 1e-9);
    EXPECT_NEAR(arcs[1].through[1], 50, 1e-9);
    EXPECT_NEAR(arcs[2].through[0], -100, 1e-9);
    EXPECT_NEAR(arcs[3].through[1], -50, 1e-9);
}

// Radii within one unit of each other make no four-centre oval: the figure
// is drawn as an oval; a radius that comes to nothing is raised to 1.
TEST_F(RasterOutline, NearCircleArcOvalsFallBackToOvals)
{
    struct Case {
        const char* label;
        double r0, r3;
        double a, b; // the oval expected
    } const cases[] = {
        {"radii 0.5 apart", 40, 40.5, 40, 40.5},
        {"degenerate radius", 0, 0, 1, 1},
    };
    for (const Case& k : cases) {
        Carving* c = make(Carving::VectorOutline);
        c->arcOval = true;
        put(c, 200, 200, Vertex::ConstructionPoint);
        put(c, 200 + k.r0, 200);
        put(c, 200, 200 + k.r3);
        put(c, 200 - k.r0, 200);
        put(c, 200, 200 + k.r3);
        Carving::ArcOvalArc arcs[4];
        EXPECT_FALSE(c->arcOvalArcs(arcs, 0)) << k.label;
        Path drawn, expected(32);
        c->genPath(&drawn, 32, 0, nullptr);
        expected.putOval(200, 200, k.a, k.b, 0, 0);
        EXPECT_EQ(drawn.gridPoints().size(), expected.gridPoints().size()) << k.label;
        EXPECT_EQ(drawn.startX(), expected.startX()) << k.label;
        EXPECT_EQ(drawn.startY(), expected.startY()) << k.label;
    }
}

// A spiral whose growth runs the wrong way (a negative pitch) still ends.
TEST_F(RasterOutline, SpiralWithNegativePitchEnds)
{
    Carving* c = curve(Vertex::SpiralForm, {820, 500}, {840, 500}, {800, 500}, 20, 1);
    c->vertices()[0]->amplitudeVar->value = -20;
    Path p;
    c->genPath(&p, 1, 0, nullptr);
    EXPECT_FALSE(p.isEmpty());
}

TEST_F(RasterOutline, PathOutlineFollowsTheBox)
{
    Path traced(1);
    for (int i = 0; i <= 40; ++i)
        traced.put(10 + i, 10, 0);
    for (int i = 0; i <= 20; ++i)
        traced.put(50, 10 + i, 0);
    auto* c = new Carving(&board, 0, &traced, 100, 100, 80, 40);
    owned.emplace_back(c);
    Path p(1);
    c->genPathOutline(p);
    const Box b = boxOf(p);
    EXPECT_NEAR(b.minX, 100, 1.5);
    EXPECT_NEAR(b.maxX, 180, 1.5);
    EXPECT_NEAR(b.minY, 100, 1.5);
    EXPECT_NEAR(b.maxY, 140, 1.5);
}

TEST_F(RasterOutline, SetPathOutline)
{
    // Another type: nothing changes.
    Carving* other = outline({{0, 0}, {10, 0}}, false);
    const qsizetype before = board.history->events.size();
    Path square(1);
    for (QPointF q : {QPointF(20, 30), QPointF(60, 30), QPointF(60, 50), QPointF(20, 50), QPointF(20, 30)})
        square.put(q.x(), q.y(), 0);
    other->setPathOutline(square, board.history.get());
    EXPECT_EQ(other->pathSpline, nullptr);
    EXPECT_EQ(board.history->events.size(), before);

    Path traced(1);
    for (int i = 0; i <= 40; ++i)
        traced.put(10 + i, 10, 0);
    auto* c = new Carving(&board, 0, &traced, 100, 100, 80, 40);
    owned.emplace_back(c);
    PathSpline* old = c->pathSpline;
    board.history->checkPoint(QStringLiteral("Outline"));
    c->setPathOutline(square, board.history.get());
    ASSERT_NE(c->pathSpline, old);
    EXPECT_TRUE(c->closed);
    UndoEvent* e = board.history->find(c, Carving::PathSplineEvent, true);
    ASSERT_NE(e, nullptr);
    auto* ev = static_cast<UndoEv2<PathSpline*, PathSpline*>*>(e);
    EXPECT_EQ(ev->value1, c->pathSpline);
    EXPECT_EQ(ev->value2, old);
    const QList<Vertex*>& v = c->vertices();
    EXPECT_DOUBLE_EQ(v[0]->ConsPoint::x, 20);
    EXPECT_DOUBLE_EQ(v[0]->ConsPoint::y, 30);
    EXPECT_DOUBLE_EQ(v[2]->ConsPoint::x, 60);
    EXPECT_DOUBLE_EQ(v[2]->ConsPoint::y, 50);

    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(c->pathSpline, old);
    EXPECT_FALSE(c->closed);
    EXPECT_DOUBLE_EQ(v[2]->ConsPoint::x, 180);
}

TEST_F(RasterOutline, PointAtDistance)
{
    // No smooth path: false, the outputs untouched.
    Carving* drill = make(Carving::Drill);
    Dim x = 7, y = 8;
    EXPECT_FALSE(drill->pointAtDistance(5000, &x, &y, nullptr, nullptr, Vertex::OutlinePoint));
    EXPECT_DOUBLE_EQ(x, 7);
    EXPECT_DOUBLE_EQ(y, 8);

    Carving* c = outline({{0, 0}, {100, 0}, {100, 100}}, false);
    Vertex* before = nullptr;
    Vertex* after = nullptr;
    ASSERT_TRUE(c->pointAtDistance(7500, &x, &y, &before, &after, Vertex::OutlinePoint));
    EXPECT_NEAR(x, 100, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
    EXPECT_EQ(before, c->vertices()[1]);
    EXPECT_EQ(after, c->vertices()[2]);

    // Flipped one way, the distance runs from the other end of the reversed
    // path and lands on the same place.
    c->hFlipped = true;
    c->smPathStale = true;
    ASSERT_TRUE(c->pointAtDistance(2500, &x, &y, &before, nullptr, Vertex::OutlinePoint));
    EXPECT_NEAR(x, 50, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_EQ(before, c->vertices()[0]);
}

// A smooth path replaced while a render reads it stays alive until the
// render has ended and the retired paths are flushed.
TEST_F(RasterOutline, ReplacedSmoothPathOutlivesARunningRender)
{
    Carving* c = outline({{0, 0}, {100, 0}, {100, 100}}, false);
    SmPath* first = c->getSmPath();
    ASSERT_NE(first, nullptr);
    const long samples = first->sampleCount();
    ASSERT_GT(samples, 100);

    SmPath::renderBegin();
    std::atomic<bool> go{false};
    std::atomic<bool> replaced{false};
    double sum = 0;
    std::thread render([&] {
        while (!go)
            std::this_thread::yield();
        // Reads the old path before and after the GUI thread replaced it.
        for (int pass = 0; pass < 2; ++pass) {
            for (long i = 0; i < samples; ++i) {
                double x = 0, y = 0;
                first->getPoint(i, x, y);
                sum += x + y;
            }
            while (pass == 0 && !replaced)
                std::this_thread::yield();
        }
    });
    go = true;
    c->vertices()[2]->ConsPoint::set(100, 200, nullptr);
    c->smPathStale = true;
    SmPath* second = c->getSmPath();
    replaced = true;
    EXPECT_NE(second, first);
    EXPECT_EQ(SmPath::retiredCount(), 1);
    render.join();
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(SmPath::retiredCount(), 0);
    EXPECT_GT(sum, 0);
}

// Destroying a carving retires its smooth path too.
TEST_F(RasterOutline, DestroyedCarvingRetiresItsSmoothPath)
{
    Carving* c = outline({{0, 0}, {100, 0}}, false);
    ASSERT_NE(c->getSmPath(), nullptr);
    SmPath::renderBegin();
    owned.pop_back();
    EXPECT_EQ(SmPath::retiredCount(), 1);
    SmPath::renderEnd();
    SmPath::flushRetired();
    EXPECT_EQ(SmPath::retiredCount(), 0);
}

// An outline the smooth path cannot describe (a sine) gets one fitted to its
// raster; drawing one segment of it does not.
TEST_F(RasterOutline, SineOutlineGetsAFittedSmoothPath)
{
    Carving* c = curve(Vertex::SineForm, {0, 500}, {200, 500}, {0, 500}, 20, 100);
    Path p;
    c->genPath(&p, 1, 0, c->vertices()[0]);
    EXPECT_EQ(c->smPath, nullptr);
    c->genPath(&p, 1, 0, nullptr);
    ASSERT_NE(c->smPath, nullptr);
    EXPECT_GT(c->smPath->curveCount(), 0);
    EXPECT_FALSE(c->smPathStale);
}

TEST_F(RasterOutline, SmoothPathConstructorKeepsACopy)
{
    SmPath source;
    auto* line = new SmCurve;
    line->makeLine(0, 0, 0, 100, 0, 0);
    source.addCurve(line);
    auto* arc = new SmCurve;
    arc->makeArc(100, 50, 0, 50, -Pi / 2, Pi / 2, false);
    source.addCurve(arc);
    auto* c = new Carving(&board, 0, &source);
    owned.emplace_back(c);
    EXPECT_EQ(c->carvingType(), Carving::VectorOutline);
    EXPECT_EQ(c->name, QStringLiteral("Path"));
    EXPECT_FALSE(c->closed);
    ASSERT_NE(c->smPath, nullptr);
    EXPECT_NE(c->smPath, &source);
    EXPECT_EQ(c->smPath->curveCount(), 2);
    QList<Vertex*> points;
    for (Vertex* v : c->vertices())
        if (v->vertexType == Vertex::OutlinePoint)
            points.append(v);
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0]->form, Vertex::LineForm);
    EXPECT_EQ(points[1]->form, Vertex::ArcForm);
    // The arc leaves the line's end going on along +x: a smooth join.
    EXPECT_EQ(points[1]->join, Vertex::TangentJoin);
    D<double> centre = points[1]->center();
    EXPECT_NEAR(centre.dx, 100, 1e-9);
    EXPECT_NEAR(centre.dy, 50, 1e-9);
}

} // namespace rasteroutlinetest
