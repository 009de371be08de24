// Candidate moves: recording, scoring, ordering, refusals, and the search drivers.
#include "ConsFixture.h"

#include "constraints/ConsRule.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/SolveNode.h"
#include "constraints/Solver.h"

#include "support/LogStreamCapture.h"

#include <limits>
#include <string>

namespace {

// Builds candidate edits by hand and follows them from recording to search. A rule gathers edits
// through set(), is scored by end(), is ranked by compareTo(), and is written and taken back by
// apply() and unapply(), subject to the solver's level and each variable's locks. SolveNode
// arranges such rules in a tree whose applied branch can be switched. The last tests run the
// solver's own steps, fastSolve() and solveSingle(), on small violated figures. Where a test needs
// particular locks or a level, it sets them after reset(), so that nothing reset() does can alter
// them.
class RuleSearchTest : public ConsFixture {};

// A positive result means the receiver is the better rule. The costs differ by only 0.005 and
// count as equal, so drift decides and a wins with 2 against 3.
TEST_F(RuleSearchTest, CostsWithinTheToleranceAreOrderedByDrift)
{
    ConsRule* a = ConsRule::alloc(nullptr, "a");
    ConsRule* b = ConsRule::alloc(nullptr, "b");
    a->cost = -1.000;
    b->cost = -1.005;
    a->drift = 2;
    b->drift = 3;
    EXPECT_EQ(a->compareTo(b), 1);
    EXPECT_EQ(b->compareTo(a), -1);
    // Drifts 0.005 apart count as equal too, so the result is 0 although neither field matches
    // exactly.
    b->drift = 2.005;
    EXPECT_EQ(a->compareTo(b), 0);
    // A cost lower by a whole unit decides at once, even though b still has the slightly larger
    // drift.
    b->cost = -2;
    EXPECT_EQ(b->compareTo(a), 1);
    a->free();
    b->free();
}

TEST_F(RuleSearchTest, TwoEditsOfOnePointMergeIntoBothAxes)
{
    ConsPoint* p = pt(1, 2);
    ConsRule* rule = ConsRule::alloc(nullptr, "merge");
    // The 99s fill the coordinate that the axis leaves out. Neither may survive the merge, which
    // has to take 5 from the first edit and 7 from the second.
    rule->set(p, ConsRuleEdit::XOnly, 5, 99);
    rule->set(p, ConsRuleEdit::YOnly, 99, 7);
    ASSERT_EQ(rule->editCount(), 1);
    EXPECT_EQ(rule->edit(0)->axis, ConsRuleEdit::Both);
    EXPECT_EQ(rule->edit(0)->newX, 5);
    EXPECT_EQ(rule->edit(0)->newY, 7);
    ConsValue* v = val(1);
    // A plain value keeps its new number in newX, and a second edit of the same value replaces the
    // first instead of adding an entry.
    rule->set(v, 3);
    rule->set(v, 4);
    ASSERT_EQ(rule->editCount(), 2);
    EXPECT_EQ(rule->edit(1)->newX, 4);
    rule->free();
}

TEST_F(RuleSearchTest, EndWithoutEditsScoresNothing)
{
    ConsRule* rule = ConsRule::alloc(nullptr, "empty");
    // Cost and drift start at 5 so that the zeros below can only come from end() overwriting them.
    rule->cost = 5;
    rule->drift = 5;
    rule->end();
    EXPECT_TRUE(rule->ended);
    EXPECT_EQ(rule->cost, 0);
    EXPECT_EQ(rule->drift, 0);
    rule->free();
}

TEST_F(RuleSearchTest, ScoringCountsFixedAndBrokenNeighbours)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(4, 0);
    ConsPoint* c = pt(9, 0, true);
    auto* ab = new DistanceCons(a, b, val(5, true), 1, nullptr); // violated by 1
    auto* bc = new DistanceCons(b, c, val(5, true), 1, nullptr); // satisfied
    // The flags are set directly, so b stays at 4 and ab is still violated when the rule is
    // scored.
    ab->active = bc->active = true;
    ConsRule* rule = ConsRule::alloc(ab, "XDistance B");
    // With b at 5, ab has error 5 - (5 - 0) = 0 and bc has 5 - (9 - 5) = 1: one constraint fixed,
    // one broken.
    rule->set(b, ConsRuleEdit::XOnly, 5, 0);
    rule->end();
    EXPECT_EQ(rule->fixedCount, 1);
    EXPECT_EQ(rule->brokenCount, 1);
    EXPECT_NEAR(rule->cost, 1.0 - 1.0, 1e-9); // bc's new error 1 replaces ab's 1
    EXPECT_EQ(b->x, 4);                       // scoring puts the values back
    rule->free();
}

