// The figures on the board view: carving outlines with dashes, tabs and laser
// colours, figure tool previews, vertex markers and their pick objects, corner
// angles, dimension spans and board references, and the group scaling box.
#include "BoardTestSupport.h"
#include "support/LogCapture.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "carving/LaserSettings.h"
#include "constraints/AngleCons.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "curves/SmCompositeCurve.h"
#include "platform/nurbs/Spline.h"
#include "views/GLFont.h"
#include "geometry/Path.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// The direction is kept: a line drawn from right to left is a different segment from the same line
// drawn from left to right.
struct Segment {
    int x1, y1, x2, y2;
    bool operator<(const Segment& o) const
    {
        return std::tie(x1, y1, x2, y2) < std::tie(o.x1, o.y1, o.x2, o.y2);
    }
};

// The GL_LINES segments of the width drawn in a capture.
std::vector<Segment> segments(const GLWin::Capture& capture, float width, QRgb* colour = nullptr)
{
    // GL_LINES takes its vertices in pairs, hence the step of two. Coordinates are cut to whole
    // numbers, and the width is compared exactly, so callers pass the very width that is drawn. A
    // null colour matches every colour.
    std::vector<Segment> out;
    for (const auto& b : capture.batches)
        if (b.mode == GL_LINES && b.lineWidth == width && (!colour || b.color == *colour))
            for (size_t i = 0; i + 1 < b.vertices.size(); i += 2)
                out.push_back({int(b.vertices[i][0]), int(b.vertices[i][1]), int(b.vertices[i + 1][0]),
                               int(b.vertices[i + 1][1])});
    return out;
}

// Each test gets a shown view on a fresh board. The board belongs to the fixture, and a test that
// makes a lasting constraint puts it in `constraints` to have it deleted at the end.
class Figures : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<Board*>();
        view.notOwner = true;
        board.reset(makeBoard());
        view.setBoard(board.get());
        ASSERT_TRUE(view.showAt(400, 300));
    }
    void TearDown() override
    {
        // Constraints refer to points of figures on the board, so they go first; then the view
        // lets go of the board, and after that the board itself is deleted.
        for (Constraint* c : constraints)
            delete c;
        view.setBoard(nullptr);
        board.reset();
    }
    // One offscreen pass, captured; it also records the pick objects.
    GLWin::Capture capture()
    {
        // The view holds a pointer to this local capture, so it must be taken back before the
        // function returns.
        GLWin::Capture c;
        view.setCapture(&c);
        view.renderPixmap(0, 0);
        view.setCapture(nullptr);
        return c;
    }
    // A pass that draws only the function's drawing.
    GLWin::Capture captureOf(std::function<void(TestBoardWin&)> f)
    {
        // The hook is in place for a single pass. It usually captures the test's locals by
        // reference, so it is cleared at once and a later plain capture() draws the whole view
        // again.
        view.hook = std::move(f);
        GLWin::Capture c = capture();
        view.hook = nullptr;
        return c;
    }
    // Makes a vector outline of straight lines on face 0 and updates it. Closing comes before the
    // update, so that the update already sees a closed figure.
    Carving* drawn(std::initializer_list<QPointF> points, bool close = false)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : points)
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        if (close)
            c->setAutoClose(true);
        c->updateCarving(0);
        return c;
    }
    // A carving without a smooth path whose raster outline is the given path.
    Carving* rastered(Path* path)
    {
        auto* c = new Carving(board.get(), 0, Carving::Keyhole);
        // The update comes first, because the path list is replaced afterwards. Clearing `dirty`
        // last marks the carving as up to date, so that drawing takes the path put in here.
        c->updateCarving(0);
        c->pathList.clear();
        c->pathList.append(path);
        c->dirty = false;
        return c;
    }
    // A carving's vertex list also holds points the tests didn't add, such as midpoints. This
    // picks one type and keeps the order, so index 0 is the first point of that type.
    static QList<Vertex*> ofType(Carving* c, Vertex::Type t)
    {
        QList<Vertex*> out;
        for (Vertex* v : c->vertices())
            if (v->vertexType == t)
                out.append(v);
        return out;
    }
    // The pick objects of the latest pass as pairs of type and data, so a capture() has to come
    // first. Types below `fromType` are left out, and duplicates are kept.
    std::multiset<std::pair<int, void*>> picks(int fromType = 2)
    {
        std::multiset<std::pair<int, void*>> out;
        for (const auto& p : view.pickObjects())
            if (p.type >= fromType)
                out.insert({p.type, p.data});
        return out;
    }

    FakeHost host;
    TestBoardWin view;
    std::unique_ptr<Board> board;
    // Owned here: TearDown deletes them, so a constraint made on the stack must not be added.
    std::vector<Constraint*> constraints;
};

Path* straightPath(int x0, int y, int x1)
{
    auto* p = new Path(1);
    p->putLine(x0, y, x1, y);
    return p;
}

// The x of the start of every step drawn along a horizontal path.
std::set<int> drawnSteps(const GLWin::Capture& c)
{
    // Taking the smaller x makes the result independent of the drawing direction. The set merges
    // steps drawn twice, and y is not looked at.
    std::set<int> xs;
    for (const Segment& s : segments(c, 1.5f))
        xs.insert(std::min(s.x1, s.x2));
    return xs;
}

} // namespace

TEST_F(Figures, UnselectedOutlineWithoutBitIsDashedBySixteenths)
{
    Carving* c = rastered(straightPath(0, 10, 64));
    // Without a bit on its cut the outline is dashed; the carving is not selected here, which
    // would draw it fully.
    c->defaultCut->bit = nullptr;
    const std::set<int> xs = drawnSteps(captureOf([&](TestBoardWin& v) { v.drawPath(c); }));
    // 8 units on, 8 off at 128 units per inch and scale 1; the walk's first step is not drawn.
    std::set<int> expected;
    // x / 8 numbers the dashes and the even ones are drawn: 1 to 7, 16 to 23, 32 to 39 and 48 to
    // 55.
    for (int x = 1; x < 64; ++x)
        if ((x / 8) % 2 == 0)
            expected.insert(x);
    EXPECT_EQ(xs, expected);
}

