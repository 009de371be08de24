// Figure construction, worked by hand: vertices, forms, centres, handles and
// shape constraints of each drawing tool's figure.
#include "EditorFixture.h"

#include "editor/EditorTools.h"

#include "views/ProfileFigurePath.h"

#include "constraints/CenterPt.h"
#include "constraints/Constraint.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace figuretest {

namespace {

using T = BoardTool;

// Draws each figure on a fresh board and checks the vertices, constraints and flags left on its
// carving. The view is never shown: the tests reach the figure builder directly, without mouse
// events, so coordinates are plain board units.
class Figures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Larger than the default board, so that the circle of radius 500 about (700, 500), which
        // reaches y = 1000, still fits.
        board = makeBoard(1536, 1024);
        view.setBoard(board);
    }

    // Each call overwrites result, so a test that draws twice must check result before its second
    // draw.
    Carving* draw(T::Tool tool, QPointF s, QPointF e) { return drawFigure(view, board, tool, s, e, &result); }
    static QList<Vertex*> ofType(const Carving* c, Vertex::Type type) { return pointsOfType(c, type); }

    // Counts the active constraints of one kind that can be reached from the carving's vertices
    // and from the radii of their arc centres.
    static int constraintsOfKind(const Carving* c, Constraint::ConsType kind)
    {
        // A constraint is listed at more than one variable it ties together; the set makes it
        // count once.
        QSet<const Constraint*> seen;
        const auto scan = [&](const ConsVar* var) {
            for (int i = 0; i < var->constraints.count; ++i)
                if (var->constraints.at(i)->kind == kind && var->constraints.at(i)->active)
                    seen.insert(var->constraints.at(i));
        };
        for (const Vertex* v : c->vertices()) {
            scan(v);
            // The radius is a variable of its own with its own constraint list, which a scan of
            // the vertices alone would miss.
            if (v->centerPt)
                scan(&v->centerPt->radius);
        }
        return int(seen.size());
    }

    TestEditor view;
    Board* board = nullptr;
    Vertex* result = nullptr;
};

// The ASSERT leaves only this helper, not the calling test, so a null vertex is reported here and
// the test carries on. Callers check the list size first, before they index into it.
void expectAt(const Vertex* v, double x, double y)
{
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->x(), x, 1e-6);
    EXPECT_NEAR(v->y(), y, 1e-6);
}

// The drag is dx = 30, dy = -10. The larger magnitude, 30, is used on both axes and each axis
// keeps its own sign, so the far corner is (130, 70) and not (130, 90).
TEST_F(Figures, SquareTakesTheLargerSideWithEachSign)
{
    Carving* c = draw(T::SquareTool, {100, 100}, {130, 90});
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 4);
    expectAt(v[0], 100, 100);
    expectAt(v[1], 100, 70);
    expectAt(v[2], 130, 70);
    expectAt(v[3], 130, 100);
    // The builder returns the corner diagonally opposite the anchor, which has index 2 because the
    // outline runs along y first.
    EXPECT_EQ(result, v[2]);
    EXPECT_TRUE(c->autoClose);
    EXPECT_EQ(constraintsOfKind(c, Constraint::Angle), 4);
    EXPECT_EQ(constraintsOfKind(c, Constraint::Distance), 4);
    EXPECT_DOUBLE_EQ(c->aspectRatio(), 1.0);
    for (Vertex* p : v)
        EXPECT_TRUE(p->keepAspect);

    // Equal magnitudes: the size comes from dy.
    Carving* d = draw(T::SquareTool, {500, 500}, {480, 520.005});
    const QList<Vertex*> w = outlinePoints(d);
    ASSERT_EQ(w.size(), 4);
    // Here dx = -20 takes the 20.005 of dy but keeps its minus sign: x = 479.995. The tolerance of
    // 1e-6 tells this from 480.
    expectAt(w[2], 500 - 20.005, 520.005);
}

// A figure may be built in two calls. With a start and no end, only the anchor vertex is made and
// null is returned; that null is not a failure.
TEST_F(Figures, RectangleWithoutAnEndOnlyAnchors)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    BoardPixel s;
    s.x = 10;
    s.y = 20;
    EXPECT_EQ(view.makeCarving(c, &s, nullptr, T::RectangleTool, false), nullptr);
    EXPECT_EQ(outlinePoints(c).size(), 1);
    BoardPixel e;
    e.x = 50;
    e.y = 60;
    // A null start means that the anchor already in the carving is used, so the second call adds
    // three corners to make four.
    Vertex* opposite = view.makeCarving(c, nullptr, &e, T::RectangleTool, false);
    expectAt(opposite, 50, 60);
    EXPECT_EQ(outlinePoints(c).size(), 4);
}