TEST_F(RuleSearchTest, DriftOfStickyVariables)
{
    ConsPoint* p = pt(0, 0);
    p->sticky = true;
    ConsRule* rule = ConsRule::alloc(nullptr, "sticky");
    rule->set(p, ConsRuleEdit::Both, 3, 4);
    rule->end();
    // The sticky point would travel from (0, 0) to (3, 4), a straight distance of 5.
    EXPECT_NEAR(rule->drift, 5, 1e-9);
    rule->free();
}

TEST_F(RuleSearchTest, NonFiniteValuesAreRefusedAndReportedOncePerLabel)
{
    LogStreamCapture log;
    ConsPoint* p = pt(0, 0);
    ConsValue* v = val(0);
    const double inf = std::numeric_limits<double>::infinity();
    // The table of refused labels lasts as long as the process: each run of
    // this test refuses under a label of its own.
    static int run = 0;
    const std::string label = "Test Refusal " + std::to_string(++run) + ".x";
    // The counters run for the whole process, so the test compares against their starting values
    // instead of absolute numbers.
    const long total = ConsRule::nonFiniteTotal();
    const int labels = ConsRule::nonFiniteLabels();
    ConsRule* rule = ConsRule::alloc(nullptr, label.c_str());
    rule->set(p, ConsRuleEdit::XOnly, inf, 0);
    rule->set(p, ConsRuleEdit::YOnly, 0, std::nan(""));
    rule->set(v, -inf);
    EXPECT_EQ(rule->editCount(), 0);
    rule->free();
    // A second rule under the same label raises the total but not the label count, and it logs
    // nothing: three refusals above plus this one make the 4 expected below.
    ConsRule* again = ConsRule::alloc(nullptr, label.c_str());
    again->set(p, ConsRuleEdit::XOnly, inf, 0);
    again->free();
    const QString text = log.text();
    EXPECT_EQ(text, QStringLiteral("ConsRule::set: non-finite x=inf: %1 (further copies suppressed)\n")
                        .arg(QString::fromStdString(label)));
    EXPECT_EQ(ConsRule::nonFiniteTotal(), total + 4);
    EXPECT_EQ(ConsRule::nonFiniteLabels(), labels + 1);
}

TEST_F(RuleSearchTest, ApplyAndUnapplyRestoreValuesAndLocks)
{
    ConsPoint* p = pt(1, 1);
    Solver solver(p);
    solver.reset();
    solver.level = 4;
    // With y locked at 9 and the level at 4, only the x half of the edit can be written. apply()
    // still returns true for such a partial write, and unapply() must leave the y lock as it was.
    p->lockY = 9;
    ConsRule* rule = ConsRule::alloc(nullptr, "apply");
    rule->set(p, ConsRuleEdit::Both, 5, 6);
    EXPECT_TRUE(rule->apply(&solver));
    EXPECT_EQ(p->x, 5);
    EXPECT_EQ(p->lockX, 4);
    EXPECT_EQ(p->y, 1); // locked above the level
    rule->unapply(&solver);
    EXPECT_EQ(p->x, 1);
    EXPECT_EQ(p->lockX, 0);
    EXPECT_EQ(p->lockY, 9);
    rule->free();
}