TEST_F(Figures, OutlineWithABitShowsOnlyAfterPointsWhoseCutHasNone)
{
    // The bit lives on the stack while the carving lasts until TearDown, so the cut's pointer to
    // it is cleared at the end of the test.
    Bit bit;
    Carving* c = rastered(straightPath(0, 10, 64));
    c->defaultCut->bit = &bit;
    EXPECT_TRUE(drawnSteps(captureOf([&](TestBoardWin& v) { v.drawPath(c); })).empty());
    auto* point = new Vertex(c, Vertex::DistancePoint, 20.0, 10.0);
    // The point brings a cut of its own without a bit, so from x 20 on the outline is drawn
    // although the default cut has one.
    point->cut = new Cut(c, nullptr, 0, 0, 0, 0);
    c->vertices().append(point);
    // Adding a point must not count as a change to the carving, or the path put in by hand could
    // be replaced before it is drawn.
    c->dirty = false;
    std::set<int> expected;
    // The dashes are still counted from the start of the path and not from the point: 20 to 23,
    // the rest of a dash begun at 16, then 32 to 39 and 48 to 55.
    for (int x = 20; x < 64; ++x)
        if ((x / 8) % 2 == 0)
            expected.insert(x);
    EXPECT_EQ(drawnSteps(captureOf([&](TestBoardWin& v) { v.drawPath(c); })), expected);
    c->defaultCut->bit = nullptr;
}

TEST_F(Figures, SelectedOutlineOnItsDefaultCutIsDrawnFully)
{
    Carving* c = rastered(straightPath(0, 10, 64));
    c->selected = true;
    // Full drawing needs both: the carving selected and its current cut being the default one.
    c->currentCut = c->defaultCut;
    std::set<int> expected;
    for (int x = 1; x < c->paths().at(0)->stepCount(); ++x)
        expected.insert(x);
    const std::set<int> got = drawnSteps(captureOf([&](TestBoardWin& v) { v.drawPath(c); }));
    // The two sets are compared by hand so that a failure names each step that is extra or
    // missing.
    for (int x : got)
        if (!expected.count(x))
            ADD_FAILURE() << "extra " << x;
    for (int x : expected)
        if (!got.count(x))
            ADD_FAILURE() << "missing " << x;
}

TEST_F(Figures, OnePointPathIsADiamond)
{
    auto* p = new Path(1);
    // A path of a single point has no line to draw, so a figure reaching 2 units to each side
    // stands in for it: x 28 to 32 and y 38 to 42.
    p->put(30, 40, 0);
    Carving* c = rastered(p);
    c->selected = true;
    const std::vector<Segment> s = segments(captureOf([&](TestBoardWin& v) { v.drawPath(c); }), 1.5f);
    ASSERT_EQ(s.size(), 4u);
    std::set<std::pair<int, int>> corners;
    // Each corner starts one of the four closed strokes, so the start points alone give the whole
    // shape.
    for (const Segment& g : s)
        corners.insert({g.x1, g.y1});
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{28, 40}, {30, 38}, {32, 40}, {30, 42}}));
}

// The profile editor's guide curves lie over their face in their places'
// colours, and are gone once cleared.
TEST_F(Figures, GuideCurvesAreDrawnOverTheirFaceUntilCleared)
{
    // The view is given pointers to these locals, so the guide curves are cleared before the test
    // ends.
    SmCompositeCurve across, down;
    const nurbs::Spline a = nurbs::Spline::line({100, 50, 0}, {300, 50, 0});
    const nurbs::Spline b = nurbs::Spline::line({60, 20, 0}, {60, 220, 0});
    across.addCurve(&a);
    down.addCurve(&b);
    // The vertices of the batches in a colour, as board points.
    const auto drawnIn = [](const GLWin::Capture& c, GLWin::Color colour) {
        const QRgb rgb = GLWin::qcolor(colour).rgb();
        std::vector<QPointF> points;
        for (const auto& batch : c.batches)
            if (batch.color == rgb)
                for (const auto& v : batch.vertices)
                    points.emplace_back(v[0], v[1]);
        return points;
    };
    const auto spans = [](const std::vector<QPointF>& points, QPointF from, QPointF to) {
        // Looks for one vertex within a unit of each end. The two may come from different batches
        // of the colour, and the points between them are not checked.
        bool start = false, end = false;
        for (const QPointF& p : points) {
            start = start || QLineF(p, from).length() < 1;
            end = end || QLineF(p, to).length() < 1;
        }
        return start && end;
    };

    // The position in the list is the place: the first is drawn red and the third yellow.
    // guideCurveCount() takes such a place, so 0 has one curve and 1, given as null, has none.
    view.setGuideCurves(0, {&across, nullptr, &down, nullptr});
    EXPECT_EQ(view.guideCurveFace(), 0);
    EXPECT_EQ(view.guideCurveCount(0), 1);
    EXPECT_EQ(view.guideCurveCount(1), 0);
    const GLWin::Capture shown = capture();
    EXPECT_TRUE(spans(drawnIn(shown, GLWin::Red), QPointF(100, 50), QPointF(300, 50)));
    EXPECT_TRUE(spans(drawnIn(shown, GLWin::Yellow), QPointF(60, 20), QPointF(60, 220)));

    view.clearGuideCurves();
    EXPECT_EQ(view.guideCurveFace(), -1);
    const GLWin::Capture cleared = capture();
    EXPECT_FALSE(spans(drawnIn(cleared, GLWin::Red), QPointF(100, 50), QPointF(300, 50)));
    EXPECT_FALSE(spans(drawnIn(cleared, GLWin::Yellow), QPointF(60, 20), QPointF(60, 220)));
}

