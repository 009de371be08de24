// Undo of variable changes and constraint steps on a document history.
#include "ConsFixture.h"

#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

#include "core/Dim.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <QBuffer>

#include <functional>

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

// An undone removal puts each constraint back where it stood: in the
// registry (the order a file's constraint list is written in) and in each of
// its variables' lists, so that the file written after the undo is the one
// written before. Over the ways a removal meets the registry: the newest
// constraints, the oldest, every other one, all of them the way a figure's
// vertices drop theirs, with the registry's gaps closed by a read in between,
// and with a newer constraint made before the undo.
TEST_F(ConstraintUndoTest, UndoneRemovalsGiveBackTheRegistryAndTheVariablesOrder)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<DistanceCons*>&, const std::vector<ConsPoint*>&, Undo&)> remove;
        bool closeGaps;
        bool newerBetween;
    };
    // The indices are copied into a vector: an initializer_list's array
    // ends with the call that made it, before the case runs.
    auto some = [](std::initializer_list<int> list) {
        return [which = std::vector<int>(list)](std::vector<DistanceCons*>& cons, const std::vector<ConsPoint*>&,
                                                Undo& history) {
            for (int i : which)
                cons[size_t(i)]->remove(&history);
        };
    };
    auto everyOther = [](std::vector<DistanceCons*>& cons, const std::vector<ConsPoint*>&, Undo& history) {
        for (size_t i = 1; i < cons.size(); i += 2)
            cons[i]->remove(&history);
    };
    auto byPoints = [](std::vector<DistanceCons*>&, const std::vector<ConsPoint*>& points, Undo& history) {
        for (ConsPoint* p : points)
            while (p->constraints.count > 0)
                p->constraints.at(0)->remove(&history);
    };
    const Case cases[] = {
        {"the newest", some({9, 8, 7}), false, false},
        {"the newest, oldest of them first", some({7, 8, 9}), false, false},
        {"the oldest", some({0, 1, 2}), false, false},
        {"every other", everyOther, false, false},
        {"all, point by point", byPoints, false, false},
        {"the middle, gaps closed", some({3, 5, 4}), true, false},
        {"all, point by point, gaps closed", byPoints, true, false},
        {"the newest, a newer one made", some({8, 9}), false, true},
        {"every other, a newer one made, gaps closed", everyOther, true, true},
    };
    auto registryList = [] {
        QList<Constraint*> list;
        const DynList<Constraint>& registry = Constraint::constraints();
        for (int i = 0; i < registry.count; ++i)
            list << registry.at(i);
        return list;
    };
    auto varList = [](const ConsVar* v) {
        QList<Constraint*> list;
        for (int i = 0; i < v->constraints.count; ++i)
            list << v->constraints.at(i);
        return list;
    };
    auto written = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return Constraint::saveAll(&fio, false) ? bytes : QByteArray("unwritten");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constraint::clearAll();
        Undo history(10);
        // Ten distances among four points, so that each point's list holds several.
        std::vector<ConsPoint*> points;
        for (int i = 0; i < 4; ++i)
            points.push_back(pt(10 * i, i % 2 ? 5 : 0));
        std::vector<DistanceCons*> cons;
        for (int i = 0; i < 10; ++i) {
            ConsPoint* a = points[size_t(i % 4)];
            ConsPoint* b = points[size_t((i + 1 + i / 4) % 4)];
            cons.push_back(new DistanceCons(a, b, val(std::hypot(a->x - b->x, a->y - b->y)), 0, nullptr));
            ASSERT_TRUE(cons.back()->activate(SolveThorough, nullptr));
        }
        const QList<Constraint*> registryBefore = registryList();
        QList<QList<Constraint*>> varsBefore;
        for (ConsPoint* p : points)
            varsBefore << varList(p);
        const QByteArray before = written();

        history.checkPoint(QStringLiteral("remove"));
        c.remove(cons, points, history);
        if (c.closeGaps)
            Constraint::constraints();
        Constraint* newer = nullptr;
        if (c.newerBetween)
            newer = new DistanceCons(pt(100, 0), pt(120, 0), val(20), 0, nullptr); // of another figure
        ASSERT_TRUE(history.undo(nullptr, false));

        QList<Constraint*> registryAfter = registryList();
        if (newer) {
            ASSERT_FALSE(registryAfter.isEmpty());
            EXPECT_EQ(registryAfter.last(), newer) << "the newer constraint stays newest";
            registryAfter.removeLast();
            delete newer;
        }
        EXPECT_EQ(registryAfter, registryBefore);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(varList(points[i]), varsBefore[int(i)]) << "point " << i;
        EXPECT_EQ(written(), before);
        // Redone and undone again: the same once more.
        ASSERT_TRUE(history.redo(nullptr));
        ASSERT_TRUE(history.undo(nullptr, false));
        EXPECT_EQ(registryList(), registryBefore);
        EXPECT_EQ(written(), before);
    }
    Constraint::clearAll();
}

} // namespace
