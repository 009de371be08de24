// Bezier handles: reading and setting them, tangency across a tangent join,
// the hidden handles of lines and arcs, re-deriving them around a vertex, and
// mirroring them; a move onto a position frees its temporary target.
#include "VertexFixture.h"

#include "constraints/CenterPt.h"

#include <cmath>

namespace {

class VertexHandlesTest : public VertexFixture {
protected:
    static void expectOffset(const ConsPoint* h, double x, double y, double tolerance = 0.011)
    {
        EXPECT_NEAR(h->x, x, tolerance);
        EXPECT_NEAR(h->y, y, tolerance);
    }
};

TEST_F(VertexHandlesTest, OpenEndsHaveNoOuterHandles)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* b = c->add(30, 0);
    Vertex* e = c->add(60, 0);
    a->prevHandle->set(5, 5, nullptr);
    e->nextHandle->set(5, 5, nullptr);
    Vertex::fixBezierControlPts(a);
    Vertex::fixBezierControlPts(e);
    expectOffset(a->prevHandle, 0, 0);
    expectOffset(e->nextHandle, 0, 0);
    // Missing handles of a line sit at its thirds.
    expectOffset(a->nextHandle, 10, 0);
    expectOffset(b->prevHandle, -10, 0);
    double x = 0, y = 0;
    EXPECT_FALSE(a->getPrevBezierControlPoint(x, y));
    EXPECT_TRUE(a->getNextBezierControlPoint(x, y));
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST_F(VertexHandlesTest, HiddenHandlesOfLinesAndArcs)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* s = c->add(30, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* n = c->add(40, 10);
    Vertex::fixHiddenControlPts(a, s);
    expectOffset(a->nextHandle, 10, 0);
    expectOffset(s->prevHandle, -10, 0);
    // An arc with an unset centre is handled as its chord.
    Vertex::fixHiddenControlPts(s, n);
    expectOffset(s->nextHandle, 10.0 / 3, 10.0 / 3);
    // About (30, 10): tangent at each end, as long as the radius, aimed along the arc.
    ASSERT_TRUE(s->setCenter(30, 10, true, nullptr));
    expectOffset(s->nextHandle, 10, 0);
    expectOffset(n->prevHandle, 0, -10);
}

TEST_F(VertexHandlesTest, TangentBeziersWithoutHandlesGetShortOnes)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    Vertex* b = c->add(100, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    c->add(200, 100);
    b->join = Vertex::TangentJoin;
    b->autoHandles = false;
    ASSERT_TRUE(b->fixBezierTangent());
    // A tenth of the distance to the next point (141.4), towards its incoming
    // control point (the point itself here).
    expectOffset(b->nextHandle, 10, 10);
    expectOffset(b->prevHandle, -10, -10);
    EXPECT_TRUE(b->autoHandles);
    (void)a;
}

TEST_F(VertexHandlesTest, TheIncomingHandleTurnsOppositeAndKeepsItsLength)
{
    FakeCarving* c = newCarving();
    c->add(0, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    Vertex* b = c->add(100, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    c->add(200, 100);
    b->join = Vertex::TangentJoin;
    b->prevHandle->set(0, 40, nullptr);
    b->nextHandle->set(3, 4, nullptr);
    b->updateTangentBezPoint(true, true);
    expectOffset(b->prevHandle, -24, -32);
    expectOffset(b->nextHandle, 3, 4);

    // An absent outgoing handle is made opposite the incoming one.
    b->nextHandle->set(0, 0, nullptr);
    b->updateTangentBezPoint(true, true);
    EXPECT_NEAR(b->nextHandle->x * -32 - b->nextHandle->y * -24, 0, 0.05);
}

TEST_F(VertexHandlesTest, ABezierContinuesTheSegmentBeforeIt)
{
    // After a line: along the line, a third of its length when absent.
    FakeCarving* c = newCarving();
    c->add(0, 0);
    Vertex* b = c->add(10, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    c->add(20, 10);
    b->join = Vertex::TangentJoin;
    b->updateTangentBezPoint(true, false);
    expectOffset(b->nextHandle, 10.0 / 3, 0);

    // After an arc about (10, 10) arriving at (10, 0): perpendicular to the radius.
    FakeCarving* d = newCarving();
    Vertex* a = d->add(0, 10, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* e = d->add(10, 0, Vertex::OutlinePoint, Vertex::BezierForm);
    d->add(30, 10);
    ASSERT_TRUE(a->setCenter(10, 10, true, nullptr, false));
    e->join = Vertex::TangentJoin;
    e->nextHandle->set(0, 0, nullptr);
    e->updateTangentBezPoint(true, false);
    expectOffset(e->nextHandle, std::hypot(10, 10) / 3, 0);
}

TEST_F(VertexHandlesTest, SettingAHandleGoesThroughTheHistory)
{
    FakeCarving* c = newCarving();
    Vertex* v = c->add(10, 10);
    c->add(40, 10);
    v->nextHandle->set(5, 0, nullptr);
    Undo* h = history();
    v->setNextBezierControlPoint(15, 10, nullptr);
    EXPECT_FALSE(v->autoHandles);
    EXPECT_TRUE(h->events.isEmpty()) << "setting a handle where it is records nothing";

    h->checkPoint(QStringLiteral("drag"));
    v->setNextBezierControlPoint(20, 13, nullptr);
    expectOffset(v->nextHandle, 10, 3);
    ASSERT_TRUE(h->undo(nullptr, false));
    expectOffset(v->nextHandle, 5, 0);
    ASSERT_TRUE(h->redo(nullptr));
    expectOffset(v->nextHandle, 10, 3);

    v->setPrevBezierControlPoint(7, 10, nullptr);
    expectOffset(v->prevHandle, -3, 0);
}

TEST_F(VertexHandlesTest, FixingAMidpointFixesTheOutlineAroundIt)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* b = c->add(30, 0);
    Vertex* m = c->add(15, 0, Vertex::MidPoint);
    m->prevLink = a;
    m->nextLink = b;
    m->fixControlPts();
    expectOffset(a->nextHandle, 10, 0);
    expectOffset(b->prevHandle, -10, 0);
    expectOffset(m->nextHandle, 0, 0);
}

TEST_F(VertexHandlesTest, FlipAndReflect)
{
    FakeCarving* c = newCarving();
    Vertex* v = c->add(10, 10);
    v->nextHandle->set(3, 4, nullptr);
    v->prevHandle->set(-3, -4, nullptr);
    ASSERT_TRUE(v->flipBezControlPoints(true));
    expectOffset(v->nextHandle, -3, 4);
    expectOffset(v->prevHandle, 3, -4);
    ASSERT_TRUE(v->flipBezControlPoints(false));
    expectOffset(v->nextHandle, -3, -4);
    // Across the diagonal: (x, y) becomes (y, x).
    const double u = 1 / std::sqrt(2.0);
    ASSERT_TRUE(v->reflectBezControlPoints(u, u));
    expectOffset(v->nextHandle, -4, -3);
    expectOffset(v->prevHandle, 4, 3);

    // A handle pinned by a constant cannot be flipped.
    v->nextHandle->setReadOnly(true, nullptr);
    EXPECT_FALSE(v->flipBezControlPoints(true));
}

TEST_F(VertexHandlesTest, TheTemporaryTargetOfAMoveIsFreed)
{
    ConsPoint* p = pt(0, 0);
    const size_t before = ConsVar::liveVars().size();
    ASSERT_TRUE(ConsPoint::moveToXY(p, 4, 5, SolveInteractive, nullptr));
    EXPECT_EQ(ConsVar::liveVars().size(), before);
    EXPECT_DOUBLE_EQ(p->x, 4);

    // With a history the removed join keeps its target for redo, until the
    // history lets the join go.
    Undo* h = history();
    h->checkPoint(QStringLiteral("move"));
    ASSERT_TRUE(ConsPoint::moveToXY(p, 6, 7, SolveInteractive, h));
    EXPECT_EQ(ConsVar::liveVars().size(), before + 1);
    ASSERT_TRUE(h->undo(nullptr, false));
    EXPECT_DOUBLE_EQ(p->x, 4);
    h->clear();
    EXPECT_EQ(ConsVar::liveVars().size(), before);

    // A refused move frees its target as well.
    p->setReadOnly(true, nullptr);
    EXPECT_FALSE(ConsPoint::moveToXY(p, 1, 1, SolveInteractive, h));
    h->clear();
    EXPECT_EQ(ConsVar::liveVars().size(), before);
    EXPECT_EQ(Constraint::constraints().count, 0);
}

} // namespace
