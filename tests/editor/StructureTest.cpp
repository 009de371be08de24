// Structure edits: removing, inserting and breaking vertices and figures,
// Bezier splits that keep the curve and undo exactly, and the Smart Bezier
// drawing commands.
#include "EditorFixture.h"

#include "carving/CarvingNodeIterator.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "core/Undo.h"
#include "curves/DoublePoint.h"
#include "curves/SplineUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace structuretest {

namespace {

using T = BoardTool;

// Each test gets a fresh board attached to the view and the host. The tests set the view's target
// fields by hand, call a command directly, then read the outline and the undo history back.
class Structure : public ::testing::Test {
protected:
    // The board has to exist first, since the view is given it and undo is taken from it. undo is
    // only a shortcut to the board's own history.
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
        host.active = &view;
        undo = board->undoHistory();
    }
    Carving* line(const QList<QPointF>& points, bool closed = false) { return makeOutline(board, points, closed); }
    // Walks root list 0 anew on each call, so the result shows the state after the latest edit,
    // undo or redo. The static_cast relies on the CarvingsOnly filter of the iterator.
    QList<Carving*> carvings() const
    {
        QList<Carving*> out;
        CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            out.append(static_cast<Carving*>(n));
        return out;
    }
    // Stands in for a mouse press by writing the pressed position straight into the view, in board
    // units. Splitting and breaking at the pointer take their place from it, so call this first.
    void pointer(double x, double y)
    {
        view.pressPixel.board = board;
        view.pressPixel.face = 0;
        view.pressPixel.x = x;
        view.pressPixel.y = y;
    }
    // Copies the coordinates out, so a list taken here stays usable after the vertices change or
    // go. QPointF's == allows for tiny rounding differences.
    static QList<QPointF> positions(const Carving* c)
    {
        QList<QPointF> out;
        for (Vertex* v : outlinePoints(c))
            out.append({v->x(), v->y()});
        return out;
    }

    FakeEditorHost host;
    TestEditor view;
    Board* board = nullptr;
    Undo* undo = nullptr;
};

TEST_F(Structure, RemovingAVertexOfATwoPointLineRemovesTheCarvingInTheSameStep)
{
    Carving* c = line({{100, 100}, {300, 100}});
    view.targetVertex = outlinePoints(c)[0];
    // The count is taken before the command, so exactly one more means that losing the vertex and
    // losing the carving share a single checkpoint. One remaining point makes no line, which is
    // why the carving goes too.
    const int before = undo->checkPointCount;
    view.delVertex();
    EXPECT_EQ(undo->checkPointCount, before + 1);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Remove Vertex"));
    EXPECT_TRUE(carvings().isEmpty());
    ASSERT_TRUE(undo->undo(nullptr, false));
    // The carving is found again through the list rather than through c, so the check does not
    // depend on undo bringing back the same object.
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_EQ(positions(carvings()[0]), (QList<QPointF>{{100, 100}, {300, 100}}));
}

TEST_F(Structure, BreakingAClosedRectangleAtACornerOpensItThere)
{
    Carving* c = line({{100, 100}, {100, 300}, {400, 300}, {400, 100}}, true);
    // Index 2 is (400, 300). The outline then runs from there over (400, 100) and (100, 100) to
    // (100, 300): the same four points, but three lines instead of four, because the side from
    // (100, 300) to (400, 300) is gone.
    view.targetVertex = outlinePoints(c)[2];
    view.breakVertex();
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Break Figure"));
    EXPECT_FALSE(c->autoClose);
    const QList<QPointF> p = positions(c);
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p.first(), QPointF(400, 300));
    EXPECT_EQ(p.last(), QPointF(100, 300));
    EXPECT_EQ(c->lineCount(), 3);
}

