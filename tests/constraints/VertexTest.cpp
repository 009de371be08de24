// Vertices: construction, mirrored images tied through the face's centre
// lines, ellipse upkeep, outline queries and the undo of their own events.
#include "VertexFixture.h"

#include "constraints/CenterPt.h"
#include "constraints/DistanceCons.h"

#include "core/Dim.h"
#include "core/UndoEv.h"

#include <functional>

#include <cmath>
#include <cstring>

namespace {

// The fixture base supplies newCarving, board, val, pt and history. The mirror, ellipse, undo and
// copy suites below derive from this class, so a change to the shared setup reaches them too.
class VertexTest : public VertexFixture {};

TEST_F(VertexTest, OutlinePointsAloneAreSticky)
{
    FakeCarving* c = newCarving();
    Vertex* outline = c->add(1, 2);
    Vertex* mid = c->add(0, 0, Vertex::MidPoint);
    Vertex* centre = c->add(0, 0, Vertex::ConstructionPoint);
    // Adding without a role gives an outline point, and of the roles tried here that one alone
    // sticks. The handle hanging off a sticky vertex is not sticky itself.
    EXPECT_TRUE(outline->isSticky());
    EXPECT_FALSE(mid->isSticky());
    EXPECT_FALSE(centre->isSticky());
    EXPECT_FALSE(outline->prevHandle->isSticky());
    EXPECT_STREQ(outline->className, "Vertex");
    // The qualified name reads the stored coordinate. Vertex has its own x() that hides this field
    // and may rebuild the carving first, so tests that check stored values must avoid the call.
    EXPECT_EQ(outline->ConsPoint::x, 1);
    EXPECT_EQ(outline->ConsPoint::y, 2);
    EXPECT_TRUE(outline->autoHandles);
    // A new vertex at a position marks its carving and the board.
    EXPECT_TRUE(c->dirty);
    EXPECT_TRUE(board->modified);
}

TEST_F(VertexTest, DistancePointSitsOnTheOutlineWithItsOwnCut)
{
    FakeCarving* c = newCarving();
    Vertex v(c, Vertex::DistancePoint, 300);
    EXPECT_EQ(v.ConsPoint::x, 30);
    EXPECT_EQ(v.ConsPoint::y, 5);
    EXPECT_EQ(v.distance, 300);
    EXPECT_EQ(FakeCarving::cutToken(v.cut), 100);

    // Without an outline there is nothing to measure along, so the same distance of 300 now falls
    // back to the origin.
    c->hasOutline = false;
    Vertex lost(c, Vertex::DistancePoint, 300);
    EXPECT_EQ(lost.ConsPoint::x, 0);
    EXPECT_EQ(lost.ConsPoint::y, 0);
}

TEST_F(VertexTest, ReadingDerivedPointsRebuildsADirtyCarving)
{
    FakeCarving* c = newCarving();
    Vertex* outline = c->add(1, 1);
    Vertex* handle = c->add(2, 2, Vertex::RotationHandle);
    Vertex* along = c->add(3, 3, Vertex::DistancePoint);

    c->dirty = true;
    // An outline point is a source of the shape, not derived from it, so reading it leaves the
    // dirty carving alone. The handle read that follows is the first to pay for a rebuild.
    outline->x();
    EXPECT_EQ(c->rebuilds, 0);
    handle->x();
    EXPECT_EQ(c->rebuilds, 1);
    // The flag must be raised again because the handle's read has just rebuilt the carving and
    // cleared it.
    c->dirty = true;
    EXPECT_EQ(along->y(), 3);
    EXPECT_EQ(c->rebuilds, 2);

    c->dirty = true;
    // With refresh suppressed, a derived point answers without rebuilding even though the carving
    // is dirty, so the count stays at 2.
    board->suppressRefresh = true;
    along->x();
    EXPECT_EQ(c->rebuilds, 2);
}

TEST_F(VertexTest, AnUpdateReadingItsOwnHandleGetsTheHeldPosition)
{
    // A damaged outline can list a handle among its points: the update that
    // walks the outline reads it while the carving is still dirty.
    FakeCarving* c = newCarving();
    c->add(1, 1);
    Vertex* handle = c->add(2, 4, Vertex::RotationHandle);
    Vertex* along = c->add(3, 3, Vertex::DistancePoint);
    double seen = 0;
    // The lambda runs inside the carving's update and reads two derived points. Those reads must
    // return the held values, 2 + 3 = 5, since starting another update from here would recurse.
    c->duringUpdate = [&] { seen = handle->x() + along->y(); };

    c->dirty = true;
    EXPECT_EQ(handle->y(), 4);
    // A count of one shows that the nested reads started no rebuild of their own.
    EXPECT_EQ(c->rebuilds, 1);
    EXPECT_EQ(seen, 5);
    EXPECT_FALSE(c->dirty);
}

TEST_F(VertexTest, WalksAndEnds)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* m = c->add(5, 0, Vertex::MidPoint);
    Vertex* b = c->add(10, 0);
    Vertex* e = c->add(10, 10);
    m->prevLink = a;
    m->nextLink = b;
    // The midpoint lies between a and b in the list, so the walk has to pass over entries of other
    // roles to reach b.
    EXPECT_EQ(a->next(Vertex::OutlinePoint), b);
    EXPECT_EQ(e->prev(Vertex::OutlinePoint), b);
    // No construction point exists, so the walk runs off the end and reports null.
    EXPECT_EQ(a->next(Vertex::ConstructionPoint), nullptr);
    EXPECT_TRUE(a->isFirst());
    EXPECT_TRUE(e->isLast());
    EXPECT_FALSE(b->isFirst());
    EXPECT_FALSE(m->isFirst());

