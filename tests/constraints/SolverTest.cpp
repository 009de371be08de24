// The solver's stages: collection, reset, tolerance, protection of moved
// points, midpoints set aside, snapshots and commit or roll-back.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"

namespace {

// Takes the solver apart and checks its stages on figures small enough to work out by hand.
// Construction gathers the variables and active constraints reachable from a starting variable,
// and reset() then records starting values and lists the violated constraints. Changes made
// through the set calls follow, then solve(), and finish() keeps or undoes the result. Some tests
// call inner stages such as removeMidpoints() or solveInit() directly, while others use move() to
// run a complete step. Many set a constraint's active flag by hand, so that no solve disturbs the
// chosen positions.
class SolverTest : public ConsFixture {};

TEST_F(SolverTest, CollectionStopsAtReadOnlyVariables)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* hub = pt(5, 0, true);
    ConsPoint* beyond = pt(10, 0);
    auto* left = new DistanceCons(a, hub, val(5), 0, nullptr);
    auto* right = new DistanceCons(hub, beyond, val(5), 0, nullptr);
    // Both constraints are active, so only the read-only hub can be what keeps right and beyond
    // out of the first collection. The hub itself is collected, because left refers to it, but its
    // other constraints are not followed.
    left->active = right->active = true;
    Solver solver(a);
    EXPECT_TRUE(solver.vars.contains(hub));
    EXPECT_FALSE(solver.vars.contains(beyond));
    EXPECT_TRUE(solver.cons.contains(left));
    EXPECT_FALSE(solver.cons.contains(right));
    // The starting variable is always expanded, read-only or not.
    Solver fromHub(hub);
    EXPECT_TRUE(fromHub.vars.contains(beyond));
    EXPECT_TRUE(fromHub.vars.contains(a));
}

TEST_F(SolverTest, InactiveConstraintsAreNotCollected)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(1, 0);
    new DistanceCons(a, b, val(1), 0, nullptr);
    Solver solver(a);
    // The one variable is a itself; b could be reached only through the inactive constraint.
    EXPECT_EQ(solver.vars.count, 1);
    EXPECT_EQ(solver.cons.count, 0);
}

TEST_F(SolverTest, ToleranceSeparatesSatisfiedFromViolated)
{
    struct Case {
        double error;
        bool violated;
    };
    // The limit lies above 0.015 and below 0.02. The row with -0.03 shows that the size of the
    // error counts, not its sign.
    const Case cases[] = {{0.0, false}, {0.01, false}, {0.015, false},
                          {0.02, true}, {0.5, true},   {-0.03, true}};
    for (const Case& c : cases) {
        // Each row begins without the constraints of the row before. Both points sit at x = 0, so
        // the error equals the row's number.
        Constraint::clearAll();
        ConsPoint* a = pt(0, 0, true);
        ConsPoint* b = pt(0, 0);
        auto* d = new DistanceCons(a, b, val(c.error, true), 1, nullptr); // error = C - (B.x - A.x)
        d->active = true;
        Solver solver(a);
        solver.reset();
        EXPECT_EQ(solver.broken.contains(d), c.violated) << c.error;
    }
}

TEST_F(SolverTest, SolveTypeZeroChangesNothing)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 0);
    auto* d = new DistanceCons(a, b, val(10, true), 1, nullptr);
    d->active = true;
    Solver solver(a);
    solver.reset();
    a->lockX = 7;
    // The constraint is off by 10 - 3 = 7, yet the call reports success. The untouched lock on a
    // shows that not even the locks are cleared on this path.
    EXPECT_TRUE(solver.solve(SolveCommit));
    EXPECT_EQ(b->x, 3);
    EXPECT_EQ(a->lockX, 7);
}

