// Sine and spiral constraints.
#include "ConsFixture.h"

#include "constraints/ConsRule.h"
#include "constraints/SineCons.h"
#include "constraints/Solver.h"
#include "constraints/SpiralCons.h"

namespace {

// Checks two curve constraints, first through their static conversions between curve parameter and
// position, then through the error and the moves they propose. Positions are computed by hand,
// with positive parameters leading towards negative y unless the curve is mirrored. Locks and
// reset values are written straight into the variables, because they decide which move query()
// offers. The last test goes through activate() and move() instead, and so runs a whole solve.
class SineSpiralTest : public ConsFixture {};

constexpr double pi = Cons::Pi;

TEST_F(SineSpiralTest, SpiralParameterAndPoint)
{
    // The radius grows by one pitch per full turn, so pitch 10 gives radius 10 at 2 pi and 10 / 4
    // = 2.5 at pi / 2.
    const ConsXY full = SpiralCons::theta2Pos(2 * pi, 0, 0, 10, false, 0);
    EXPECT_NEAR(full.x, 10, 1e-12);
    EXPECT_NEAR(full.y, 0, 1e-9);
    EXPECT_NEAR(SpiralCons::pos2Theta(10, 0, 0, 0, 10, false, 0), 2 * pi, 1e-12);
    // The point is at distance 5, twice the spiral's radius in that direction, and still maps to
    // pi / 2: a point off the curve gets a parameter that matches its direction.
    EXPECT_NEAR(SpiralCons::pos2Theta(0, -5, 0, 0, 10, false, 0), pi / 2, 1e-12);
    const ConsXY quarter = SpiralCons::theta2Pos(pi / 2, 0, 0, 10, false, 0);
    EXPECT_NEAR(quarter.x, 0, 1e-12);
    EXPECT_NEAR(quarter.y, -2.5, 1e-12);
    const ConsXY mirrored = SpiralCons::theta2Pos(pi / 2, 0, 0, 10, true, 0);
    EXPECT_NEAR(mirrored.y, 2.5, 1e-12);
    EXPECT_EQ(SpiralCons::pos2Theta(0, 0, 0, 0, 10, false, 0), 0); // on the centre
    EXPECT_EQ(SpiralCons::pos2Theta(5, 0, 0, 0, 0, false, 0), 0);  // zero pitch: the centre
}

TEST_F(SineSpiralTest, SpiralErrorAndMoves)
{
    ConsPoint* a = pt(0, -5);
    ConsPoint* b = pt(0, 0);
    ConsValue* pitch = val(10);
    SpiralCons spiral(a, b, pitch, nullptr);
    EXPECT_NEAR(spiral.error(), 2.5, 1e-12);
    // A point on the centre gets parameter 0, whose curve position is the centre itself, so the
    // error is zero.
    a->x = a->y = 0;
    EXPECT_EQ(spiral.error(), 0);
    a->y = -5;
    Solver solver(nullptr);
    // With the centre and the pitch locked higher than the end, the end is the one to move, from y
    // = -5 to -2.5 on the curve.
    b->lockX = 3;
    pitch->lock = 3;
    ConsRule* rule = spiral.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->label, "Spiral Simple A");
    EXPECT_NEAR(rule->edit(0)->newY, -2.5, 1e-12);
    rule->free();
    // The end vertex follows the centre's own move.
    b->resetX = 0;
    // The centre has gone 4 from its reset x, so the end is offered its own reset position plus
    // that shift, (0 + 4, -5), not a point on the curve.
    b->x = 4;
    a->resetX = 0;
    a->resetY = -5;
    DynList<ConsRule> rules(true, false);
    spiral.query(rules, &solver);
    ASSERT_EQ(rules.count, 1);
    EXPECT_STREQ(rules.at(0)->label, "Spiral MP");
    EXPECT_EQ(rules.at(0)->edit(0)->newX, 4);
    EXPECT_EQ(rules.at(0)->edit(0)->newY, -5);
    // Each entry is a lock, a slash and a scaled value, x before y: the centre's x of 4 under lock
    // 3 prints as 3/0.03.
    EXPECT_STREQ(spiral.desc(), "Spir A0/0.00:0/-0.04 B3/0.03:0/0.00 C3/0.08");
}