TEST_F(Structure, BreakingAnOpenLineInsideGivesTwoFiguresSharingThePoint)
{
    Carving* c = line({{100, 100}, {200, 150}, {300, 100}, {400, 150}});
    view.targetVertex = outlinePoints(c)[1];
    view.breakVertex();
    const QList<Carving*> all = carvings();
    ASSERT_EQ(all.size(), 2);
    // c keeps the part up to the break and a new carving takes the rest. The order of the two in
    // the list is not assumed, so the other one is whichever is not c.
    Carving* other = all[0] == c ? all[1] : all[0];
    EXPECT_EQ(positions(c), (QList<QPointF>{{100, 100}, {200, 150}}));
    EXPECT_EQ(positions(other), (QList<QPointF>{{200, 150}, {300, 100}, {400, 150}}));
    EXPECT_EQ(other->carvingType(), Carving::VectorOutline);
    EXPECT_FALSE(other->selected);

    // One step takes it all back.
    ASSERT_TRUE(undo->undo(nullptr, false));
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_EQ(positions(c).size(), 4);
}

TEST_F(Structure, AJoinedEndBreaksAQuarterInchApartOnEachAxis)
{
    Carving* a = line({{100, 100}, {200, 100}});
    Carving* b = line({{200, 100}, {300, 200}});
    Vertex* end = outlinePoints(a)[1];
    // A distance constraint of zero holds the two line ends together. It must be activated before
    // isConnected() reports the partner, and that is the state in which breaking pulls ends apart
    // instead of splitting a figure.
    auto* join = new DistanceCons(end, outlinePoints(b)[0], ConsValue::zero(), 0, undo);
    ASSERT_TRUE(join->activate(SolveThorough, undo));
    ASSERT_EQ(end->isConnected(), outlinePoints(b)[0]);
    view.targetVertex = end;
    view.breakVertex();
    EXPECT_EQ(end->isConnected(), nullptr);
    // At 128 units per inch a quarter inch is 32 units, so the targeted end moves from (200, 100)
    // to (232, 132). Its former partner stays at 200, and there are still just the two carvings.
    EXPECT_NEAR(end->x(), 232, 0.01);
    EXPECT_NEAR(end->y(), 132, 0.01);
    EXPECT_NEAR(outlinePoints(b)[0]->x(), 200, 0.01);
    EXPECT_EQ(carvings().size(), 2);
}

