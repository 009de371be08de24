// Vertex list editing: inserting, removing and moving vertices in their
// carving's list with undo, form and join changes across a mirror family, and
// the corner style and motion flags.
#include "EditFixture.h"

#include "constraints/DistanceCons.h"

#include "core/UndoEv.h"

namespace {

class VertexEditTest : public EditFixture {};

TEST_F(VertexEditTest, InsertedVertexIsFreedWhenItsUndoneInsertionIsDropped)
{
    EditCarving* c = figure({{0, 0}, {10, 0}});
    history()->checkPoint("add");
    // The vertex is built for the carving but is in no list until insert is called; an index of -1
    // puts it at the end.
    auto* v = new Vertex(c, Vertex::OutlinePoint, 20, 0);
    ASSERT_TRUE(v->insert(-1, true, true, true));
    EXPECT_FALSE(v->insert(0, true, true, true)); // already listed
    ASSERT_EQ(c->list.size(), 3);
    EXPECT_EQ(c->list.last(), v);
    EXPECT_TRUE(v->inList);
    EXPECT_EQ(c->list[1]->nextLink, v);

    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(c->list.size(), 2);
    EXPECT_FALSE(v->inList);
    // Undo only unlists the vertex. It has to stay alive while the undone insertion can still be
    // redone.
    EXPECT_TRUE(ConsVar::isLive(v));

    // A new edit drops the undone insertion, and the vertex with it.
    c->list[0]->setCornerStyle(1);
    EXPECT_FALSE(ConsVar::isLive(v));
}

TEST_F(VertexEditTest, RemovingWithDiscardTakesTheConstraintsAlongInOneStep)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}});
    Vertex* v = c->list[1];
    auto* d = new DistanceCons(c->list[0], v, val(10, true), 0, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    history()->checkPoint("remove");

    ASSERT_TRUE(v->remove(true, true, true));
    EXPECT_FALSE(v->remove(true, true, true));
    EXPECT_EQ(c->list.size(), 2);
    EXPECT_TRUE(v->constraints.isEmpty());
    EXPECT_FALSE(Constraint::isRegistered(d));
    EXPECT_EQ(c->list[0]->nextLink, c->list[1]);

    // One undo restores both the vertex and the constraint. The same pointers are compared
    // afterwards, so removal has to keep the two objects instead of deleting and rebuilding them.
    ASSERT_TRUE(history()->undo(nullptr, false));
    ASSERT_EQ(c->list.size(), 3);
    EXPECT_EQ(c->list[1], v);
    EXPECT_TRUE(Constraint::isRegistered(d));
    EXPECT_EQ(v->constraints.count, 1);
    EXPECT_EQ(c->list[0]->nextLink, v);
}

TEST_F(VertexEditTest, ReinsertPlacesTheVertexAndRecordsTheWayBack)
{
    struct Case {
        int from;
        int to;
        int lands;
        // The index the undo event stores for the way back, in the same terms as the argument of
        // reinsert. After 4 -> 1 the vertex sits at 1, and returning to 4 is a forward move that
        // needs 5, since taking the vertex out shifts the later ones down by one.
        int restoring;
    };
    // Moving forwards lands one before the index (the vertex left a hole).
    const Case cases[] = {{1, 4, 3, 1}, {4, 1, 1, 5}, {0, -1, 5, 0}, {2, 2, 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
        EditCarving* c = figure({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        const QList<Vertex*> before = c->list;
        Vertex* v = c->list[k.from];
        history()->checkPoint("reinsert");
        ASSERT_TRUE(v->reinsert(k.to, true, true));
        EXPECT_EQ(c->list.indexOf(v), k.lands);
        // The event holds both indexes: value1 the one asked for, even when it is -1, and value2
        // the one that restores the old order.
        auto* e = dynamic_cast<UndoEv2<int, int>*>(history()->events.last());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, 403);
        EXPECT_EQ(e->value1, k.to);
        EXPECT_EQ(e->value2, k.restoring);
        ASSERT_TRUE(history()->undo(nullptr, false));
        EXPECT_EQ(c->list, before);
        ASSERT_TRUE(history()->redo(nullptr));
        EXPECT_EQ(c->list.indexOf(v), k.lands);
    }
}

TEST_F(VertexEditTest, FormChangeOnAMirrorCopyIsOneStepOfTheWholeFamily)
{
    EditCarving* master = figure({{0, 0}, {10, 0}, {10, 10}});
    EditCarving* copyA = figure({{20, 0}, {30, 0}, {30, 10}});
    EditCarving* copyB = figure({{40, 0}, {50, 0}, {50, 10}});
    copyA->mirrorOf(master, 1);
    copyB->mirrorOf(master, 2);
    history()->checkPoint("form");

    // The change is asked of a copy, yet the master and the other copy must follow, and the one
    // undo below must return all three to lines.
    ASSERT_TRUE(copyA->list[1]->_setForm(Vertex::BezierForm, true));
    for (EditCarving* c : {master, copyA, copyB})
        EXPECT_EQ(c->list[1]->form, Vertex::BezierForm);

    ASSERT_TRUE(history()->undo(nullptr, false));
    for (EditCarving* c : {master, copyA, copyB})
        EXPECT_EQ(c->list[1]->form, Vertex::LineForm);
}

TEST_F(VertexEditTest, FormAndJoinValidation)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {20, 0}, {30, 5}});
    Vertex* v = c->list[1];
    const int before = events();
    // A tangent join needs a curve on one side.
    EXPECT_FALSE(v->_setIntersect(Vertex::TangentJoin, true));
    EXPECT_EQ(v->join, Vertex::PlainJoin);
    EXPECT_EQ(events(), before);

    ASSERT_TRUE(v->_setForm(Vertex::BezierForm, true));
    ASSERT_TRUE(v->_setIntersect(Vertex::TangentJoin, true));
    // Still a Bezier on the leaving side: the join stays.
    ASSERT_TRUE(v->_setForm(Vertex::BezierForm, true));
    EXPECT_EQ(v->join, Vertex::TangentJoin);
    // Back to a line between lines: the tangent join goes.
    ASSERT_TRUE(v->_setForm(Vertex::LineForm, true));
    EXPECT_EQ(v->join, Vertex::PlainJoin);

    // Only outline points of drawn figures take forms and joins.
    EditCarving* pattern = newCarving(1);
    Vertex* corner = pattern->add(0, 0);
    pattern->add(5, 0);
    EXPECT_FALSE(corner->_setForm(Vertex::ArcForm, true));
    // Even the plain join is refused here, so the answer depends on the carving's type and not on
    // the join asked for.
    EXPECT_FALSE(corner->canIntersect(Vertex::PlainJoin));
}