    // A closed ring that does not pass through the midpoint still ends.
    c->closed = true;
    // The closed flag was set by hand, so the vertices are updated here before the walks and end
    // queries are asked again.
    c->updateVertices(false);
    // The walk starts at a midpoint that the ring does not pass through. Waiting to meet the
    // starting vertex again would loop for ever, so it needs another way to stop.
    EXPECT_EQ(m->next(Vertex::ConstructionPoint), nullptr);
    EXPECT_EQ(a->next(Vertex::ConstructionPoint), nullptr);
    EXPECT_FALSE(a->isFirst());
    EXPECT_FALSE(e->isEndpoint());
}

TEST_F(VertexTest, EndpointUntilConnectedToAnotherFigure)
{
    FakeCarving* c = newCarving();
    FakeCarving* d = newCarving();
    c->add(0, 0);
    Vertex* end = c->add(10, 0);
    Vertex* other = d->add(10, 0);
    d->add(20, 0);
    EXPECT_TRUE(end->isEndpoint());
    EXPECT_TRUE(other->isEndpoint());

    // The two ends share the position (10, 0) but belong to different carvings. Sharing a position
    // was not enough above; the active zero distance is what joins them.
    auto* join = new DistanceCons(end, other, ConsValue::zero(), 0, nullptr);
    ASSERT_TRUE(join->activate(SolveThorough, nullptr));
    EXPECT_FALSE(end->isEndpoint());
    EXPECT_FALSE(other->isEndpoint());

    // A zero distance to a point that is not a vertex is no connection.
    join->remove(nullptr);
    // The earlier join has been removed first, so the result depends on this tie alone.
    auto* pin = new DistanceCons(end, pt(10, 0), ConsValue::zero(), 0, nullptr);
    ASSERT_TRUE(pin->activate(SolveThorough, nullptr));
    EXPECT_TRUE(end->isEndpoint());

    // Pattern carvings have no end points.
    FakeCarving* pattern = newCarving(1);
    EXPECT_FALSE(pattern->add(0, 0)->isEndpoint());
}

// A face 12 wide and 8 high: the vertical centre line at x 6, the horizontal at y 4.
class MirrorVertexTest : public VertexTest {
protected:
    void SetUp() override
    {
        VertexTest::SetUp();
        // Assigning the pointer destroys any board held before, so this must come ahead of every
        // carving a test makes. The 12 by 8 size is what the expected reflections below rest on.
        board = std::make_unique<FakeBoard>(12, 8);
    }
};