TEST_F(Figures, RoundedRectangleUnderTwiceTheRadiusGrows)
{
    // r = 0.5 inch = 64 units; a 50-unit wide drag becomes 2r + 0.01 wide.
    Carving* c = draw(T::RoundedRectangleTool, {100, 100}, {150, 300});
    const QList<Vertex*> p = outlinePoints(c);
    const QList<Vertex*> k = ofType(c, Vertex::ConstructionPoint);
    ASSERT_EQ(p.size(), 8);
    ASSERT_EQ(k.size(), 2);
    expectAt(k[0], 100, 100);
    // The width is raised to 2 x 64 + 0.01 = 128.01, which gives x = 100 + 128.01. The height of
    // 200 is large enough and stays.
    expectAt(k[1], 228.01, 300);
    EXPECT_EQ(result, k[1]);
    expectAt(p[0], 100, 164);
    expectAt(p[2], 164, 300);
    // 228.01 - 64 = 164.01. Without the extra 0.01 this vertex would fall on p[2] and the edge
    // between them would have no length.
    expectAt(p[3], 164.01, 300); // the top edge is 0.01 long
    // Lines and arcs alternate: a vertex holds the form of the segment that starts at it, so the
    // odd ones carry the corner arcs. The first arc runs from (100, 236) to (164, 300) about (164,
    // 236).
    for (int i : {1, 3, 5, 7}) {
        EXPECT_EQ(p[i]->form, Vertex::ArcForm) << i;
        EXPECT_TRUE(p[i]->isArcReversed()) << i;
        ASSERT_NE(p[i]->centerPt, nullptr) << i;
    }
    EXPECT_NEAR(p[1]->centerPt->x, 164, 1e-6);
    EXPECT_NEAR(p[1]->centerPt->y, 236, 1e-6);
}

TEST_F(Figures, RoundedRectangleTowardTheUpperLeftSpansItsBox)
{
    Carving* c = draw(T::RoundedRectangleTool, {600, 500}, {300, 200});
    const QList<Vertex*> k = ofType(c, Vertex::ConstructionPoint);
    ASSERT_EQ(k.size(), 2);
    expectAt(k[0], 600, 500);
    expectAt(k[1], 300, 200); // diagonally opposite the anchor, not sharing its x or y
    // Too small toward the upper left: the box grows away from the anchor.
    Carving* d = draw(T::ScallopedRectangleTool, {600, 500}, {580, 490});
    const QList<Vertex*> m = ofType(d, Vertex::ConstructionPoint);
    ASSERT_EQ(m.size(), 2);
    expectAt(m[0], 600, 500);
    // The drag of 20 x 10 is too small on both axes, so each is raised to 128.01 and keeps its
    // negative direction.
    expectAt(m[1], 600 - 128.01, 500 - 128.01);
    // Scallops: arcs not reversed, centred on the box corners.
    const QList<Vertex*> p = outlinePoints(d);
    ASSERT_EQ(p.size(), 8);
    EXPECT_FALSE(p[1]->isArcReversed());
    // The first arc sits at the corner with the smallest x and the largest y, as it does in the
    // rounded rectangle dragged the other way. The vertex order therefore does not start from the
    // anchor here.
    EXPECT_NEAR(p[1]->centerPt->x, 600 - 128.01, 1e-6);
    EXPECT_NEAR(p[1]->centerPt->y, 500, 1e-6);
}

// The radius is rounded to whole units but never below 1: a distance of 0.3 would round to 0 and
// put all the points on the centre.
TEST_F(Figures, CircleUnderHalfAUnitHasRadiusOne)
{
    Carving* c = draw(T::CircleTool, {200, 200}, {200.3, 200});
    const QList<Vertex*> q = outlinePoints(c);
    ASSERT_EQ(q.size(), 5);
    expectAt(q[0], 201, 200);
    expectAt(q[1], 200, 201);
    expectAt(q[4], 201, 200);
    // The fifth point already closes the outline, so closed is set and autoClose is not, the
    // reverse of the square, which relies on autoClose.
    EXPECT_TRUE(c->closed);
    EXPECT_FALSE(c->autoClose);
    EXPECT_EQ(result, ofType(c, Vertex::ConstructionPoint).first());
    EXPECT_FALSE(q[4]->allowX || q[4]->allowY);
    EXPECT_TRUE(q[0]->allowX && !q[0]->allowY);
    // 3.6 units away rounds to 4.
    Carving* d = draw(T::CircleTool, {500, 500}, {503.6, 500});
    expectAt(outlinePoints(d)[0], 504, 500);
}