TEST_F(SineSpiralTest, SineErrorAndMoves)
{
    ConsPoint* a = pt(2, 0);
    ConsPoint* b = pt(0, 0);
    ConsValue* amp = val(2);
    ConsValue* wave = val(8);
    SineCons sine(a, b, amp, wave, nullptr);
    // x = 2 is a quarter of wavelength 8, hence pi / 2. The wave there is at y = -2, so the end at
    // y = 0 has error 2.
    EXPECT_NEAR(SineCons::pos2Theta(2, 0, 0, 0, 2, 8, false, 0), pi / 2, 1e-12);
    const ConsXY p = SineCons::theta2Pos(pi / 2, 0, 0, 2, 8, false, 0);
    EXPECT_NEAR(p.x, 2, 1e-12);
    EXPECT_NEAR(p.y, -2, 1e-12);
    EXPECT_NEAR(sine.error(), 2, 1e-12);
    Solver solver(nullptr);
    b->lockX = b->lockY = amp->lock = wave->lock = 9;
    EXPECT_EQ(sine.simpleSolve(&solver), nullptr); // never a direct solve
    // The origin is more locked: the end follows the origin's own move.
    b->x = 3;
    // The origin went from 0 to 3, which takes the end from its reset x of 2 to 5.
    b->resetX = 0;
    a->resetX = 2;
    a->resetY = 0;
    DynList<ConsRule> rules(true, false);
    sine.query(rules, &solver);
    ASSERT_EQ(rules.count, 1);
    EXPECT_STREQ(rules.at(0)->label, "Sine MP");
    EXPECT_EQ(rules.at(0)->edit(0)->newX, 5);
    EXPECT_EQ(rules.at(0)->edit(0)->newY, 0);
    b->x = 0;
    b->lockX = b->lockY = 0;
    rules.clear();
    sine.query(rules, &solver); // equal locks: onto the wave
    ASSERT_EQ(rules.count, 1);
    EXPECT_STREQ(rules.at(0)->label, "Sine A");
    EXPECT_NEAR(rules.at(0)->edit(0)->newY, -2, 1e-12);
}

TEST_F(SineSpiralTest, ZeroWavelengthProposesNoEdit)
{
    ConsPoint* a = pt(2, 0);
    ConsPoint* b = pt(0, 0);
    SineCons sine(a, b, val(2), val(0), nullptr);
    EXPECT_EQ(sine.error(), 0);
    Solver solver(nullptr);
    DynList<ConsRule> rules(true, false);
    sine.query(rules, &solver);
    // A rule in the list does not promise an edit, so callers must look at editCount() before
    // reading edit(0).
    ASSERT_EQ(rules.count, 1);
    EXPECT_EQ(rules.at(0)->editCount(), 0);
}

TEST_F(SineSpiralTest, EndVertexKeptOnTheSpiralWhileTheCentreMoves)
{
    ConsPoint* centre = pt(0, 0);
    ConsPoint* end = pt(10, 0);
    auto* spiral = new SpiralCons(end, centre, val(10, true), nullptr);
    // The end starts on the curve, one full turn out at radius 10, so the figure is already
    // satisfied before the drag.
    ASSERT_TRUE(spiral->activate(SolveThorough, nullptr));
    centre->move(D<double>(5, 5), SolveInteractive, nullptr);
    EXPECT_LT(spiral->error(), 0.02);
    EXPECT_DOUBLE_EQ(centre->x, 5);
    EXPECT_DOUBLE_EQ(centre->y, 5);
}

} // namespace