TEST_F(MirrorVertexTest, ReflectedInTheFaceAndTiedThroughTheCentreLine)
{
    FakeCarving* src = newCarving();
    Vertex* s = src->add(2, 1);
    FakeCarving* copy = newCarving();
    copy->mirrorOf(src, 1);
    // The copy has no outline point yet, so the mapping yields nothing.
    Vertex m(copy, s, 1, nullptr, nullptr);
    // Mirror 1 reflects x in the centre line at 6 and keeps y: 2 * 6 - 2 = 10.
    EXPECT_DOUBLE_EQ(m.ConsPoint::x, 10);
    EXPECT_DOUBLE_EQ(m.ConsPoint::y, 1);
    int xTies = 0;
    // The cast relies on every constraint of the image being a distance. Exactly one may act along
    // axis 1, since a second would tie x twice.
    for (int i = 0; i < m.constraints.count; ++i) {
        auto* d = static_cast<DistanceCons*>(m.constraints.at(i));
        EXPECT_TRUE(d->isActive());
        if (d->axis == 1)
            ++xTies;
    }
    EXPECT_EQ(xTies, 1);
    EXPECT_EQ(s->constraints.count, 2);

    // Moving the source from x 2 to 3 must push the image the other way, to 12 - 3 = 9. The
    // tolerance allows for the solver stopping close to the exact value.
    const D<double> moved = s->ConsPoint::move(D<double>(1, 0), SolveThorough, history());
    EXPECT_DOUBLE_EQ(moved.dx, 1);
    EXPECT_NEAR(m.ConsPoint::x, 9, 0.011);
    EXPECT_NEAR(m.ConsPoint::y, 1, 0.011);
}

TEST_F(MirrorVertexTest, MappedThroughTheSiblingsReferencePoint)
{
    FakeCarving* src = newCarving();
    Vertex* first = src->add(2, 1);
    Vertex* s = src->add(3, 3);
    FakeCarving* copy = newCarving();
    copy->mirrorOf(src, 2);
    copy->add(2, 7); // the image of the first point
    Vertex m(copy, s, 2, nullptr, nullptr);
    // The source lies (1, 2) from its first point. Mirror 2 flips y, giving (1, -2), and adding
    // that to the copy's first point (2, 7) gives (3, 5).
    EXPECT_DOUBLE_EQ(m.ConsPoint::x, 3);
    EXPECT_DOUBLE_EQ(m.ConsPoint::y, 5);
    (void)first;
}

TEST_F(MirrorVertexTest, OffsetCopiesFollowTheirOffsets)
{
    FakeCarving* src = newCarving();
    Vertex* s = src->add(2, 1);
    FakeCarving* copy = newCarving();
    copy->mirrorOf(src, 5);
    ConsValue* dx = val(3, true);
    ConsValue* dy = val(-1, true);
    Vertex m(copy, s, 5, dx, dy);
    // Mirror 5 shifts without reflecting: 2 + 3 = 5 and 1 - 1 = 0. After the source moves to (3,
    // 3), the same offsets give (6, 2).
    EXPECT_DOUBLE_EQ(m.ConsPoint::x, 5);
    EXPECT_DOUBLE_EQ(m.ConsPoint::y, 0);
    s->ConsPoint::move(D<double>(1, 2), SolveThorough, history());
    EXPECT_NEAR(m.ConsPoint::x, 6, 0.011);
    EXPECT_NEAR(m.ConsPoint::y, 2, 0.011);
}

TEST_F(MirrorVertexTest, ArcDirectionAndHandles)
{
    struct Case {
        int mirror;
        bool reversed;
        double prevX, prevY;
    };
    // The source's previous handle is (1, 2). Mirror 1 negates x, 2 negates y, 3 negates both and
    // 5 neither. One reflection reverses the arc's direction, while two cancel out, which is why 3
    // is not reversed.
    const Case cases[] = {{1, true, -1, 2}, {2, true, 1, -2}, {3, false, -1, -2}, {5, false, 1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mirror);
        FakeCarving* src = newCarving();
        Vertex* s = src->add(2, 1, Vertex::OutlinePoint, Vertex::ArcForm);
        s->prevHandle->set(1, 2, nullptr);
        s->nextHandle->set(-1, -2, nullptr);
        FakeCarving* copy = newCarving();
        copy->mirrorOf(src, k.mirror);
        Vertex m(copy, s, k.mirror, nullptr, nullptr);
        EXPECT_EQ(m.isArcReversed(), k.reversed);
        EXPECT_DOUBLE_EQ(m.prevHandle->x, k.prevX);
        EXPECT_DOUBLE_EQ(m.prevHandle->y, k.prevY);
        // The source's two handles are opposite, and reflection keeps them so; the next handle is
        // therefore the negated previous one.
        EXPECT_DOUBLE_EQ(m.nextHandle->x, -k.prevX);
        EXPECT_DOUBLE_EQ(m.nextHandle->y, -k.prevY);
        // The handles stay tied: the source's handle moving moves the image's.
        s->prevHandle->move(D<double>(1, 0), SolveThorough, nullptr);
        // Where x is mirrored, the image's handle moves against the source's. For mirror 1 it goes
        // from -1 to -2, for mirror 2 from 1 to 2.
        const double sign = (k.mirror == 1 || k.mirror == 3) ? -1 : 1;
        EXPECT_NEAR(m.prevHandle->x, k.prevX + sign, 0.011);
    }
}