// The drawn circle and Bezier oval close on a fifth point over the first: their paths go
// round once, whatever the size and place.
TEST_F(Figures, CircleAndOvalPathsGoRoundOnce)
{
    struct Case {
        T::Tool tool;
        QPointF centre, end;
        double length;
    } const cases[] = {
        {T::CircleTool, {200, 200}, {240, 200}, 2 * M_PI * 40},
        {T::CircleTool, {1200, 800}, {1200, 803}, 2 * M_PI * 3},
        {T::CircleTool, {700, 500}, {400, 900}, 2 * M_PI * 500},
        // Ellipses of half-axes 60 by 30 and 25 by 100 are about 290.7 and 428.9 round.
        {T::BezierOvalTool, {300, 300}, {360, 330}, 290.7},
        {T::BezierOvalTool, {900, 400}, {875, 500}, 428.9},
    };
    for (const Case& k : cases) {
        Carving* c = draw(k.tool, k.centre, k.end);
        ASSERT_NE(c, nullptr);
        SmPath* path = c->getSmPath();
        ASSERT_NE(path, nullptr);
        // Five points bound four curves. A closing segment added from the fifth point back to the
        // first would show up as a fifth curve.
        EXPECT_EQ(path->curveCount(), 4) << k.length;
        // The margin is half a percent, about 1.26 units for the radius of 40. It leaves room for
        // the rounded ellipse lengths and for Bezier curves that only approximate an arc, while a
        // second trip round would double the length.
        EXPECT_NEAR(path->length(), k.length, 0.005 * k.length) << k.length;
    }
}

TEST_F(Figures, FlatOvalHasHeightOneAndHandleOne)
{
    Carving* c = draw(T::BezierOvalTool, {200, 200}, {260, 200});
    const QList<Vertex*> q = outlinePoints(c);
    ASSERT_EQ(q.size(), 5);
    // The drag has no height, so the half-height is raised from 0 to 1 and the oval keeps an
    // inside.
    expectAt(q[1], 200, 201);
    double hx = 0, hy = 0;
    q[0]->getNextBezierControlPoint(hx, hy);
    EXPECT_NEAR(hx, 260, 1e-6);
    // The handle would be 1 x 0.5523 long; it is a whole unit instead, so it does not collapse
    // onto its vertex.
    EXPECT_NEAR(hy, 201, 1e-6);
    q[1]->getNextBezierControlPoint(hx, hy);
    EXPECT_NEAR(hx, 200 - 33, 1e-6); // 60 x 0.5523 = 33.14
    EXPECT_EQ(constraintsOfKind(c, Constraint::Midpoint), 2);
    EXPECT_TRUE(c->closed);
}

TEST_F(Figures, StarAndPolygonVertices)
{
    Carving* s = draw(T::StarTool, {200, 200}, {200, 100});
    const QList<Vertex*> v = outlinePoints(s);
    ASSERT_EQ(v.size(), 10);
    // The centre is shifted by half a unit to (200.5, 200.5), and the radius of 100 is measured
    // from there.
    expectAt(v[0], 200.5, 100.5); // straight above the centre
    // Outer and inner points alternate; the inner radius is 0.4 of the outer one, here 40.
    EXPECT_NEAR(std::hypot(v[1]->x() - 200.5, v[1]->y() - 200.5), 40, 1e-6);
    EXPECT_TRUE(s->autoClose);

    Carving* h = draw(T::PolygonTool, {0, 0}, {100, 0});
    const QList<Vertex*> p = outlinePoints(h);
    ASSERT_EQ(p.size(), 6);
    // The drag points right, yet the first vertex lies straight above the centre (0.5, 0.5): the
    // drag sets the radius, not the rotation.
    expectAt(p[0], 0.5, -99.5);
    EXPECT_EQ(constraintsOfKind(h, Constraint::Angle), 0);
}

