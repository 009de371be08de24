// Undo of variable changes and constraint steps on a document history.
#include "ConsFixture.h"

#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

namespace {

class ConstraintUndoTest : public ConsFixture {};

// A point that counts its change notifications.
class CountingPoint : public ConsPoint {
public:
    CountingPoint(double x, double y) : ConsPoint(x, y) {}
    void changed() const override { ++notified; }
    mutable int notified = 0;
};

// The codes of a history's own changes, check points left out.
QList<int> codes(const Undo& history)
{
    QList<int> list;
    for (const UndoEvent* e : history.events)
        if (e->target != &history)
            list << e->code;
    return list;
}

TEST_F(ConstraintUndoTest, ValueAndPointSetsUndoAndRedo)
{
    Undo history(10);
    ConsValue* v = val(1);
    v->set(3.5, &history);
    ASSERT_EQ(history.events.size(), 1);
    auto* e = static_cast<UndoEv1<Dim>*>(history.events.last());
    EXPECT_EQ(e->code, 800);
    EXPECT_DOUBLE_EQ(e->value1, 2.5);
    EXPECT_TRUE(v->undo(e, false));
    EXPECT_DOUBLE_EQ(v->value, 1);
    EXPECT_TRUE(v->undo(e, true));
    EXPECT_DOUBLE_EQ(v->value, 3.5);

    CountingPoint p(0, 0);
    history.checkPoint(QStringLiteral("move"));
    p.set(3, -4, &history);
    auto* m = static_cast<UndoEv2<Dim, Dim>*>(history.events.last());
    EXPECT_EQ(m->code, 801);
    EXPECT_DOUBLE_EQ(m->value1, 3);
    EXPECT_DOUBLE_EQ(m->value2, -4);
    EXPECT_EQ(p.notified, 1);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.notified, 2);
    p.set(0.005, 0.005, &history); // below the tolerance: nothing recorded
    EXPECT_EQ(p.notified, 2);
}

TEST_F(ConstraintUndoTest, FlagEventsToggleOnlyTheFlag)
{
    Undo history(10);
    ConsPoint* p = pt(0, 0);
    p->setReadOnly(true, &history);
    p->setReadOnly(true, &history); // no change, no event
    p->setSticky(true, &history);
    ASSERT_EQ(history.events.size(), 2);
    EXPECT_EQ(history.events[0]->code, 802);
    EXPECT_EQ(history.events[1]->code, 803);
    ASSERT_TRUE(p->undo(history.events[0], false));
    EXPECT_FALSE(p->readOnly);
    EXPECT_EQ(p->lockX, Cons::LockConst); // the locks are left alone
    ASSERT_TRUE(p->undo(history.events[1], false));
    EXPECT_FALSE(p->sticky);
    UndoEvent other(nullptr, 850);
    EXPECT_FALSE(p->undo(&other, false));
}

TEST_F(ConstraintUndoTest, SolverCommitRecordsOneEventPerMovedVariable)
{
    Undo history(10);
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(10, 0);
    ConsPoint* still = pt(20, 0, true);
    auto* ab = new DistanceCons(a, b, val(10, true), 1, nullptr);
    auto* bs = new DistanceCons(b, still, val(10), 1, nullptr);
    ASSERT_TRUE(ab->activate(SolveThorough, nullptr));
    ASSERT_TRUE(bs->activate(SolveThorough, nullptr));
    history.checkPoint(QStringLiteral("drag"));
    a->move(D<double>(3, 0), SolveThorough, &history);
    // a and b moved, and the free length between b and the still point took the change.
    EXPECT_EQ(codes(history).count(801), 2);
    EXPECT_EQ(codes(history).count(800), 1);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_DOUBLE_EQ(a->x, 0);
    EXPECT_DOUBLE_EQ(b->x, 10);
    EXPECT_DOUBLE_EQ(bs->c()->value, 10);
}

TEST_F(ConstraintUndoTest, UndoneCreationIsDeletedWhenTheHistoryDropsIt)
{
    Undo history(10);
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 4);
    history.checkPoint(QStringLiteral("before"));
    auto* d = new DistanceCons(a, b, val(5), 0, &history);
    ASSERT_TRUE(d->activate(SolveThorough, &history));
    ASSERT_EQ(history.events.last()->code, 851);
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_TRUE(Constraint::isRegistered(d));
    EXPECT_FALSE(d->active);
    // A new change drops the undone events: the constraint goes with them.
    history.checkPoint(QStringLiteral("next"));
    a->set(1, 1, &history);
    EXPECT_EQ(Constraint::constraints().count, 0);
    EXPECT_TRUE(a->constraints.isEmpty());
    EXPECT_TRUE(b->constraints.isEmpty());
}

TEST_F(ConstraintUndoTest, RemovalIsUndoneRedoneAndFinallyDeleted)
{
    Undo history(1);
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 4);
    auto* first = new DistanceCons(a, b, val(5), 0, nullptr);
    auto* d = new DistanceCons(a, b, val(5), 0, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    history.checkPoint(QStringLiteral("remove"));
    d->remove(&history);
    EXPECT_FALSE(Constraint::isRegistered(d));
    EXPECT_FALSE(a->constraints.contains(d));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(Constraint::constraints().last(), d);
    EXPECT_TRUE(a->constraints.contains(d));
    ASSERT_TRUE(history.redo(nullptr));
    EXPECT_FALSE(Constraint::isRegistered(d));
    // Past the history's limit the removal is trimmed, and the constraint freed.
    history.checkPoint(QStringLiteral("one"));
    a->set(1, 0, &history);
    history.checkPoint(QStringLiteral("two"));
    a->set(2, 0, &history);
    EXPECT_EQ(Constraint::constraints().count, 1);
    EXPECT_EQ(Constraint::constraints().at(0), first);
}

TEST_F(ConstraintUndoTest, DeactivateAndActivateOnlyRecordRealChanges)
{
    Undo history(10);
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 4);
    auto* d = new DistanceCons(a, b, val(5), 0, nullptr);
    d->deactivate(&history);
    EXPECT_TRUE(history.events.isEmpty());
    ASSERT_TRUE(d->activate(SolveThorough, &history));
    const int n = int(history.events.size());
    ASSERT_TRUE(d->activate(SolveThorough, &history));
    EXPECT_EQ(int(history.events.size()), n);
    d->deactivate(&history);
    EXPECT_EQ(history.events.last()->code, 852);
    ASSERT_TRUE(d->undo(history.events.last(), false));
    EXPECT_TRUE(d->active);
}

TEST_F(ConstraintUndoTest, DestroyedVariableOrphansARemovedConstraint)
{
    Undo history(10);
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 4);
    auto* d = new DistanceCons(a, b, val(5), 0, nullptr);
    d->remove(&history);
    a->constraints.append(d); // a removed constraint still listed by a variable
    delete a;
    EXPECT_EQ(d->count, 0);
    EXPECT_FALSE(d->active);
    EXPECT_FALSE(Constraint::isRegistered(d));
}

} // namespace