TEST_F(SolverTest, FinishCommitsOnlyRealMovesAndRollsBackOnFailure)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 0);
    ConsValue* v = val(2);
    auto* d = new DistanceCons(a, b, val(3, true), 1, nullptr);
    d->active = true;
    {
        // The inner block ends this solver's life before a second one is built over the same
        // variables.
        Solver solver(a);
        // No constraint uses v, so collection from a cannot find it. It has to be added by hand
        // for the roll-back to cover it.
        solver.addVar(v);
        solver.reset();
        // These writes bypass the solver and come after reset(), so finish(false) has to bring
        // back the values from before them.
        a->x = 50;
        b->x = 60;
        v->value = 9;
        solver.finish(false, nullptr);
        EXPECT_EQ(a->x, 0);
        EXPECT_EQ(b->x, 3);
        EXPECT_EQ(v->value, 2);
    }
    Solver solver(a);
    solver.reset();
    // Moving a to 1 leaves the fixed offset of 3 to be restored by b, which goes to 1 + 3 = 4.
    solver.setx(a, 1);
    EXPECT_TRUE(solver.solve(SolveThorough));
    solver.finish(true, nullptr);
    EXPECT_DOUBLE_EQ(a->x, 1);
    EXPECT_DOUBLE_EQ(b->x, 4);
}

TEST_F(SolverTest, LevelRuleGuardsWrites)
{
    ConsPoint* p = pt(0, 0);
    Solver solver(p);
    solver.reset();
    solver.level = 3;
    // The lock of 5 is above level 3, so the x write is refused and changes nothing. The unlocked
    // y is written and takes the current level as its lock.
    p->lockX = 5;
    EXPECT_FALSE(solver.writeX(p, 9));
    EXPECT_EQ(p->x, 0);
    EXPECT_TRUE(solver.writeY(p, 9));
    EXPECT_EQ(p->lockY, 3);
}

TEST_F(SolverTest, PinnedVariablesAreReleased)
{
    ConsPoint* p = pt(0, 0);
    ConsPoint* ro = pt(1, 1, true);
    {
        Solver solver(p);
        // Only p is recorded, and only once. A point that was already read-only must stay off the
        // list, or the release at the end of the block would make it writable; null is ignored.
        solver.pin(p);
        solver.pin(p);
        solver.pin(ro);
        solver.pin(nullptr);
        EXPECT_EQ(solver.pinned.size(), 1u);
        EXPECT_TRUE(p->readOnly);
    }
    EXPECT_FALSE(p->readOnly);
    EXPECT_TRUE(ro->readOnly);
}

TEST_F(SolverTest, APointTheCallerMovedStaysPutInTheFallback)
{
    // Three free points, pairwise 10 apart; only the fallback can place them
    // after one is dragged off.
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(10, 0);
    ConsPoint* c = pt(5, 8.660254);
    ConsValue* ten = val(10, true);
    for (auto* d : {new DistanceCons(a, b, ten, 0, nullptr), new DistanceCons(b, c, ten, 0, nullptr),
                    new DistanceCons(c, a, ten, 0, nullptr)})
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    Solver solver(a);
    solver.reset();
    // The drag stretches ab to about 13.15 and ca to about 10.41, so both sides through a are
    // violated and the other two points have to make up for it.
    solver.set(a, -3, 2);
    ASSERT_TRUE(solver.solve(SolveInteractive));
    // The dragged point is compared exactly because the solve may not shift it at all, whereas the
    // sides only need to be within the solver's tolerance.
    EXPECT_DOUBLE_EQ(a->x, -3);
    EXPECT_DOUBLE_EQ(a->y, 2);
    EXPECT_FALSE(a->readOnly); // the protection ends with the solve
    EXPECT_NEAR(std::hypot(b->x - a->x, b->y - a->y), 10, 0.02);
    EXPECT_NEAR(std::hypot(c->x - b->x, c->y - b->y), 10, 0.02);
    EXPECT_NEAR(std::hypot(c->x - a->x, c->y - a->y), 10, 0.02);
}