TEST_F(MirrorVertexTest, CopiesTheSegmentDescriptionAndMidpointLinks)
{
    FakeCarving* src = newCarving();
    Vertex* a = src->add(1, 1);
    Vertex* b = src->add(3, 1);
    Vertex* mid = src->add(2, 1, Vertex::MidPoint);
    mid->prevLink = a;
    mid->nextLink = b;
    a->join = Vertex::TangentJoin;
    a->cornerStyle = 3;
    a->allowY = false;
    a->flags = 0x10 | Vertex::ArcReversed;
    a->cut = src->makeCut();

    FakeCarving* copy = newCarving();
    copy->mirrorOf(src, 1);
    Vertex* ca = new Vertex(copy, a, 1, nullptr, nullptr);
    // The images of a and b must be in the copy's list, in source order, before the midpoint's
    // image is built, because its links are expected to be these two entries.
    copy->list.append(ca);
    copy->list.append(new Vertex(copy, b, 1, nullptr, nullptr));
    Vertex cm(copy, mid, 1, nullptr, nullptr);
    EXPECT_EQ(ca->join, Vertex::TangentJoin);
    EXPECT_EQ(ca->cornerStyle, 3);
    EXPECT_FALSE(ca->allowY);
    EXPECT_EQ(ca->flags, Vertex::ArcReversed); // a line keeps the bit; the others start clear
    EXPECT_EQ(ca->cut, a->cut);
    EXPECT_EQ(cm.prevLink, copy->list[0]);
    EXPECT_EQ(cm.nextLink, copy->list[1]);
}

// An ellipse of semi-axes 4 along x and 2 along y about the origin.
class EllipseTest : public VertexTest {
protected:
    void SetUp() override
    {
        VertexTest::SetUp();
        c = newCarving();
        // Centre constraints are held back while the five outline points go in, so a half-built
        // shape is not tied to the centre.
        Vertex::suppressCenterConstraints(true);
        centre = c->add(0, 0, Vertex::ConstructionPoint);
        // The first and last outline points coincide at (4, 0), so five points bound four quarter
        // curves. Only the first is given the Bezier form.
        f1 = c->add(4, 0, Vertex::OutlinePoint, Vertex::BezierForm);
        v2 = c->add(0, 2);
        v3 = c->add(-4, 0);
        v4 = c->add(0, -2);
        v5 = c->add(4, 0);
        // The switch is static and would outlive this test, so it has to be turned off again here.
        Vertex::suppressCenterConstraints(false);
    }
    // Takes a ConsPoint so that it serves both handles, which hold offsets from their vertex, and
    // vertices, which hold positions. Reading the fields directly triggers no rebuild.
    static void expectOffset(const ConsPoint* h, double x, double y)
    {
        EXPECT_DOUBLE_EQ(h->x, x);
        EXPECT_DOUBLE_EQ(h->y, y);
    }
    FakeCarving* c = nullptr;
    Vertex* centre = nullptr;
    Vertex *f1 = nullptr, *v2 = nullptr, *v3 = nullptr, *v4 = nullptr, *v5 = nullptr;
};