TEST_F(Structure, InsertingOnABezierKeepsTheCurveAndUndoesExactly)
{
    Carving* c = line({{100, 300}, {500, 300}});
    QList<Vertex*> v = outlinePoints(c);
    // The segment from v[0] to v[1] has to be a Bezier before its two handles are set: the next
    // handle of v[0] and the previous handle of v[1].
    ASSERT_TRUE(v[0]->_setForm(Vertex::BezierForm, false));
    v[0]->setNextBezierControlPoint(150, 100, nullptr);
    v[1]->setPrevBezierControlPoint(450, 500, nullptr);
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0;
    // The handles are read back instead of reusing the numbers passed in, so the reference curve
    // is built from what the vertices really hold.
    ASSERT_TRUE(v[0]->getNextBezierControlPoint(c1x, c1y));
    ASSERT_TRUE(v[1]->getPrevBezierControlPoint(c2x, c2y));
    const DoublePoint curve[4] = {{100, 300}, {c1x, c1y}, {c2x, c2y}, {500, 300}};
    QList<DoublePoint> dense;
    // The reference samples lie about 0.15 units apart near the ends, wider than the 0.01 allowed
    // below. The check works because the points line up: with the split at 0.3, sample i of the
    // first half falls on reference sample 24 * i, and in the second half on 1200 + 56 * i.
    // Changing the split position or either sample count can break that match.
    for (int i = 0; i <= 4000; ++i)
        dense.append(SplineUtil::eval(curve, i / 4000.0));
    const DoublePoint on = SplineUtil::eval(curve, 0.3);
    pointer(on.x, on.y);
    Vertex* added = view.splitCarving(c, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Insert Vertex"));
    v = outlinePoints(c);
    ASSERT_EQ(v.size(), 3);
    ASSERT_EQ(v[1], added);
    EXPECT_EQ(added->vertexType, Vertex::OutlinePoint);

    // Returns the four control points of both segments around the new vertex. It captures v by
    // reference, so v must hold three current points when it is called; that is why v is fetched
    // again after the redo.
    const auto halves = [&]() {
        QList<std::array<DoublePoint, 4>> out;
        for (int i = 0; i < 2; ++i) {
            double ax = 0, ay = 0, bx = 0, by = 0;
            v[i]->getNextBezierControlPoint(ax, ay);
            v[i + 1]->getPrevBezierControlPoint(bx, by);
            out.append({DoublePoint(v[i]->x(), v[i]->y()), DoublePoint(ax, ay), DoublePoint(bx, by),
                        DoublePoint(v[i + 1]->x(), v[i + 1]->y())});
        }
        return out;
    };
    const auto split = halves();
    for (const auto& half : split) {
        for (int i = 0; i <= 50; ++i) {
            const DoublePoint p = SplineUtil::eval(half.data(), i / 50.0);
            // Starts above any possible distance, then shrinks to the distance from this point to
            // the nearest reference sample.
            double best = 1e9;
            for (const DoublePoint& q : dense)
                best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
            EXPECT_LT(best, 0.01) << i;
        }
    }

    ASSERT_TRUE(undo->undo(nullptr, false));
    EXPECT_EQ(outlinePoints(c).size(), 2);
    ASSERT_TRUE(undo->redo(nullptr));
    v = outlinePoints(c);
    ASSERT_EQ(v.size(), 3);
    // Redo has to restore the handles as well as the vertex, so all four control points of each
    // half are compared with those from before the undo.
    const auto again = halves();
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(again[h][k].x, split[h][k].x, 1e-6) << h << k;
            EXPECT_NEAR(again[h][k].y, split[h][k].y, 1e-6) << h << k;
        }
}

TEST_F(Structure, InsertVertexTakesItsKindFromTheTool)
{
    struct Case {
        T::Tool tool;
        Vertex::Type expected;
    };
    // The same click at (200, 100), on the first line, gives a distance point with the route tool
    // and an outline point with the add vertex tool. Only the second raises the number of outline
    // points, from 3 to 4.
    for (const Case& k : {Case{T::RouteTool, Vertex::DistancePoint}, Case{T::AddVertexTool, Vertex::OutlinePoint}}) {
        host.tool = k.tool;
        Carving* c = line({{100, 100}, {300, 100}, {300, 300}});
        // The splitCarving() without arguments works on menuCarving, so it is set here along with
        // the pointer.
        view.menuCarving = c;
        pointer(200, 100);
        const qsizetype before = pointsOfType(c, k.expected).size();
        view.splitCarving();
        const QList<Vertex*> now = pointsOfType(c, k.expected);
        ASSERT_EQ(now.size(), before + 1) << k.tool;
        EXPECT_EQ(pointsOfType(c, Vertex::OutlinePoint).size(), k.expected == Vertex::OutlinePoint ? 4 : 3) << k.tool;
        bool found = false;
        for (Vertex* v : now)
            if (std::fabs(v->x() - 200) < 1 && std::fabs(v->y() - 100) < 1)
                found = true;
        EXPECT_TRUE(found) << k.tool;
        // Takes the figure away, so the next case does not meet an equal line at the same place.
        c->remove(false);
    }
}

TEST_F(Structure, BreakingAtThePointerInsertsAndBreaksInOneStep)
{
    Carving* c = line({{100, 100}, {300, 100}});
    pointer(200, 100);
    const int before = undo->checkPointCount;
    // The break needs a vertex at (200, 100), where the line has none, so one is inserted first.
    // Both edits count as one checkpoint under the break's name, and c keeps the half from (100,
    // 100).
    view.breakCarving(c);
    EXPECT_EQ(undo->checkPointCount, before + 1);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Break Figure"));
    const QList<Carving*> all = carvings();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(positions(c), (QList<QPointF>{{100, 100}, {200, 100}}));
}