TEST_F(SolverTest, AFreeMidpointIsPlacedAfterTheSolve)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(10, 0);
    ConsPoint* m = pt(5, 0);
    auto* len = new DistanceCons(a, b, val(10), 1, nullptr);
    auto* mid = new MidpointCons(m, a, b, nullptr);
    ASSERT_TRUE(len->activate(SolveThorough, nullptr));
    ASSERT_TRUE(mid->activate(SolveThorough, nullptr));
    Solver solver(b);
    solver.reset();
    // Nothing but mid uses m, so mid can be left out of the solve and m computed afterwards.
    // Setting it aside clears its active flag.
    solver.removeMidpoints();
    EXPECT_TRUE(solver.removedMidpoints.contains(mid));
    EXPECT_FALSE(mid->active);
    // This has to happen before the move below, since inactive constraints are not collected and m
    // would be left behind.
    solver.restoreMidpoints();
    EXPECT_TRUE(mid->active);

    const D<double> moved = b->move(D<double>(6, 4), SolveInteractive, nullptr);
    EXPECT_TRUE(moved.moved());
    // The expected values come from wherever b really ends up. Should b reach (16, 4), m would be
    // at (8, 2).
    EXPECT_DOUBLE_EQ(m->x, (a->x + b->x) / 2);
    EXPECT_DOUBLE_EQ(m->y, (a->y + b->y) / 2);
}

TEST_F(SolverTest, AMidpointWithOtherConstraintsStaysInTheSolve)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(10, 0);
    ConsPoint* m = pt(5, 0);
    ConsPoint* anchor = pt(5, 5, true);
    auto* mid = new MidpointCons(m, a, b, nullptr);
    // The tie also holds m, at distance 5 from the anchor, so m cannot simply be computed from a
    // and b afterwards and mid has to take part in the solve.
    auto* tie = new DistanceCons(anchor, m, val(5, true), 0, nullptr);
    ASSERT_TRUE(mid->activate(SolveThorough, nullptr));
    ASSERT_TRUE(tie->activate(SolveThorough, nullptr));
    Solver solver(a);
    solver.reset();
    solver.removeMidpoints();
    EXPECT_EQ(solver.removedMidpoints.count, 0);
}

TEST_F(SolverTest, SnapshotStartsTheNextStepFromRecordedValues)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(10, 0);
    auto* d = new DistanceCons(a, b, val(10, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    SnapShot snap;
    // The fixed offset of 10 carries b to 12, and the snapshot then holds two records, one for
    // each point.
    a->move(D<double>(2, 0), SolveInteractive, nullptr, 0, &snap);
    ASSERT_EQ(snap.used, 2);
    // Put b somewhere else behind the solver's back: the next step starts it
    // from the recorded value.
    b->x = 40;
    Solver solver(a);
    solver.reset();
    solver.setx(a, 3);
    // reset() ran while b was at 40, so a target of 12 can only have come from the snapshot.
    solver.solveInit(&snap);
    EXPECT_DOUBLE_EQ(b->targetX, 12);
    snap.clear();
    EXPECT_EQ(snap.used, 0);
}

TEST_F(SolverTest, ErrorAndDriftSumBrokenConstraintsAndStickyVariables)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(3, 4);
    ConsValue* v = val(2);
    auto* d = new DistanceCons(a, b, val(10, true), 0, nullptr);
    d->active = true;
    b->sticky = true;
    v->sticky = true;
    Solver solver(a);
    solver.addVar(v);
    solver.reset();
    // The points are 5 apart where 10 is wanted, which leaves an error of 5.
    EXPECT_NEAR(solver.error(), 5, 1e-9);
    b->x = 6; // 5 from its target
    v->value = 4;
    // The sticky b has moved from x = 3 to 6 and the sticky v from 2 to 4, and the two distances
    // are added. v counts only because addVar() put it in the solver.
    EXPECT_NEAR(solver.distance(), 3 + 2, 1e-9);
}

} // namespace