// Checks that the builder turns the segment list of buildProfileFigurePath into vertices one for
// one. The list's own numbers are checked by hand in ProfileSegmentsByHand.
TEST_F(Figures, ProfilesMatchTheirSegments)
{
    struct Case {
        T::Tool tool;
        int arcs;
        // A yes or no, not a count: 1 when the figure has at least one Equal constraint.
        int equal;
    };
    for (const Case& k : {Case{T::ClassicOgeeTool, 2, 1}, Case{T::CoveTool, 1, 0}, Case{T::RomanOgeeTool, 2, 1},
                          Case{T::CoveAndBeadTool, 2, 1}}) {
        SCOPED_TRACE(int(k.tool));
        Carving* c = draw(k.tool, {300, 300}, {400, 360});
        const QList<ProfileSegment> segs = buildProfileFigurePath(k.tool, 300, 300, 100, 60);
        const QList<Vertex*> v = outlinePoints(c);
        // Each segment gives its start vertex, and the last one also its end. This must hold
        // before the loop indexes v by segment.
        ASSERT_EQ(v.size(), segs.size() + 1);
        int arcs = 0;
        for (int i = 0; i < segs.size(); ++i) {
            expectAt(v[i], segs[i].startX, segs[i].startY);
            EXPECT_EQ(v[i]->form, segs[i].arc ? Vertex::ArcForm : Vertex::LineForm);
            if (segs[i].arc) {
                ++arcs;
                ASSERT_NE(v[i]->centerPt, nullptr);
                EXPECT_NEAR(v[i]->centerPt->x, segs[i].centreX, 1e-6);
                EXPECT_NEAR(v[i]->centerPt->y, segs[i].centreY, 1e-6);
            }
        }
        expectAt(v.last(), 400, 360);
        EXPECT_EQ(result, v.last());
        EXPECT_EQ(arcs, k.arcs);
        EXPECT_EQ(constraintsOfKind(c, Constraint::Equal) > 0 ? 1 : 0, k.equal);
        if (k.tool == T::ClassicOgeeTool) {
            EXPECT_EQ(v[1]->join, Vertex::TangentJoin);
            // This is the (10, 6) ogee of the next test at ten times the size, so both radii are
            // 34.
            EXPECT_NEAR(v[0]->radius(), v[1]->radius(), 1e-6);
        }
    }
}

TEST_F(Figures, ProfileSegmentsByHand)
{
    // Cove from (0, 0) over (10, 10): one arc about (10, 0) of radius 10.
    QList<ProfileSegment> s = buildProfileFigurePath(T::CoveTool, 0, 0, 10, 10);
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].arc);
    EXPECT_DOUBLE_EQ(s[0].centreX, 10);
    EXPECT_DOUBLE_EQ(s[0].centreY, 0);
    // Classic ogee (10, 6): q = 136; centres (3.4, 0) and (6.6, 6), meeting at (5, 3).
    s = buildProfileFigurePath(T::ClassicOgeeTool, 0, 0, 10, 6);
    ASSERT_EQ(s.size(), 2);
    // The centre lies q / (4 x 10) = 3.4 along from the start, which is also the radius: from
    // (3.4, 0) to (5, 3) is the root of 1.6 squared + 3 squared = 3.4. The second arc mirrors it,
    // 10 - 3.4 = 6.6.
    EXPECT_DOUBLE_EQ(s[0].centreX, 3.4);
    EXPECT_DOUBLE_EQ(s[1].centreX, 6.6);
    EXPECT_DOUBLE_EQ(s[1].centreY, 6);
    EXPECT_DOUBLE_EQ(s[0].endX, 5);
    // Cove and bead (10, 6): b = 2.4, gy = 1.2; it ends at the end point.
    s = buildProfileFigurePath(T::CoveAndBeadTool, 0, 0, 10, 6);
    ASSERT_EQ(s.size(), 4);
    EXPECT_DOUBLE_EQ(s[0].endY, 1.2);
    // The heights add up: 1.2 + 2.4 = 3.6 for this centre, and another 2.4 reaches the end at 6.
    EXPECT_DOUBLE_EQ(s[1].centreY, 3.6);
    EXPECT_DOUBLE_EQ(s[3].endX, 10);
    EXPECT_DOUBLE_EQ(s[3].endY, 6);
    // No width: a straight segment, never an infinite centre.
    s = buildProfileFigurePath(T::CoveTool, 0, 0, 0, 10);
    ASSERT_EQ(s.size(), 1);
    EXPECT_FALSE(s[0].arc);
    // A tool that is not a profile gives an empty list, so a caller must not take the first
    // segment unchecked.
    EXPECT_TRUE(buildProfileFigurePath(T::SquareTool, 0, 0, 1, 1).isEmpty());
}

