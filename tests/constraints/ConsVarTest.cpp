// Constraint variables: flags, sets, named values, moves and destruction.
#include "ConsFixture.h"

#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

#include "core/Undo.h"

namespace {

class ConsVarTest : public ConsFixture {};

TEST_F(ConsVarTest, ReadOnlyLocksStayUntilTheNextReset)
{
    ConsPoint* p = pt(1, 2);
    p->setReadOnly(true, nullptr);
    EXPECT_EQ(p->lockX, Cons::LockConst);
    EXPECT_EQ(p->lockY, Cons::LockConst);
    p->setReadOnly(false, nullptr);
    EXPECT_FALSE(p->readOnly);
    EXPECT_EQ(p->lockX, Cons::LockConst);
    Solver solver(p);
    solver.reset();
    EXPECT_EQ(p->lockX, 0);
    EXPECT_EQ(p->lockY, 0);
}

TEST_F(ConsVarTest, ConstantsHoldZeroAndNinety)
{
    EXPECT_TRUE(ConsValue::zero()->readOnly);
    EXPECT_EQ(ConsValue::zero()->value, 0);
    // The lock is a solve's: any solve over a shared constant resets it (one
    // an earlier test ran, too), and every solve locks the read-only ones
    // again before it moves anything.
    for (ConsValue* constant : {ConsValue::zero(), ConsValue::square()}) {
        Solver solver(constant);
        solver.reset();
        solver.findConstants();
        EXPECT_EQ(constant->lock, Cons::LockConst);
    }
    ConsValue* sq = ConsValue::square();
    EXPECT_TRUE(sq->readOnly);
    EXPECT_EQ(sq->value, 90);
    EXPECT_EQ(sq->resetValue, 90);
    EXPECT_EQ(sq->targetValue, 90);
}

TEST_F(ConsVarTest, SetBelowTheLengthToleranceDoesNothing)
{
    ConsPoint* p = pt(10, 10);
    p->set(10.005, 9.995, nullptr);
    EXPECT_EQ(p->x, 10);
    EXPECT_EQ(p->y, 10);
    p->set(10.5, 10, nullptr);
    EXPECT_EQ(p->x, 10.5);
    ConsValue* v = val(3);
    v->set(3.009, nullptr);
    EXPECT_EQ(v->value, 3);
    v->set(4, nullptr);
    EXPECT_EQ(v->value, 4);
}

TEST_F(ConsVarTest, NamedValuesAreFoundByExactName)
{
    EXPECT_EQ(ConsValue::global(QString()), nullptr);
    EXPECT_EQ(ConsValue::global(QString(), 5, false), nullptr);
    ConsValue* first = ConsValue::global(QStringLiteral("width"), 5, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 5);
    ConsValue* again = ConsValue::global(QStringLiteral("width"), 9, false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->value, 5); // the second call leaves the value alone
    EXPECT_EQ(ConsValue::global(QStringLiteral("width")), first);
    EXPECT_EQ(ConsValue::global(QStringLiteral("Width")), nullptr);
    EXPECT_EQ(ConsValue::global(QStringLiteral("widt")), nullptr);
    EXPECT_TRUE(ConsVar::globals().contains(first));
}

TEST_F(ConsVarTest, MovingALockedPointMovesNothing)
{
    ConsPoint* p = pt(0, 0, true);
    const D<double> r = p->move(D<double>(5, 5), SolveInteractive, nullptr);
    EXPECT_FALSE(r.zero);
    EXPECT_FALSE(r.moved());
    EXPECT_EQ(p->x, 0);
    const D<double> none = pt(1, 1)->move(D<double>(0.001, 0), SolveInteractive, nullptr);
    EXPECT_TRUE(none.zero);
    EXPECT_TRUE(none.moved()); // a zero request counts as moved
}

TEST_F(ConsVarTest, MovingAFreePointFollowsTheRequest)
{
    ConsPoint* p = pt(0, 0);
    const D<double> r = p->move(D<double>(3, -4), SolveInteractive, nullptr);
    EXPECT_EQ(r.dx, 3);
    EXPECT_EQ(r.dy, -4);
    EXPECT_EQ(p->x, 3);
    EXPECT_EQ(p->y, -4);
}

TEST_F(ConsVarTest, MovingAValueSolvesItsConstraints)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(10, 0);
    ConsValue* len = val(10);
    auto* d = new DistanceCons(a, b, len, 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    EXPECT_DOUBLE_EQ(len->move(5, SolveThorough, nullptr), 5);
    EXPECT_DOUBLE_EQ(b->x, 15);
}

TEST_F(ConsVarTest, DestroyingAPointDeletesItsRegisteredConstraints)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(5, 0);
    ConsValue* len = val(5);
    auto* d = new DistanceCons(a, b, len, 0, nullptr);
    ASSERT_TRUE(Constraint::isRegistered(d));
    delete a;
    EXPECT_EQ(Constraint::constraints().count, 0);
    EXPECT_TRUE(b->constraints.isEmpty());
    EXPECT_TRUE(len->constraints.isEmpty());
    EXPECT_FALSE(ConsVar::isLive(a));
}