TEST_F(VertexEditTest, ChangingAFormRenewsTheSegmentsMidpoint)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}});
    Vertex* v = c->list[0];
    v->setMidpoint(false);
    ASSERT_NE(v->midpoint, nullptr);
    // The old midpoint is kept by pointer because it is still read after the form change: it must
    // be unlisted by then, but not deleted.
    Vertex* old = v->midpoint;
    EXPECT_DOUBLE_EQ(old->x(), 5);

    // A Bezier segment carries no midpoint.
    ASSERT_TRUE(v->_setForm(Vertex::BezierForm, true));
    EXPECT_EQ(v->midpoint, nullptr);
    EXPECT_FALSE(old->inList);
    ASSERT_TRUE(v->_setForm(Vertex::LineForm, true));
    ASSERT_NE(v->midpoint, nullptr);
    EXPECT_TRUE(v->midpoint->inList);
}

TEST_F(VertexEditTest, CornerStyleBelongsToTheMaster)
{
    EditCarving* master = figure({{0, 0}, {10, 0}});
    EditCarving* copy = figure({{20, 0}, {30, 0}});
    copy->mirrorOf(master, 1);
    // The style set through the copy is written to the master's vertex at the same position, and
    // the copy's own field keeps its 0.
    copy->list[1]->setCornerStyle(2);
    EXPECT_EQ(master->list[1]->cornerStyle, 2);
    EXPECT_EQ(copy->list[1]->cornerStyle, 0);
    const int before = events();
    master->list[1]->setCornerStyle(2);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexEditTest, MotionFlagsAreRecordedAsPackedBits)
{
    EditCarving* c = figure({{0, 0}});
    Vertex* v = c->list[0];
    v->allowMotion(true, false, false, history());
    auto* e = dynamic_cast<UndoEv2<int, int>*>(history()->events.last());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, 415);
    // Bit 1 stands for motion in x and bit 2 for motion in y. The vertex starts with both, so the
    // old state is 1 + 2 = 3, and the new one, x alone, is 1. Here value1 holds the old state and
    // value2 the new.
    EXPECT_EQ(e->value1, 3);
    EXPECT_EQ(e->value2, 1);
    const int before = events();
    v->allowMotion(true, false, false, history());
    EXPECT_EQ(events(), before);
}

TEST_F(VertexEditTest, ReparentRefusesListedVerticesAndOtherKinds)
{
    EditCarving* a = figure({{0, 0}});
    EditCarving* b = figure({{5, 5}});
    EditCarving* pattern = newCarving(1);
    Vertex* v = a->list[0];
    EXPECT_TRUE(v->reparent(a));
    EXPECT_FALSE(v->reparent(b)); // still listed
    history()->checkPoint("move");
    ASSERT_TRUE(v->remove(true, true, false));
    // The pattern is of another type than the drawn figures, so it is refused even for a vertex no
    // longer listed.
    EXPECT_FALSE(v->reparent(pattern));
    ASSERT_TRUE(v->reparent(b));
    EXPECT_EQ(v->carving, b);
    // Removal and reparenting both follow the same checkpoint, so one undo returns the vertex to
    // its first carving and back into its list.
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_EQ(v->carving, a);
    EXPECT_TRUE(v->inList);
}

} // namespace