TEST_F(EllipseTest, HandlesFollowTheAxesInWholeUnits)
{
    centre->changed();
    // 0.5523 x 2 = 1.105 and 0.5523 x 4 = 2.209 round to 1 and 2.
    expectOffset(f1->nextHandle, 0, 1);
    // At an end of the minor axis the handles run along the major one. The previous handle points
    // back towards f1 and the next towards v3, equal and opposite, so the curve passes smoothly.
    expectOffset(v2->prevHandle, 2, 0);
    expectOffset(v2->nextHandle, -2, 0);
    expectOffset(v3->prevHandle, 0, 1);
    expectOffset(v3->nextHandle, 0, -1);
    expectOffset(v4->prevHandle, -2, 0);
    expectOffset(v4->nextHandle, 2, 0);
    expectOffset(v5->prevHandle, 0, -1);
}

TEST_F(EllipseTest, AnOrdinaryEditOnlyRenewsTheHandles)
{
    // Turning the major axis without the solver leaves the minor axis alone.
    f1->ConsPoint::set(0, 4, nullptr);
    expectOffset(v2, 0, 2);
    EXPECT_DOUBLE_EQ(v4->ConsPoint::y, -2);
    // u = (0, 1), w = (-1, 0): P = 1.1 w and Q = 2.2 u.
    expectOffset(f1->nextHandle, -1, 0);
    // The previous handle of v2 follows the turned major axis, 2.2 along (0, 1) rounded to 2,
    // although v2 itself has not moved.
    expectOffset(v2->prevHandle, 0, 2);
}

TEST_F(EllipseTest, ASolverCommitKeepsTheMinorAxisPerpendicular)
{
    // The move takes f1 from (4, 0) to (0, 4), a quarter turn of the major axis. The minor axis
    // must turn with it, so (0, 2) becomes (-2, 0) and keeps its length of 2.
    const D<double> moved = f1->ConsPoint::move(D<double>(-4, 4), SolveInteractive, history());
    ASSERT_TRUE(moved.moved());
    expectOffset(f1, 0, 4);
    expectOffset(v2, -2, 0);
    expectOffset(v4, 2, 0);
    expectOffset(v3->prevHandle, -1, 0);
}

TEST_F(EllipseTest, OtherShapesAreLeftAlone)
{
    f1->form = Vertex::LineForm;
    centre->changed();
    // The handles were still zero after setup, so zero here means the centre's change wrote
    // nothing.
    expectOffset(f1->nextHandle, 0, 0);
    f1->form = Vertex::BezierForm;
    // The Bezier form is back, so the sixth outline point alone now stops the shape from counting
    // as an ellipse.
    c->add(8, 8);
    centre->changed();
    expectOffset(f1->nextHandle, 0, 0);
}

// In these tests undo(event, false) takes a change back and undo(event, true) applies it again, so
// each change is made by hand before its event is undone.
class VertexUndoTest : public VertexTest {};