TEST_F(ConsVarTest, MoveToKeepsTheTargetsFlag)
{
    ConsPoint* p = pt(0, 0);
    ConsPoint* target = pt(7, 3);
    EXPECT_TRUE(p->moveTo(target, SolveThorough, nullptr));
    EXPECT_DOUBLE_EQ(p->x, 7);
    EXPECT_DOUBLE_EQ(p->y, 3);
    EXPECT_FALSE(target->readOnly);
    EXPECT_TRUE(p->constraints.isEmpty()); // the temporary join is gone
    ConsPoint* fixedTarget = pt(1, 1, true);
    EXPECT_TRUE(p->moveTo(fixedTarget, SolveThorough, nullptr));
    EXPECT_TRUE(fixedTarget->readOnly);
    EXPECT_TRUE(ConsPoint::moveToXY(p, -2, 4, SolveThorough, nullptr));
    EXPECT_DOUBLE_EQ(p->x, -2);
    EXPECT_DOUBLE_EQ(p->y, 4);
}

// The target point of a move onto a position lives as long as the removed
// join that the history keeps, and no longer: undo and redo still find it,
// and dropping the history frees it.
TEST_F(ConsVarTest, MoveToXYTargetLivesAsLongAsTheHistoryKeepsItsJoin)
{
    ConsPoint* p = pt(0, 0);
    const size_t before = ConsVar::liveVars().size();
    {
        Undo history(100);
        history.checkPoint("move");
        ASSERT_TRUE(ConsPoint::moveToXY(p, 3, 4, SolveThorough, &history));
        EXPECT_EQ(ConsVar::liveVars().size(), before + 1);
        EXPECT_TRUE(p->constraints.isEmpty());
        ASSERT_TRUE(history.undo(nullptr, false));
        EXPECT_DOUBLE_EQ(p->x, 0);
        ASSERT_TRUE(history.redo(nullptr));
        EXPECT_DOUBLE_EQ(p->x, 3);
        EXPECT_DOUBLE_EQ(p->y, 4);
    }
    EXPECT_EQ(ConsVar::liveVars().size(), before);
    // Without a history the join and its target go at once.
    ASSERT_TRUE(ConsPoint::moveToXY(p, 1, 1, SolveThorough, nullptr));
    EXPECT_EQ(ConsVar::liveVars().size(), before);
}

TEST_F(ConsVarTest, TurnDirection)
{
    ConsPoint a(1, 0), b(0, 0), c(0, 1);
    EXPECT_FALSE(ConsPoint::isCW(&a, &b, &c)); // a seen from b lies 270 degrees past c
    EXPECT_TRUE(ConsPoint::isCW(&c, &b, &a));
    EXPECT_TRUE(ConsPoint(0, 0.02).isNonZero());
    EXPECT_FALSE(ConsPoint(0.005, -0.005).isNonZero());
}

} // namespace