TEST_F(RuleSearchTest, MoveTestFollowsTheLocks)
{
    ConsPoint* p = pt(0, 0);
    Solver solver(p);
    solver.level = 10;
    struct Case {
        int m;
        std::vector<int> others;
        bool allowed;
    };
    const int K = Cons::LockConst;
    // Each row gives the lock of the variable to move, the locks of the others, and the verdict.
    // The rows agree with this rule: the mover must be below level 10, and either all others are
    // LockConst or some non-constant one is locked at least as high as the mover. So 3 against {2,
    // K} fails, while 3 against {2, 5} passes.
    const Case cases[] = {
        {0, {K, K}, true}, {3, {5, K}, true}, {3, {3, K}, true}, {3, {2, K}, false},
        {3, {2, 5}, true}, {10, {K}, false},  {12, {}, false},   {3, {3, 3}, true},
    };
    for (const Case& c : cases) {
        bool got = false;
        // The calls pass braced lists, whose length is fixed when compiling, so the size of the
        // vector selects the call.
        switch (c.others.size()) {
        case 0: got = solver.canMove(c.m, {}); break;
        case 1: got = solver.canMove(c.m, {c.others[0]}); break;
        case 2: got = solver.canMove(c.m, {c.others[0], c.others[1]}); break;
        default: got = solver.canMove(c.m, {c.others[0], c.others[1], c.others[2]}); break;
        }
        EXPECT_EQ(got, c.allowed) << c.m;
    }
}

TEST_F(RuleSearchTest, NodesApplyAndUnapplyAlongTheTree)
{
    ConsPoint* p = pt(0, 0);
    Solver solver(p);
    solver.reset();
    solver.level = 1;
    auto* root = new SolveNode(&solver, nullptr);
    solver.level = 2;
    auto* left = new SolveNode(&solver, root);
    ConsRule* l = ConsRule::alloc(nullptr, "left");
    l->set(p, ConsRuleEdit::Both, 1, 1);
    left->addRule(l);
    auto* right = new SolveNode(&solver, root);
    ConsRule* r = ConsRule::alloc(nullptr, "right");
    r->set(p, ConsRuleEdit::Both, 2, 2);
    right->addRule(r);
    left->apply();
    EXPECT_EQ(p->x, 1);
    EXPECT_EQ(root->appliedChild, left);
    // Applying right while left is applied has to take left back first. The later unapply() proves
    // it, because p returns to 0 and not to left's 1.
    right->apply();
    EXPECT_EQ(p->x, 2);
    EXPECT_EQ(root->appliedChild, right);
    EXPECT_EQ(solver.level, 2);
    right->unapply();
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(solver.level, 1);
    // The result tells whether the root was removed as well. After the second call, neither right
    // nor root may be used.
    EXPECT_FALSE(SolveNode::prune(left)); // root still has a child
    EXPECT_EQ(root->children.count, 1);
    EXPECT_TRUE(SolveNode::prune(right)); // and now the root goes too
}

TEST_F(RuleSearchTest, GreedyDriverSolvesAChain)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(1, 0);
    ConsPoint* c = pt(2, 0);
    auto* ab = new DistanceCons(a, b, val(5), 1, nullptr);
    auto* bc = new DistanceCons(b, c, val(5), 1, nullptr);
    ab->active = bc->active = true;
    Solver solver(a);
    solver.reset();
    solver.findConstants(); // only a is constant; nothing follows from it alone
    solver.level = 1;
    // Both links start with error 5 - 1 = 4, so both must be listed as broken before the driver
    // runs.
    solver.updateCons(solver.cons);
    ASSERT_EQ(solver.broken.count, 2);
    solver.fastSolve(50, 5, 0);
    EXPECT_TRUE(solver.broken.isEmpty());
    EXPECT_EQ(a->x, 0);
}

TEST_F(RuleSearchTest, SingleStepPrefersADirectSolve)
{
    ConsValue* a = val(1);
    ConsValue* b = val(3);
    auto* eq = new EqualCons(a, b, nullptr);
    eq->active = true;
    Solver solver(a);
    solver.reset();
    // With b locked at 5 and a unlocked, the direct step has to copy 3 into a, not 1 into b.
    b->lock = 5;
    solver.level = 6;
    EXPECT_EQ(solver.solveSingle(), eq);
    EXPECT_EQ(a->value, 3);
    EXPECT_EQ(solver.solveSingle(), nullptr); // nothing left violated
}

} // namespace