TEST_F(Figures, LaserCarvingTakesItsLaserColour)
{
    Carving* c = rastered(straightPath(0, 10, 64));
    c->laserSettings.op = LaserSettings::Cut;
    const QRgb laser = c->laserSettings.color(board->laserMaterial()).rgb();
    for (bool selected : {false, true}) {
        c->selected = selected;
        const GLWin::Capture cap = captureOf([&](TestBoardWin& v) {
            // Black is set as the current colour first, so any black in the outline would mean
            // that drawPath() had left the colour alone. The laser colour has to win whether the
            // carving is selected or not.
            v.setColor(GLWin::Black);
            v.drawPath(c);
        });
        // segments() takes a plain pointer but only reads through it, so casting away the const
        // changes nothing.
        EXPECT_FALSE(segments(cap, 1.5f, const_cast<QRgb*>(&laser)).empty()) << selected;
        QRgb black = QColor(Qt::black).rgb();
        EXPECT_TRUE(segments(cap, 1.5f, &black).empty()) << selected;
    }
}

TEST_F(Figures, TabEditingShowsTheRasterOutlineInsteadOfTheSmoothPath)
{
    Carving* c = drawn({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    // A distance point is what makes the route tool's drawing differ: it has its own cut, which
    // splits the outline into a full and a dashed part.
    c->addVertex(Vertex::DistancePoint, 2000);
    c->selected = true;
    c->currentCut = c->defaultCut;
    // The smooth path is drawn as line strips and the raster outline as separate lines of width
    // 1.5, so counting strips tells which of the two was used.
    auto strips = [&](const GLWin::Capture& cap) {
        int n = 0;
        for (const auto& b : cap.batches)
            n += b.mode == GL_LINE_STRIP;
        return n;
    };
    // The raster outline the face render leaves on a vector outline.
    auto* outline = new Path(1);
    c->genPath(outline, 1, 0.0, nullptr);
    c->pathList.clear();
    c->pathList.append(outline);
    c->dirty = false;
    host.tool = BoardTool::PointerTool;
    GLWin::Capture smooth = captureOf([&](TestBoardWin& v) { v.drawPath(c); });
    EXPECT_GT(strips(smooth), 0);
    EXPECT_TRUE(segments(smooth, 1.5f).empty());
    host.tool = BoardTool::RouteTool;
    GLWin::Capture raster = captureOf([&](TestBoardWin& v) { v.drawPath(c); });
    EXPECT_EQ(strips(raster), 0);
    // Full up to the point with its own cut, dashed after it.
    EXPECT_GT(segments(raster, 1.5f).size(), 300u);
}

TEST_F(Figures, StarPreviewStartsStraightAboveTheStartPoint)
{
    Carving* c = drawn({{100, 100}});
    host.tool = BoardTool::StarTool;
    view.starPoints = 5;
    // The pointer is 30 right of and 40 below the start point, so the outer radius is 50. Five
    // points and five notches make ten strokes; the first starts at (100, 50), above the centre
    // since y grows downwards, and the last ends there.
    view.rubberPixel.x = 130;
    view.rubberPixel.y = 140; // 50 away
    const std::vector<Segment> s = segments(captureOf([&](TestBoardWin& v) { v.drawToolPreview(c); }), 1.5f);
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0].x1, 100);
    EXPECT_EQ(s[0].y1, 50);
    EXPECT_EQ(s[9].x2, 100);
    EXPECT_EQ(s[9].y2, 50);
    // Points and notches alternate between the two radii.
    EXPECT_NEAR(std::hypot(s[1].x1 - 100, s[1].y1 - 100), 20, 1.0);
    // A zero count still draws a figure.
    view.starPoints = 0;
    // A count of zero is raised to three: a star of six strokes here, a polygon of three sides
    // below.
    EXPECT_EQ(segments(captureOf([&](TestBoardWin& v) { v.drawToolPreview(c); }), 1.5f).size(), 6u);
    host.tool = BoardTool::PolygonTool;
    view.polygonSides = 0;
    EXPECT_EQ(segments(captureOf([&](TestBoardWin& v) { v.drawToolPreview(c); }), 1.5f).size(), 3u);
}

TEST_F(Figures, CircleAndSquarePreviews)
{
    Carving* c = drawn({{100, 100}});
    host.tool = BoardTool::CircleTool;
    // The distance of 3.6 is rounded to a whole radius of 4, which the points of the strip must
    // then have.
    view.rubberPixel.x = 103.6;
    view.rubberPixel.y = 100;
    const GLWin::Capture circle = captureOf([&](TestBoardWin& v) { v.drawToolPreview(c); });
    int points = 0;
    for (const auto& b : circle.batches)
        if (b.mode == GL_LINE_STRIP)
            for (const auto& p : b.vertices) {
                EXPECT_NEAR(std::hypot(p[0] - 100, p[1] - 100), 4, 1e-3);
                ++points;
            }
    // Makes sure that the loop above had points to check; without a strip it would pass on
    // nothing.
    EXPECT_GT(points, 3);

    host.tool = BoardTool::SquareTool;
    // The pointer is 30 across and 20 up. The longer side sets the size and each direction keeps
    // its sign, so the corner opposite the start is (130, 70) and not (130, 80).
    view.rubberPixel.x = 130;
    view.rubberPixel.y = 80;
    std::set<std::pair<int, int>> corners;
    for (const Segment& s : segments(captureOf([&](TestBoardWin& v) { v.drawToolPreview(c); }), 1.5f))
        corners.insert({s.x1, s.y1});
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{100, 100}, {130, 100}, {130, 70}, {100, 70}}));
}