TEST_F(Structure, UndoLastVertexTurnsTheNewLastLineIntoABezier)
{
    Carving* c = line({{100, 100}, {200, 200}, {300, 100}});
    // newFigure marks the figure being drawn. Once (300, 100) is removed, (200, 200) is the last
    // vertex: it takes the Bezier form and becomes drawVertex.
    view.newFigure = c;
    view.undoLastVertex();
    const QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[1]->form, Vertex::BezierForm);
    EXPECT_EQ(view.drawVertex, v[1]);
}

TEST_F(Structure, CancellingAFigureWithoutALineRemovesIt)
{
    // A single point has no line to keep, so cancelling deletes the carving. The second cancel
    // returns false because no figure is being drawn any more.
    Carving* c = line({{100, 100}});
    view.newFigure = c;
    EXPECT_TRUE(view.cancelAction());
    EXPECT_EQ(view.newFigure, nullptr);
    EXPECT_TRUE(carvings().isEmpty());
    EXPECT_FALSE(view.cancelAction());

    Carving* kept = line({{100, 100}, {200, 100}});
    // With one finished line, cancelling ends the drawing but leaves the carving on the board. It
    // also clears the pending attachment.
    view.newFigure = kept;
    view.attachPending = true;
    EXPECT_TRUE(view.cancelAction());
    EXPECT_FALSE(view.attachPending);
    EXPECT_EQ(carvings().size(), 1);
}

TEST_F(Structure, FormJoinAndArcDirectionEditsAreNamedSteps)
{
    Carving* c = line({{100, 100}, {300, 100}, {300, 300}});
    QList<Vertex*> v = outlinePoints(c);
    // Form and arc direction act on the vertex that starts the chosen segment, while the join
    // below acts on targetVertex. Each command reads its own field, so both have to be set.
    view.menuSegmentVertex = v[0];
    view.setForm(Vertex::ArcForm);
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Set Form"));
    EXPECT_EQ(v[0]->form, Vertex::ArcForm);
    // The direction is compared with its earlier value, so the test does not depend on which way a
    // new arc bends.
    const bool reversed = v[0]->isArcReversed();
    view.toggleArcDir();
    EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Toggle Arc"));
    EXPECT_NE(v[0]->isArcReversed(), reversed);
    view.targetVertex = v[1];
    if (v[1]->canIntersect(Vertex::TangentJoin)) {
        view.setIntersect(Vertex::TangentJoin);
        EXPECT_EQ(undo->lastCheckPoint(), QStringLiteral("Set Intersect"));
        EXPECT_EQ(v[1]->join, Vertex::TangentJoin);
    }
}

} // namespace