TEST_F(VertexUndoTest, FieldEventsUndoAndRedo)
{
    FakeCarving* c = newCarving();
    Vertex* v = c->add(0, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    struct Case {
        UndoEvent* event;
        std::function<int()> read;
        int before;
        int after;
    };
    // Each event records a change already made: the field holds the new state.
    v->distance = 30;
    v->form = Vertex::BezierForm;
    v->join = Vertex::TangentJoin;
    v->cornerStyle = 2;
    v->flags = Vertex::ArcReversed;
    v->allowX = false;
    // The one-value events hold differences: distance 30 less 20 gives 10, and adding 20 restores
    // 30. Event 408 carries no value and flips the reversed bit either way. Event 415 holds the
    // old and new masks, with allowX as bit 0, allowY as bit 1 and keepAspect as bit 2, so
    // clearing allowX turns 7 into 6.
    const Case cases[] = {
        {new UndoEv1<int>(v, 400, 20), [&] { return v->distance; }, 10, 30},
        {new UndoEv1<int>(v, 405, 1), [&] { return int(v->form); }, 5, 6},
        {new UndoEv1<int>(v, 406, 2), [&] { return int(v->join); }, 1, 3},
        {new UndoEv1<int>(v, 414, 2), [&] { return v->cornerStyle; }, 0, 2},
        {new UndoEvent(v, 408), [&] { return v->flags; }, 0, Vertex::ArcReversed},
        {new UndoEv2<int, int>(v, 415, 7, 6),
         [&] { return int(v->allowX) | v->allowY << 1 | v->keepAspect << 2; }, 7, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.event->code);
        // Both marks are cleared for each case so that the checks prove this undo set them, not
        // the one before.
        c->dirty = false;
        board->modified = false;
        ASSERT_TRUE(v->undo(k.event, false));
        EXPECT_EQ(k.read(), k.before);
        EXPECT_TRUE(c->dirty);
        EXPECT_TRUE(board->modified);
        ASSERT_TRUE(v->undo(k.event, true));
        EXPECT_EQ(k.read(), k.after);
        // These events were not handed to a history, so the loop still owns them.
        delete k.event;
    }
}

TEST_F(VertexUndoTest, ListEventsPutTheVertexBackAndFreeDiscardedOnes)
{
    FakeCarving* c = newCarving();
    for (int i = 0; i < 6; ++i)
        c->add(i, 0);
    Vertex* v = c->list[1];
    // Moved from position 1 to position 4 of six: it lands at 3.
    c->list.move(1, 3);
    c->updateVertices(false);
    // The event's target of 4 counts positions while the vertex is still in the list. Taking it
    // out of position 1 shifts the later ones down, so redo has to insert at 3, and undo returns
    // it to 1.
    UndoEv2<int, int> moved(v, 403, 4, 1);
    ASSERT_TRUE(v->undo(&moved, false));
    EXPECT_EQ(c->list.indexOf(v), 1);
    ASSERT_TRUE(v->undo(&moved, true));
    EXPECT_EQ(c->list.indexOf(v), 3);

    // A removal with discard: undo puts it back, and once the removal can no
    // longer be undone the vertex is freed.
    Vertex* gone = c->list[2];
    c->list.removeAt(2);
    // Removing by hand takes all three steps, because undo checks inList to decide whether the
    // vertex may go back.
    gone->inList = false;
    c->updateVertices(false);
    // The event is on the heap because the history takes it over below. Its second value, true,
    // asks for the vertex to be discarded with it.
    auto* removal = new UndoEv2<int, bool>(gone, 404, 2, true);
    ASSERT_TRUE(gone->undo(removal, false));
    EXPECT_EQ(c->list.indexOf(gone), 2);
    EXPECT_TRUE(gone->inList);
    EXPECT_FALSE(gone->undo(removal, false)) << "already listed";
    // The vertex must be out of the list again before the history is cleared, since clearing frees
    // it.
    ASSERT_TRUE(gone->undo(removal, true));
    EXPECT_FALSE(gone->inList);
    EXPECT_FALSE(gone->undo(removal, true)) << "not listed";
    Undo* h = history();
    h->add(removal, true);
    h->clear();
    EXPECT_FALSE(ConsVar::isLive(gone));
}

TEST_F(VertexUndoTest, LinksCarvingsAndHandleSwaps)
{
    FakeCarving* c = newCarving();
    FakeCarving* other = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* b = c->add(4, 0);
    Vertex* m = c->add(2, 0, Vertex::MidPoint);
    m->prevLink = a;
    m->nextLink = b;
    // The event needs no values because a swap is its own inverse.
    UndoEvent swap(m, 409);
    ASSERT_TRUE(m->undo(&swap, false));
    EXPECT_EQ(m->prevLink, b);
    EXPECT_EQ(m->nextLink, a);

    // The new carving comes first and the old one second: redo moves the vertex to other, undo
    // back to c.
    UndoEv2<VertexCarving*, VertexCarving*> moved(a, 407, other, c);
    ASSERT_TRUE(a->undo(&moved, true));
    EXPECT_EQ(a->carving, other);
    ASSERT_TRUE(a->undo(&moved, false));
    EXPECT_EQ(a->carving, c);

    // Swapping handles reaches the vertex at the same index of every copy.
    FakeCarving* copy = newCarving();
    copy->mirrorOf(c, 1);
    // This vertex has index 0 in the copy, as a has in c, and the handle swap below finds it by
    // that match.
    Vertex* ca = copy->add(0, 0);
    ConsPoint* prev = a->prevHandle;
    ConsPoint* copyPrev = ca->prevHandle;
    UndoEvent handles(a, 413);
    ASSERT_TRUE(a->undo(&handles, false));
    // The handle objects themselves change places, not their coordinates, so the former previous
    // handle is now found as the next one.
    EXPECT_EQ(a->nextHandle, prev);
    EXPECT_EQ(ca->nextHandle, copyPrev);

    // Codes of the point part still work; unknown ones fail.
    UndoEv2<Dim, Dim> pos(a, 801, Dim(1), Dim(2));
    ASSERT_TRUE(a->undo(&pos, true));
    EXPECT_DOUBLE_EQ(a->ConsPoint::x, 1);
    UndoEvent unknown(a, 999);
    // An unknown code must be reported as a failure, so the caller can tell that nothing was
    // undone.
    EXPECT_FALSE(a->undo(&unknown, true));
}

TEST_F(VertexUndoTest, DestroyingAVertexFreesWhatItOwns)
{
    FakeCarving* c = newCarving();
    // The vertex is not put in the carving's list, so the test can delete it directly.
    auto* v = new Vertex(c, Vertex::OutlinePoint, 1.0, 1.0);
    v->form = Vertex::ArcForm;
    v->centerPt = new Vertex::CenterPt(v, 5, 5);
    v->horizBasePt = new ConsPoint(0, 0);
    // The addresses are saved now because the vertex cannot be read once it is deleted.
    ConsPoint* handle = v->prevHandle;
    Vertex::CenterPt* centre = v->centerPt;
    // The constraint takes its value from the centre's own radius and counts as registered without
    // being activated. It must go when the vertex does, or it would refer to freed points.
    auto* radius = new DistanceCons(centre, v, &centre->radius, 0, nullptr);
    (void)radius;
    EXPECT_EQ(Constraint::constraints().count, 1);
    delete v;
    EXPECT_FALSE(ConsVar::isLive(handle));
    EXPECT_FALSE(ConsVar::isLive(centre));
    EXPECT_EQ(Constraint::constraints().count, 0);
}

} // namespace