TEST_F(Figures, MarkersFollowTheTool)
{
    Carving* c = drawn({{100, 100}, {300, 100}, {300, 200}});
    Vertex* point = c->addVertex(Vertex::DistancePoint, 5000);
    // addVertex() can return null, and without a distance point the route tool's half of the test
    // would compare two empty sets.
    ASSERT_NE(point, nullptr);
    c->selected = true;
    for (int tool : {int(BoardTool::PointerTool), int(BoardTool::RouteTool)}) {
        host.tool = tool;
        capture();
        std::set<void*> marked;
        for (const auto& p : view.pickObjects())
            if (p.type == 2)
                marked.insert(p.data);
        std::set<void*> expected;
        // The two comparisons agree when a distance point meets the route tool, or another vertex
        // meets the pointer tool, so each tool marks exactly what the other leaves out.
        for (Vertex* v : c->vertices())
            if ((v->vertexType == Vertex::DistancePoint) == (tool == BoardTool::RouteTool))
                expected.insert(v);
        EXPECT_EQ(marked, expected) << tool;
    }
}

TEST_F(Figures, EndPointsOnlyAndFixedVertices)
{
    Carving* open = drawn({{100, 100}, {300, 100}, {300, 200}});
    Carving* closed = drawn({{500, 100}, {700, 100}, {700, 300}, {500, 300}}, true);
    open->selected = closed->selected = true;
    // An open figure has a first and a last point to mark; the closed one has no ends, so none of
    // its vertices may appear.
    view.options.endPointsOnly = true;
    capture();
    std::set<void*> marked;
    for (const auto& p : view.pickObjects())
        if (p.type == 2)
            marked.insert(p.data);
    const QList<Vertex*> ends = ofType(open, Vertex::OutlinePoint);
    EXPECT_EQ(marked, (std::set<void*>{ends.first(), ends.last()}));

    view.options.endPointsOnly = false;
    // A vertex loses its marker only when it is held in both directions. The last one is held
    // along x alone and can still be dragged along y.
    ends.first()->allowX = ends.first()->allowY = false;
    ends.last()->allowX = false; // still free in y
    capture();
    marked.clear();
    for (const auto& p : view.pickObjects())
        if (p.type == 2)
            marked.insert(p.data);
    EXPECT_FALSE(marked.count(ends.first()));
    EXPECT_TRUE(marked.count(ends.last()));
}