// Unlike the other figures, the start point leaves no vertex: only (200, 150) is added, and it is
// the one returned.
TEST_F(Figures, SmartBezierWithBothPointsAddsOnlyTheEnd)
{
    Carving* c = draw(T::SmartBezierTool, {100, 100}, {200, 150});
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 1);
    expectAt(v[0], 200, 150);
    EXPECT_EQ(result, v[0]);
}

TEST_F(Figures, ConnectedLinesContinueAtTheDrawingVertex)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    BoardPixel s, e;
    s.x = 10;
    s.y = 10;
    e.x = 50;
    e.y = 10;
    Vertex* second = view.makeCarving(c, &s, &e, T::ConnectedTool, false);
    ASSERT_NE(second, nullptr);
    // The caller sets drawVertex after the first line; the next call, given no start, continues
    // from it. From then on makeCarving moves it to the newest vertex itself.
    view.drawVertex = second;
    e.x = 50;
    e.y = 60;
    Vertex* third = view.makeCarving(c, nullptr, &e, T::ConnectedTool, false);
    expectAt(third, 50, 60);
    EXPECT_EQ(view.drawVertex, third);
    // The two lines share the vertex at (50, 10), so there are three points and not four.
    EXPECT_EQ(outlinePoints(c).size(), 3);
}

// The carving itself still exists for these tools, but it stays empty and the null result is the
// only sign that nothing was built.
TEST_F(Figures, ToolsWithoutABuilderAddNothing)
{
    for (T::Tool t : {T::SineTool, T::SpiralTool, T::KeyholeTool, T::MortiseTool, T::PointerTool, T::TextTool}) {
        Carving* c = draw(t, {10, 10}, {50, 50});
        EXPECT_EQ(result, nullptr) << int(t);
        EXPECT_TRUE(c->vertices().isEmpty()) << int(t);
    }
}

TEST_F(Figures, NamesOfNewCarvings)
{
    struct Case {
        T::Tool tool;
        const char* name;
    };
    for (const Case& k : {Case{T::SegmentsTool, "Line"}, Case{T::BezierTool, "Bezier"},
                          Case{T::SmartBezierTool, "Bezier"}, Case{T::BezierOvalTool, "Oval"},
                          Case{T::CoveAndBeadTool, "Cove and Bead"}, Case{T::KeyholeTool, "Keyhole"},
                          Case{T::SineTool, "Sine"}}) {
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        BoardEditor::setCarvingName(c, k.tool);
        // Only the beginning is compared, so a name may carry a suffix. Keyhole and Sine get names
        // here although no figure is built for them.
        EXPECT_TRUE(c->name.startsWith(QLatin1String(k.name))) << c->name.toStdString();
    }
}

TEST(EditorTools, TheToolTable)
{
    EXPECT_EQ(EditorTools::actionText(T::BezierOvalTool), QStringLiteral("Oval Tool"));
    EXPECT_EQ(EditorTools::actionText(T::KeyholeTool), QStringLiteral("Keyhole Function"));
    EXPECT_EQ(EditorTools::actionText(T::RouteTool), QStringLiteral("Edit Profile"));
    EXPECT_TRUE(EditorTools::actionText(T::AttachTool).isEmpty());
    EXPECT_TRUE(EditorTools::actionText(54).isEmpty());
    // These two tools fall back to the pointer, as in the fake host's setTool, while an unknown
    // number gives -1 and other tools map to themselves.
    EXPECT_EQ(EditorTools::effectiveTool(T::SineTool), T::PointerTool);
    EXPECT_EQ(EditorTools::effectiveTool(T::SpiralTool), T::PointerTool);
    EXPECT_EQ(EditorTools::effectiveTool(54), -1);
    EXPECT_EQ(EditorTools::effectiveTool(T::MakeEqualTool), T::MakeEqualTool);
}

} // namespace

} // namespace figuretest
