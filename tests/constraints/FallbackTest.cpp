// The least-squares fallback: its work limit, residual rows and locks.
#include "ConsFixture.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Solver.h"

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace {

QStringList messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

class FallbackTest : public ConsFixture {};

TEST_F(FallbackTest, ALongChainIsSolvedWhateverItsSize)
{
    // 3001 free points (6002 coordinates) in a chain, one link violated: its
    // coordinates meet only their neighbours', so the band stays narrow.
    std::vector<ConsPoint*> points;
    for (int i = 0; i < 3001; ++i)
        points.push_back(pt(i, 0));
    std::vector<DistanceCons*> links;
    links.push_back(new DistanceCons(points[0], points[1], val(5, true), 1, nullptr));
    for (int i = 1; i < 3000; ++i)
        links.push_back(new DistanceCons(points[i], points[i + 1], val(1, true), 1, nullptr));
    for (DistanceCons* d : links)
        d->active = true;
    Solver solver(points[1500]);
    solver.reset();
    solver.level = 1;
    solver.updateCons(solver.cons);
    ASSERT_EQ(solver.broken.count, 1);
    solver.nrSolve(20, 0);
    EXPECT_TRUE(solver.broken.isEmpty());
    for (const DistanceCons* d : links)
        ASSERT_LT(std::fabs(d->error()), 0.01);
}

TEST_F(FallbackTest, SystemsBeyondTheWorkLimitAreSkippedWithAMessageAtMostFiveTimes)
{
    // 1000 free points all tied to one free hub (2002 coordinates): every
    // coordinate meets the hub's, so no numbering gives a narrow band and
    // one elimination would cost some 2000 cubed.
    ConsPoint* hub = pt(0, 0);
    std::vector<ConsPoint*> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(pt(i + 1, 0));
    (new DistanceCons(hub, points[0], val(5, true), 1, nullptr))->active = true;
    for (int i = 1; i < 1000; ++i)
        (new DistanceCons(hub, points[i], val(i + 1, true), 1, nullptr))->active = true;
    Solver solver(hub);
    solver.reset();
    solver.level = 1;
    solver.updateCons(solver.cons);
    ASSERT_EQ(solver.broken.count, 1);
    // The five messages are the process's: a run of this test before this
    // one (or any other skip) has used some of them.
    const int logged = Solver::fallbackSkipsLogged();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    messages.clear();
    for (int i = 0; i < 7; ++i) {
        const int level = solver.level;
        solver.nrSolve(20, 0);
        EXPECT_EQ(solver.level, level); // skipped: nothing changed
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(points[0]->x, 1);
    ASSERT_EQ(messages.size(), 5 - logged);
    EXPECT_EQ(Solver::fallbackSkipsLogged(), 5);
    for (const QString& message : std::as_const(messages))
        EXPECT_EQ(message, QStringLiteral("Solver::nrSolve: 2002 free variables (1 unsolved constraint(s)) -- "
                                          "too large for the dense fallback, skipped"));
}

TEST_F(FallbackTest, MidpointContributesTwoSignedRows)
{
    ConsPoint* m = pt(3, 4);
    ConsPoint* b = pt(-1, -1, true);
    ConsPoint* c = pt(1, 1, true);
    auto* mid = new MidpointCons(m, b, c, nullptr);
    mid->active = true;
    Solver solver(m);
    solver.reset();
    b->lockAll();
    c->lockAll();
    solver.level = 1;
    solver.updateCons(solver.cons);
    EXPECT_NEAR(solver.error(), 5, 1e-12); // the midpoint's own error is the length
    solver.nrSolve(20, 0);
    EXPECT_TRUE(solver.broken.isEmpty());
    EXPECT_NEAR(m->x, 0, 1e-4);
    EXPECT_NEAR(m->y, 0, 1e-4);
    EXPECT_EQ(b->x, -1);
    EXPECT_GE(m->lockX, solver.level);
    EXPECT_GE(m->lockY, solver.level);
}

TEST_F(FallbackTest, NoIterationsStillRaisesTheLocks)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(3, 0);
    auto* d = new DistanceCons(a, b, val(10, true), 0, nullptr);
    d->active = true;
    Solver solver(a);
    solver.reset();
    solver.findConstants();
    solver.level = 1;
    b->lockX = b->lockY = 0;
    solver.updateCons(solver.cons);
    ASSERT_FALSE(solver.broken.isEmpty());
    solver.nrSolve(0, 0);
    EXPECT_EQ(b->x, 3);
    EXPECT_EQ(b->y, 0);
    EXPECT_EQ(solver.level, 2);
    EXPECT_EQ(b->lockX, 2);
    EXPECT_EQ(a->lockX, Cons::LockConst); // not a free coordinate
}

TEST_F(FallbackTest, ReadOnlyVariablesNeverMove)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(4, 0);
    ConsPoint* c = pt(4, 3, true);
    auto* ab = new DistanceCons(a, b, val(6, true), 0, nullptr);
    auto* bc = new DistanceCons(b, c, val(6, true), 0, nullptr);
    ab->active = bc->active = true;
    Solver solver(b);
    solver.reset();
    solver.findConstants();
    solver.level = 1;
    solver.updateCons(solver.cons);
    solver.nrSolve(60, 0);
    EXPECT_TRUE(solver.broken.isEmpty());
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(c->y, 3);
    EXPECT_NEAR(std::hypot(b->x, b->y), 6, 0.02);
    EXPECT_NEAR(std::hypot(b->x - 4, b->y - 3), 6, 0.02);
}

TEST_F(FallbackTest, ConflictingLinearRowsSettleOnTheLeastSquaresPoint)
{
    // Free b.x and a free length v, with a and c fixed 10 apart:
    //   v - (b.x - 0) = 0,  v - (10 - b.x) = 0,  3 - (b.x - 0) = 0.
    // Setting the gradient of the sum of squares to zero gives 2v = 10 and
    // 3 b.x = 13: v = 5, b.x = 13/3. b.y is read by no row and stays put;
    // v's column meets both of b.x's first two rows.
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(2, 2);
    ConsPoint* c = pt(10, 0, true);
    ConsValue* v = val(1);
    auto* ab = new DistanceCons(a, b, v, 1, nullptr);
    auto* bc = new DistanceCons(b, c, v, 1, nullptr);
    auto* fixedAb = new DistanceCons(a, b, val(3, true), 1, nullptr);
    ab->active = bc->active = fixedAb->active = true;
    Solver solver(b);
    solver.reset();
    solver.level = 1;
    solver.updateCons(solver.cons);
    ASSERT_EQ(solver.broken.count, 3);
    solver.nrSolve(60, 0);
    EXPECT_NEAR(v->value, 5, 1e-6);
    EXPECT_NEAR(b->x, 13.0 / 3, 1e-6);
    EXPECT_EQ(b->y, 2);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(c->x, 10);
    EXPECT_GE(v->lock, solver.level);
}

} // namespace