TEST_F(Figures, EachMarkerRegistersItsPickTypeAndData)
{
    auto* arc = new Carving(board.get(), 0, Carving::VectorOutline);
    Vertex* a = arc->addVertex(100, 100, Vertex::OutlinePoint, Vertex::ArcForm, Vertex::PlainJoin, nullptr);
    arc->addVertex(300, 100, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // The centre halfway between the two ends makes a half circle of radius 100. The form and the
    // centre belong to the vertex the arc starts from, so its picks carry `a`.
    ASSERT_TRUE(a->setCenter(200, 100, false, nullptr));
    arc->updateCarving(0);
    auto* bez = new Carving(board.get(), 0, Carving::VectorOutline);
    Vertex* b = bez->addVertex(100, 400, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin, nullptr);
    Vertex* b2 = bez->addVertex(300, 400, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // The control point leaving `b` and the one arriving at `b2` are registered under different
    // types, each with the vertex it is stored on: 17 with `b`, 16 with `b2`.
    b->setNextBezierControlPoint(150, 350, nullptr);
    b2->setPrevBezierControlPoint(250, 350, nullptr);
    bez->updateCarving(0);
    // Both figures are selected, so they share one scaling box; a box for each would double the
    // counts of handles and rings below.
    arc->selected = bez->selected = true;
    capture();
    const auto found = picks();
    struct Case {
        int type;
        void* data;
    };
    const Case cases[] = {{2, a}, {12, a}, {14, a}, {2, b}, {17, b}, {16, b2}};
    for (const Case& k : cases)
        EXPECT_TRUE(found.count({k.type, k.data})) << k.type;
    // The box around the two figures: eight handles and their wider rings.
    int handles = 0, rings = 0;
    for (const auto& p : view.pickObjects()) {
        handles += p.type == 15;
        rings += p.type == 21;
    }
    EXPECT_EQ(handles, 8);
    EXPECT_EQ(rings, 8);
    bool radius = false;
    // The radius is a text label and not a marker, so it is looked up among the view's labels,
    // with the arc's vertex as its data.
    for (const GLWin::Label* l : view.labels())
        radius |= l->pickType == 13 && l->data == a && l->text.startsWith(QStringLiteral("R="));
    EXPECT_TRUE(radius);
}

TEST_F(Figures, TabMarkersAndTheCutDirectionHandle)
{
    Carving* c = drawn({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    c->selected = true;
    // The update placed the cut's tabs already; the carving owns that list.
    ASSERT_NE(c->placedTabs, nullptr);
    *c->placedTabs = {TykMath::Point2d(200, 100), TykMath::Point2d(300, 150)};
    host.tool = BoardTool::EditTabsTool;
    view.hoverTabCarving = c;
    // Index 1 is the second tab in the list, at (300, 150).
    view.hoverTabIndex = 1;
    const GLWin::Capture cap = capture();
    const auto found = picks();
    // A tab's pick data is its index cast to a pointer, so the first tab has null as its data.
    // Type 23 stands beside the tabs with null data of its own.
    EXPECT_TRUE(found.count({22, nullptr}));
    EXPECT_TRUE(found.count({22, reinterpret_cast<void*>(intptr_t(1))}));
    EXPECT_TRUE(found.count({23, nullptr}));
    // Under this tool the selected figure's vertices are not offered for picking.
    EXPECT_FALSE(found.count({2, ofType(c, Vertex::OutlinePoint).first()}));
    // The marks are told apart by position; those of the box handles are skipped. The tab under
    // the pointer is drawn 1.6 times as large as the other.
    float hovered = 0, other = 0;
    for (const auto& m : cap.marks)
        if (!m.handle && m.x == 300 && m.y == 150)
            hovered = m.size;
        else if (!m.handle && m.x == 200 && m.y == 100)
            other = m.size;
    EXPECT_FLOAT_EQ(hovered, 1.6f * other);
}

TEST_F(Figures, CornerAnglesTakeTheSmallerArcUnlessTheConstraintIsLarger)
{
    view.options.viewLabels = true;
    host.labels = true;
    // Measured 270 degrees at the middle corner.
    Carving* c = drawn({{400, 400}, {400, 300}, {300, 300}});
    c->selected = true;
    // The angle arc is the only kind of strip looked for, by its width of 0.5. The longest one is
    // taken, and its number of points stands for the length of the arc.
    auto arcPoints = [](const GLWin::Capture& cap) {
        size_t n = 0;
        for (const auto& b : cap.batches)
            if (b.mode == GL_LINE_STRIP && b.lineWidth == 0.5f)
                n = std::max(n, b.vertices.size());
        return n;
    };
    auto angleLabel = [&] {
        for (const GLWin::Label* l : view.labels())
            if (l->pickType == 5)
                return l->text;
        return QString();
    };
    // Without a constraint the label gives the smaller side, 360 - 270 = 90.
    size_t smaller = arcPoints(capture());
    EXPECT_EQ(angleLabel(), QStringLiteral("90.0"));
    const QList<Vertex*> o = ofType(c, Vertex::OutlinePoint);
    // The arc runs from the constraint's first point round to its third.
    auto* k = new AngleCons(o[2], o[1], o[0], new ConsValue(200), nullptr);
    // A constraint that isn't active would be passed over, and the label would stay at 90.
    k->active = true;
    constraints.push_back(k);
    size_t larger = arcPoints(capture());
    EXPECT_EQ(angleLabel(), QStringLiteral("200.0"));
    // 20 units of radius: a quarter turn against three quarters.
    EXPECT_GT(smaller, 50u);
    EXPECT_GT(larger, 2 * smaller);
}

TEST_F(Figures, ClosestEdgeByDirection)
{
    // References: origin (0, 0), centre (768, 512), far corner (1536, 1024).
    struct Case {
        double x, y;
        int direction;
        int kind; // anchor kind of the expected reference
        double distance;
    };
    // Direction 1 measures along x and 2 along y; 0 takes the nearer of the two, as for (900,
    // 500), 132 from the centre along x but 12 along y. Direction 3 stays with the origin: (1500,
    // 1000) gives 1000, although the far corner is only 24 away along y.
    const Case cases[] = {
        {100, 900, 1, Board::AnchorOrigin, 100},     {1400, 900, 1, Board::AnchorFarCorner, 136},
        {700, 900, 1, Board::AnchorCentre, 68},      {100, 1000, 2, Board::AnchorFarCorner, 24},
        {100, 30, 0, Board::AnchorOrigin, 30},       {1500, 1000, 3, Board::AnchorOrigin, 1000},
        {384, 900, 1, Board::AnchorOrigin, 384}, // equal to the centre's: the earlier stays
        {900, 500, 0, Board::AnchorCentre, 12},
    };
    for (const Case& c : cases) {
        // Both outputs start at values no case expects, so one that is left unwritten fails the
        // check.
        ConsPoint* p = nullptr;
        Dim d = -1;
        const Dim r = BoardWin::closestEdge(board.get(), 0, c.x, c.y, c.direction, &p, &d);
        EXPECT_EQ(p, board->anchorPoint(c.kind, 0)) << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_DOUBLE_EQ(d, c.distance) << c.x << "," << c.y << " dir " << c.direction;
        EXPECT_DOUBLE_EQ(r, c.distance);
    }
}

TEST_F(Figures, AdvAttachKeepsTheFirstOfEqualOutlineVertices)
{
    Carving* c = drawn({{100, 200}, {100, 300}});
    const QList<Vertex*> o = ofType(c, Vertex::OutlinePoint);
    // The slot keeps the best attachment from one call to the next, and advAttach() returns
    // whether the vertex given took its place.
    BoardWin::AdvCons slot;
    EXPECT_TRUE(view.advAttach(o[0], 1, &slot));
    // Both points lie at x 100, so the second is no closer than the first and the slot stays as it
    // was.
    EXPECT_FALSE(view.advAttach(o[1], 1, &slot));
    EXPECT_EQ(slot.vertex, o[0]);
    EXPECT_EQ(slot.point, board->anchorPoint(Board::AnchorOrigin, 0));
    EXPECT_DOUBLE_EQ(slot.dist, 100);
    // A midpoint at the same distance takes an outline vertex's place.
    Vertex* mid = ofType(c, Vertex::MidPoint).first();
    EXPECT_TRUE(view.advAttach(mid, 1, &slot));
    EXPECT_EQ(slot.vertex, mid);
}

TEST_F(Figures, DistConstraintAndAttachmentTables)
{
    ConsPoint a(0, 0), b(10, 0), fixedPoint(0, 0, true);
    struct Case {
        int axis;
        double value;
        BoardWin::VCType type;
        bool found;
    };
    // Read as rules: VCZeroX wants axis 1 and VCZeroY axis 2, each with a value of 0. VCZeroXY
    // takes a zero along a single axis but not axis 0, and VCBoth takes axis 0 with a value other
    // than zero.
    const Case cases[] = {
        {2, 0, BoardWin::VCZeroY, true},  {1, 0, BoardWin::VCZeroY, false}, {1, 0, BoardWin::VCZeroX, true},
        {1, 5, BoardWin::VCZeroX, false}, {2, 0, BoardWin::VCZeroXY, true}, {0, 0, BoardWin::VCZeroXY, false},
        {0, 7, BoardWin::VCBoth, true},   {1, 7, BoardWin::VCBoth, false},
    };
    for (const Case& k : cases) {
        ConsValue v(k.value);
        // The constraint is found through its two points alone, so it is made anew for each row
        // and gone before the next. It is declared after its value and so destroyed before it.
        DistanceCons d(&a, &b, &v, k.axis, nullptr);
        d.active = true;
        EXPECT_EQ(BoardWin::distConstraint(&a, &b, k.type) == &d, k.found) << k.axis << " " << k.value;
        // Sharing one point isn't enough: the constraint has to join exactly the two points asked
        // for, and it has to be active.
        EXPECT_EQ(BoardWin::distConstraint(&a, &fixedPoint, k.type), nullptr);
        d.active = false;
        EXPECT_EQ(BoardWin::distConstraint(&a, &b, k.type), nullptr);
    }

    Carving* one = drawn({{100, 100}, {200, 100}});
    Carving* two = drawn({{400, 100}, {500, 100}});
    Vertex* p = ofType(one, Vertex::OutlinePoint)[0];
    Vertex* q = ofType(one, Vertex::OutlinePoint)[1];
    Vertex* r = ofType(two, Vertex::OutlinePoint)[0];
    struct Row {
        ConsPoint* a;
        ConsPoint* b;
        bool active, valueFixed;
        const char* name;
        bool attachment;
    };
    // An attachment is active, has a value that is fixed or named, and leads from a figure's
    // vertex to another figure or to a fixed point. Two vertices of one figure don't count, nor do
    // two points that belong to no figure.
    const Row rows[] = {
        {p, r, true, true, "", true},           {p, r, false, true, "", false},  {p, r, true, false, "", false},
        {p, r, true, false, "gap", true},       {p, q, true, true, "", false},   {p, &fixedPoint, true, true, "", true},
        {&a, &b, true, true, "", false},
    };
    for (const Row& w : rows) {
        ConsValue v(50, w.valueFixed);
        v.name = QString::fromLatin1(w.name);
        DistanceCons d(w.a, w.b, &v, 1, nullptr);
        d.active = w.active;
        EXPECT_EQ(BoardWin::isVertexAttachment(&d), w.attachment)
            << w.active << w.valueFixed << w.name << (w.b == q) << (w.b == &fixedPoint);
    }
}

TEST_F(Figures, ShortSpansTurnTheirArrowsOutwards)
{
    auto arrowTips = [&](int length) {
        const GLWin::Capture cap = captureOf(
            [&](TestBoardWin& v) { v.drawSpan(0, 0, length, 0, GLWin::Green, QString(), BoardWin::AlignSecond, 3, nullptr); });
        // All strokes of width 2 come in drawing order: the span first, then the arrow at its
        // start. The end of s[1] therefore lies right of 0 when the arrow opens into the span and
        // left of 0 when it is turned outwards.
        std::vector<Segment> s = segments(cap, 2);
        // The span, then two strokes at each end.
        EXPECT_EQ(s.size(), 5u);
        // A wrong number of strokes gives 0, which is neither above nor below zero, so both checks
        // of the caller fail instead of reading past the end.
        return s.size() == 5 ? s[1].x2 : 0;
    };
    EXPECT_GT(arrowTips(100), 0);
    EXPECT_LT(arrowTips(10), 0);
}

TEST_F(Figures, SpanLabelsSitByTheirQuadrant)
{
    const QString text = QStringLiteral("1.5");
    capture(); // a full pass makes the view's label fonts
    ASSERT_NE(view.labelFont, nullptr);
    // `a` is the gap between the span's end and the text. The anchor is the text's lower left
    // corner with y growing downwards, which is why a label below its end adds the full height and
    // one beside it only half.
    const int w = int(std::lround(view.labelFont->width(text, 1.0f))), h = view.labelFont->height(), a = 5;
    struct Case {
        int x2, y2;
        BoardWin::TextAlign align;
        int lx, ly;
    };
    const Case cases[] = {
        {100, 0, BoardWin::AlignSecond, 100 + a, h / 2},       // right
        {0, -100, BoardWin::AlignSecond, -w / 2, -100 - a},    // up the screen
        {-100, 0, BoardWin::AlignSecond, -100 - w - a, h / 2}, // left
        {0, 100, BoardWin::AlignSecond, -w / 2, 100 + h + a},  // down
        {100, 0, BoardWin::AlignFirst, -w - a, h / 2},         // the first end faces left
        {100, 0, BoardWin::AlignMiddle, 50 - w / 2, h + a},
        {0, 100, BoardWin::AlignMiddle, a, 50 + h / 2},
    };
    for (const Case& c : cases) {
        captureOf([&](TestBoardWin& v) { v.drawSpan(0, 0, c.x2, c.y2, GLWin::Green, text, c.align, 3, nullptr); });
        // Each case draws in a pass of its own, so the label of the case before must be gone.
        ASSERT_EQ(view.labels().size(), 1u);
        const GLWin::Label* l = view.labels().front();
        EXPECT_EQ(int(l->anchorX), c.lx) << c.x2 << "," << c.y2 << " " << c.align;
        EXPECT_EQ(int(l->anchorY), c.ly) << c.x2 << "," << c.y2 << " " << c.align;
        EXPECT_EQ(l->color, QColor(Qt::green));
        EXPECT_EQ(l->pickType, 3);
    }
}

TEST_F(Figures, GroupBoxCountsAndHandleAnchors)
{
    Carving* rect = drawn({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    rect->selected = true;
    capture();
    EXPECT_EQ(view.groupBox.count, 1);
    ASSERT_EQ(view.groupBox.carvings.size(), 1);
    BoardWin::GroupBox& box = view.groupBox;
    EXPECT_NEAR(box.left, 100, 0.5);
    // y grows downwards, so the bottom of the box is its largest y.
    EXPECT_NEAR(box.bottom, 200, 0.5);
    struct Case {
        int handle;
        double ax, ay;
    };
    // Handles are named by their angle, clockwise from the top, and the anchor is the opposite
    // side: 90 is the right edge and anchors at x 100. An edge handle leaves the other coordinate
    // as passed in, so handle 0 keeps x 250.
    const Case cases[] = {{0, 250, 200}, {45, 100, 200}, {90, 100, 150}, {135, 100, 100},
                          {180, 250, 100}, {225, 300, 100}, {270, 300, 150}, {315, 300, 200}};
    for (const Case& c : cases) {
        box.initScale(c.handle, 250, 150);
        EXPECT_NEAR(box.anchorX, c.ax, 0.5) << c.handle;
        EXPECT_NEAR(box.anchorY, c.ay, 0.5) << c.handle;
        EXPECT_FALSE(box.anchorXFixed);
    }
    rect->hCentered = true;
    box.initScale(90, 300, 150);
    // A figure centred on the face can only grow evenly about the face's middle, so that replaces
    // the opposite edge as the anchor and is marked as fixed.
    EXPECT_DOUBLE_EQ(box.anchorX, board->faceWidth(0) / 2);
    EXPECT_TRUE(box.anchorXFixed);
    rect->hCentered = false;

    rect->selected = false;
    Carving* zig = drawn({{100, 400}, {150, 500}, {200, 400}});
    zig->selected = true;
    capture();
    // The count is not the number of figures: one closed rectangle gave 1, and one open zigzag
    // gives 2.
    EXPECT_EQ(view.groupBox.count, 2);
}

TEST_F(Figures, ScalingThroughTheSolver)
{
    Carving* rect = drawn({{100, 100}, {300, 100}, {300, 200}, {100, 200}}, true);
    rect->selected = true;
    capture();
    BoardWin::GroupBox& box = view.groupBox;
    // scale() is given this history, so that the moves it makes can be taken back together.
    Undo* undo = board->undoHistory();
    ASSERT_NE(undo, nullptr);
    const QList<Vertex*> o = ofType(rect, Vertex::OutlinePoint);
    auto xs = [&] {
        QList<double> out;
        for (Vertex* v : o)
            out.append(v->x());
        return out;
    };
    const QList<double> before = xs();

    // Onto the anchor: refused, logged, nothing moved.
    {
        LogCapture log;
        // The right edge handle anchors at x 100. Dragging it there makes the factor (100 - 100) /
        // (300 - 100) = 0, which would flatten the figure for good.
        box.initScale(90, 300, 150);
        EXPECT_FALSE(box.scale(300, 150, 100, 150, false, undo, nullptr));
        EXPECT_TRUE(log.contains(QStringLiteral(
            "GroupBox::scale: refusing a zero scale factor -- it would collapse 1 figure(s) onto a point")));
    }
    EXPECT_EQ(xs(), before);

    // The right edge out to 400: the left edge stays.
    undo->checkPoint(QStringLiteral("Scale"));
    box.initScale(90, 300, 150);
    // The factor along x is (400 - 100) / (300 - 100) = 1.5. The pointer's y doesn't change, so y
    // is not scaled.
    ASSERT_TRUE(box.scale(300, 150, 400, 150, false, undo, nullptr));
    EXPECT_NEAR(o[0]->x(), 100, 0.5);
    EXPECT_NEAR(o[1]->x(), 400, 0.5);
    EXPECT_NEAR(o[1]->y(), 100, 0.5);
    // One undo step puts every vertex back.
    ASSERT_TRUE(undo->undo(nullptr, false));
    const QList<double> after = xs();
    for (int i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 0.01);
}

TEST_F(Figures, AFixedVertexBecomesTheAnchor)
{
    Carving* c = drawn({{100, 100}, {200, 200}, {300, 100}});
    const QList<Vertex*> o = ofType(c, Vertex::OutlinePoint);
    // The middle point at x 200 can't move, so it has to be the anchor in place of the left edge.
    o[1]->setReadOnly(true, nullptr);
    c->selected = true;
    capture();
    BoardWin::GroupBox& box = view.groupBox;
    box.initScale(90, 300, 150);
    // Measured from the held point the factor is (400 - 200) / (300 - 200) = 2, so 100 goes to 0
    // and 300 to 400, while 200 stays. No undo history is given here.
    ASSERT_TRUE(box.scale(300, 150, 400, 150, false, nullptr, nullptr));
    EXPECT_TRUE(box.anchorXFixed);
    EXPECT_NEAR(box.anchorX, 200, 0.5);
    EXPECT_NEAR(o[0]->x(), 0, 0.5);
    EXPECT_NEAR(o[1]->x(), 200, 0.5);
    EXPECT_NEAR(o[2]->x(), 400, 0.5);

    // A second held point along x: x is not scaled and nothing is left to move.
    o[0]->setReadOnly(true, nullptr);
    // The figure now reaches from 0 to 400, so the handle is taken up at its new place. The points
    // held at 0 and 200 would need two anchors at once.
    box.initScale(90, 400, 150);
    EXPECT_FALSE(box.scale(400, 150, 500, 150, false, nullptr, nullptr));
    EXPECT_NEAR(o[2]->x(), 400, 0.5);
}

TEST_F(Figures, SelectedRectangleShowsWhiteOutlineAndYellowHandles)
{
    Carving* rect = drawn({{690, 460}, {840, 460}, {840, 560}, {690, 560}}, true);
    rect->selected = true;
    // Hidden to keep its pixels out of the white and yellow counts.
    view.setCubeShown(false);
    view.pass();
    const QImage image = view.renderPixmap(0, 0).toImage();
    ASSERT_FALSE(image.isNull());
    int white = 0;
    QImage yellow(image.size(), QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the mask has to be cleared. After that only zero or
    // not zero matters in it.
    yellow.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
            // The limits leave room for smoothed edges, and the low blue keeps white pixels out of
            // the yellow mask.
            if (c.red() > 180 && c.green() > 180 && c.blue() < 90)
                yellow.setPixel(x, y, 255);
        }
    EXPECT_GT(white, 50);
    // The yellow blobs: eight handles, and the smaller midpoint markers on the outline.
    std::vector<int> sizes;
    for (int y = 0; y < yellow.height(); ++y)
        for (int x = 0; x < yellow.width(); ++x) {
            if (qGray(yellow.pixel(x, y)) == 0)
                continue;
            int n = 0;
            std::vector<QPoint> stack{{x, y}};
            // A flood fill that counts the pixels of one blob, diagonal neighbours included. Each
            // pixel is cleared as it goes on the stack, so it is counted once and the outer loops
            // don't find the blob again.
            yellow.setPixel(x, y, 0);
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++n;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (yellow.rect().contains(q) && qGray(yellow.pixel(q)) != 0) {
                            yellow.setPixel(q, 0);
                            stack.push_back(q);
                        }
                    }
            }
            sizes.push_back(n);
        }
    int handles = 0;
    QString all;
    for (int n : sizes) {
        // 40 pixels separate the handles from the smaller midpoint markers; all sizes are printed
        // on failure, which shows where the limit would have to lie.
        handles += n >= 40;
        all += QString::number(n) + QLatin1Char(' ');
    }
    EXPECT_EQ(handles, 8) << all.toStdString();
}

TEST_F(Figures, AttachmentsShowTheirValueWithTheVariablesName)
{
    view.options.viewLabels = true;
    Carving* one = drawn({{100, 100}, {200, 100}});
    // The second figure starts 64 units right of the first one's end, which is the constraint's
    // value; at 128 units per inch the label reads 0.5.
    Carving* two = drawn({{264, 100}, {300, 200}});
    one->selected = true;
    Vertex* p = ofType(one, Vertex::OutlinePoint)[1];
    Vertex* q = ofType(two, Vertex::OutlinePoint)[0];
    auto* gap = new ConsValue(64, true);
    gap->name = QStringLiteral("gap");
    // Axis 1 ties the two points along x only, which leaves y open for the suggestion checked at
    // the end.
    auto* d = new DistanceCons(p, q, gap, 1, nullptr);
    d->active = true;
    constraints.push_back(d);
    const GLWin::Capture cap = capture();
    const GLWin::Label* label = nullptr;
    for (const GLWin::Label* l : view.labels())
        if (l->pickType == 3 && l->data == d)
            label = l;
    // The loop keeps the last match, and the checks below read through the pointer, so the test
    // has to stop here if there was none.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("gap=0.5"));
    EXPECT_EQ(label->color, QColor(Qt::yellow));
    // The span runs along x from the vertex to the other figure's x.
    bool span = false;
    for (const Segment& s : segments(cap, 2))
        span |= s.x1 == 200 && s.y1 == 100 && s.x2 == 264 && s.y2 == 100;
    EXPECT_TRUE(span);
    // Attached along x: the board reference is suggested along y only.
    int alongX = 0, alongY = 0;
    for (const GLWin::Label* l : view.labels()) {
        // Types 6 and 7 are the suggested references along x and along y, and their data is the
        // figure, not a vertex.
        alongX += l->pickType == 6 && l->data == one;
        alongY += l->pickType == 7 && l->data == one;
    }
    EXPECT_EQ(alongX, 0);
    EXPECT_EQ(alongY, 1);
}

TEST_F(Figures, ChevronsAndTheEqualReferenceMarker)
{
    Carving* c = drawn({{100, 100}, {300, 100}});
    c->selected = true;
    Vertex* v = ofType(c, Vertex::OutlinePoint)[1];
    view.hoverPoint = v;
    std::vector<Segment> chevrons;
    // Keeps the strokes that end within 7 units of the vertex and start within 14 of it along x,
    // which leaves out other lines of the same width.
    for (const Segment& s : segments(capture(), 2))
        if (std::abs(s.x2 - 300) <= 7 && std::abs(s.y2 - 100) <= 7 && std::abs(s.x1 - 300) <= 14)
            chevrons.push_back(s);
    // Four arrowheads of two strokes, each pointing at the vertex from 7 units off.
    EXPECT_EQ(chevrons.size(), 8u);
    view.hoverPoint = nullptr;

    host.tool = BoardTool::MakeEqualTool;
    // With two reference vertices the marker sits halfway between them, at ((100 + 300) / 2, 100).
    view.equalRefKind = 2;
    view.equalRefVertex = ofType(c, Vertex::OutlinePoint)[0];
    view.equalRefVertex2 = v;
    const GLWin::Capture cap = capture();
    int found = 0;
    for (const auto& m : cap.marks)
        if (!m.handle && m.x == 200 && m.y == 100)
            found += (m.size == 7.0f && m.color == GLWin::qcolor(GLWin::LightBlue).rgb()) ||
                     (std::abs(m.size - 3.15f) < 1e-4f && m.color == GLWin::qcolor(GLWin::Red).rgb());
    EXPECT_EQ(found, 2);
    view.equalRefKind = 0;
}