namespace {

TEST_F(Structure, ToggleIntersectSwitchesTheLastJoinOfTheFigureBeingDrawn)
{
    Carving* c = line({{100, 100}, {200, 200}, {300, 100}});
    QList<Vertex*> v = outlinePoints(c);
    for (Vertex* p : v)
        p->_setForm(Vertex::BezierForm, false);
    // With no figure being drawn, the command has nothing to act on and the join stays plain.
    view.toggleIntersect();
    EXPECT_EQ(v[2]->join, Vertex::PlainJoin);
    view.newFigure = c;
    // A smooth point at the end of the figure being drawn takes a tangent join.
    ASSERT_TRUE(v[2]->canIntersect(Vertex::TangentJoin));
    view.toggleIntersect();
    EXPECT_EQ(v[2]->join, Vertex::TangentJoin);
    view.toggleIntersect();
    EXPECT_EQ(v[2]->join, Vertex::PlainJoin);
}

TEST_F(Structure, ASmoothLastVertexTurnedIntoACornerGetsAShortNextHandleAlongItsTangent)
{
    host.tool = T::SmartBezierTool;
    Carving* c = line({{100, 100}, {200, 200}, {300, 100}});
    QList<Vertex*> v = outlinePoints(c);
    for (Vertex* p : v)
        p->_setForm(Vertex::BezierForm, false);
    view.newFigure = c;
    // A smooth point at the end of the figure being drawn takes a tangent join.
    ASSERT_TRUE(v[2]->canIntersect(Vertex::TangentJoin));
    v[2]->_setIntersect(Vertex::TangentJoin, true);
    // The expected handle length is 0.03 inch, or 3.84 units at 128 units per inch.
    const double reach = 0.03 * board->unitsPerInch();
    // In the first case the incoming handle (-30, 40) is 50 long. The new handle points the
    // opposite way, (30, -40) / 50 = (0.6, -0.8), which puts it at about (2.30, -3.07) from the
    // vertex. Zeros for the direction mean that only the length is checked.
    struct Case {
        const char* what;
        double prevX, prevY; // the incoming handle's offset
        double dirX, dirY;   // expected direction of the new next handle
    } const cases[] = {
        {"incoming handle gives the tangent", -30, 40, 0.6, -0.8},
        {"no handle: away from the next vertex along the outline", 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The previous pass left a plain join, so the tangent join is set again. The handles are
        // written after it, so the toggle starts from exactly these offsets.
        v[2]->_setIntersect(Vertex::TangentJoin, true);
        v[2]->prevHandle->x = k.prevX;
        v[2]->prevHandle->y = k.prevY;
        v[2]->nextHandle->x = 0;
        v[2]->nextHandle->y = 0;
        view.toggleIntersect();
        EXPECT_EQ(v[2]->join, Vertex::PlainJoin);
        double hx = 0, hy = 0;
        ASSERT_TRUE(v[2]->getNextBezierControlPoint(hx, hy));
        // The control point comes back in board coordinates while the handle fields hold offsets,
        // so the vertex position is subtracted first.
        EXPECT_NEAR(std::hypot(hx - v[2]->x(), hy - v[2]->y()), reach, 1e-6);
        if (k.dirX || k.dirY) {
            EXPECT_NEAR(hx - v[2]->x(), k.dirX * reach, 1e-6);
            EXPECT_NEAR(hy - v[2]->y(), k.dirY * reach, 1e-6);
        }
    }
    // Outside the Smart Bezier tool the join flips and the handles stay.
    host.tool = T::PointerTool;
    v[2]->_setIntersect(Vertex::TangentJoin, true);
    v[2]->nextHandle->x = 0;
    v[2]->nextHandle->y = 0;
    view.toggleIntersect();
    EXPECT_EQ(v[2]->join, Vertex::PlainJoin);
    EXPECT_EQ(v[2]->nextHandle->x, 0);
    EXPECT_EQ(v[2]->nextHandle->y, 0);
}

TEST_F(Structure, EndingTheSmartBezierToolReturnsToThePointerAndHidesHandles)
{
    Carving* c = line({{100, 100}, {200, 200}});
    view.newFigure = c;
    // With this flag set, ending the tool has to switch the handle display off again and clear the
    // flag itself.
    view.controlPointsBySession = true;
    view.options.viewControlPoints = true;
    host.tool = T::SmartBezierTool;
    view.endSmartBezierTool();
    EXPECT_EQ(view.newFigure, nullptr);
    EXPECT_FALSE(view.controlPointsBySession);
    EXPECT_FALSE(view.options.viewControlPoints);
    // Without the reset-tool option the tool stays; forced it goes.
    EXPECT_EQ(host.tool, T::SmartBezierTool);
    view.endTool(true);
    EXPECT_EQ(host.tool, T::PointerTool);
}

} // namespace

} // namespace structuretest