namespace {

class VertexCopyTest : public VertexTest {};

// Copying a figure's constraints reads the carvings' vertices and arc centres.
TEST_F(VertexCopyTest, ConstraintsFollowVerticesAndArcCentresByIndex)
{
    FakeCarving* from = newCarving();
    Vertex* a = from->add(0, 0);
    Vertex* s = from->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* b = from->add(20, 10);
    from->add(20, 20);
    // The value equals the present distance from (0, 0) to (20, 10), about 22.36, so activating it
    // need not move anything.
    auto* width = new DistanceCons(a, b, val(std::hypot(20, 10)), 0, nullptr);
    ASSERT_TRUE(width->activate(SolveThorough, nullptr));
    // The centre (10, 10) is 10 away from both s at (10, 0) and b at (20, 10), so it fits both
    // ends of the arc as they stand.
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));

    FakeCarving* to = newCarving();
    to->add(100, 0);
    Vertex* ts = to->add(110, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* tb = to->add(120, 10);
    to->add(120, 20);
    // The target arc gets its own centre beforehand, giving the copied radius constraints a point
    // to attach to at the same index.
    ts->centerPt = new Vertex::CenterPt(ts, 110, 10);
    EXPECT_EQ(to->pointAt(1), ts);
    EXPECT_EQ(to->arcCentreAt(1), ts->centerPt);
    EXPECT_EQ(to->arcCentreAt(0), nullptr);
    // The four outline points have indices 0 to 3, so 4 is past the end and yields null.
    EXPECT_EQ(to->pointAt(4), nullptr);

    // The loop below starts at this count so that it looks at the added constraints and leaves the
    // originals out of the tally.
    const int before = Constraint::constraints().count;
    Constraint::copy(*from, *to);
    int distances = 0;
    int radii = 0;
    const DynList<Constraint>& all = Constraint::constraints();
    for (int i = before; i < all.count; ++i) {
        const Constraint* k = all.at(i);
        ASSERT_EQ(k->kind, Constraint::Distance);
        EXPECT_TRUE(k->isActive());
        // Points 0 and 2 of the source correspond to points 0 and 2 here, so the width must join
        // the target's first point and tb.
        if (k->var(0) == to->list[0] && k->var(1) == tb)
            ++distances;
        if (k->var(0) == ts->centerPt && (k->var(1) == ts || k->var(1) == tb))
            ++radii;
    }
    EXPECT_EQ(distances, 1);
    // An arc has a radius at each end, so the centre is tied once to ts and once to tb.
    EXPECT_EQ(radii, 2);
}

} // namespace
