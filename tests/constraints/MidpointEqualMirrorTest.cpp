// Midpoint, equal and line-mirror constraints.
#include "ConsFixture.h"

#include "constraints/ConsRule.h"
#include "constraints/EqualCons.h"
#include "constraints/LineMirrorCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Solver.h"

namespace {

// Checks three constraints at the level of single rules, mostly without running a full solve. Each
// test places points or values, sets their locks against the solver's level, and then examines the
// rules that query(), makeRule() or simpleSolve() offers. A rule changes nothing until it is
// applied, so most tests read the planned edits and then free the rule. The last test activates a
// mirror and moves its source instead.
class MidpointEqualMirrorTest : public ConsFixture {};

QStringList labelsOf(const DynList<ConsRule>& rules)
{
    // Labels keep the order of the rules, so comparing the lists checks order as well as content.
    QStringList labels;
    for (int i = 0; i < rules.count; ++i)
        labels << QString::fromLatin1(rules.at(i)->label);
    return labels;
}

TEST_F(MidpointEqualMirrorTest, ChoiceSetsFollowTheMoveTest)
{
    ConsPoint* a = pt(5, 3);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    MidpointCons mid(a, b, c, nullptr);
    Solver solver(nullptr);
    solver.level = 10;
    const int K = Cons::LockConst;
    struct Case {
        int a, b, c;
        int set;
    };
    // Each row gives the locks of a, b and c and the expected choices, one bit each. In the first
    // row c, at 9, is the most locked and is not offered; a constant lock takes its point out of
    // the choice altogether.
    const Case cases[] = {
        {0, 3, 9, (1 << MidpointCons::MoveA) | (1 << MidpointCons::MoveB)},
        {5, 2, 2, 1 << MidpointCons::BC}, // both ends may follow: never B or C alone
        {0, 0, 0, (1 << MidpointCons::MoveA) | (1 << MidpointCons::BC)},
        {5, 3, K, 1 << MidpointCons::MoveB},
        {K, K, K, 0},
    };
    for (const Case& t : cases)
        EXPECT_EQ(mid.findRules(&solver, t.a, t.b, t.c), t.set) << t.a << " " << t.b << " " << t.c;
}

TEST_F(MidpointEqualMirrorTest, QueryCombinesTheChoicesOfEachAxis)
{
    ConsPoint* a = pt(5, 3);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    MidpointCons mid(a, b, c, nullptr);
    mid.active = true;
    Solver solver(nullptr);
    solver.level = 10;
    // The y locks 0, 3 and 9 repeat the first row of the table above, so y has two choices. On x,
    // 5 is already the middle of 0 and 10, so the single OK there pairs with each of them.
    a->lockY = 0;
    b->lockY = 3;
    c->lockY = 9;
    DynList<ConsRule> rules(true, false);
    mid.query(rules, &solver); // x already halfway; y may move A or B
    EXPECT_EQ(labelsOf(rules), (QStringList{"Midpoint OK.x A.y", "Midpoint OK.x B.y"}));
    c->lockY = b->lockY = a->lockY = Cons::LockConst;
    // Emptied so that the count below covers the second query alone.
    rules.clear();
    mid.query(rules, &solver);
    EXPECT_EQ(rules.count, 0); // an axis with no choice yields no rule at all
}

TEST_F(MidpointEqualMirrorTest, BothEndsFollowTheMidpointsOwnMove)
{
    ConsPoint* a = pt(5, 0);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    MidpointCons mid(a, b, c, nullptr);
    Solver solver(nullptr);
    solver.level = 10;
    // The midpoint has gone from 5 to 7, and that shift of 2 is what both ends must take on.
    // Moving them to 2 and 12 puts their middle at 7 again and keeps their distance of 10.
    a->resetX = 5;
    a->x = 7;
    ConsRule* rule = mid.makeRule(MidpointCons::BC, MidpointCons::Ok);
    EXPECT_STREQ(rule->label, "Midpoint BC.x OK.y");
    ASSERT_EQ(rule->editCount(), 2);
    EXPECT_EQ(rule->edit(0)->var, b);
    rule->apply(&solver);
    EXPECT_EQ(b->x, 2);
    EXPECT_EQ(c->x, 12);
    EXPECT_EQ(c->x - b->x, 10);
    rule->free();
}

TEST_F(MidpointEqualMirrorTest, DirectSolvePerAxis)
{
    ConsPoint* a = pt(4, 1);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 6);
    MidpointCons mid(a, b, c, nullptr);
    Solver solver(nullptr);
    solver.level = 5;
    // x: A lowest; y: A at the level, both ends below it -> nothing on y.
    a->lockX = 0;
    b->lockX = c->lockX = 2;
    a->lockY = 5;
    b->lockY = c->lockY = 1;
    ConsRule* rule = mid.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->editCount(), 1);
    EXPECT_EQ(rule->edit(0)->var, a);
    EXPECT_EQ(rule->edit(0)->axis, ConsRuleEdit::XOnly);
    // The middle of b.x = 0 and c.x = 10.
    EXPECT_EQ(rule->edit(0)->newX, 5);
    rule->free();
    // Only C below the level on y: C is placed.
    a->lockX = b->lockX = c->lockX = 5;
    // With every x lock at the level, x offers no move. On y, c must satisfy (0 + c.y) / 2 = 1,
    // which gives 2.
    c->lockY = 1;
    b->lockY = 7;
    rule = mid.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->edit(0)->var, c);
    EXPECT_EQ(rule->edit(0)->newY, 2);
    rule->free();
    // Neither rule was applied, so the points are where they began: a at (4, 1) against a true
    // middle of (5, 3).
    EXPECT_NEAR(mid.error(), std::hypot(4 - 5, 1 - 3), 1e-12);
}

TEST_F(MidpointEqualMirrorTest, EqualValues)
{
    ConsValue* a = val(3);
    ConsValue* b = val(5);
    EqualCons eq(a, b, nullptr);
    // Here a - b is -2, yet the error is 2: beyond the tolerance the magnitude is returned.
    EXPECT_EQ(eq.error(), 2);
    b->value = 3.005;
    EXPECT_NEAR(eq.error(), -0.005, 1e-12); // within the tolerance the sign stays
    Solver solver(nullptr);
    solver.level = 3;
    // A difference within the tolerance counts as solved, so neither simpleSolve() nor query()
    // offers a rule.
    EXPECT_EQ(eq.simpleSolve(&solver), nullptr);
    DynList<ConsRule> rules(true, false);
    eq.query(rules, &solver);
    EXPECT_EQ(rules.count, 0);
    b->value = 5;
    // Both locks are below the level of 3, and the less locked value is the one to change, so a
    // takes b's value. Equal locks, further down, leave both directions open.
    a->lock = 1;
    b->lock = 2;
    eq.query(rules, &solver);
    EXPECT_EQ(labelsOf(rules), (QStringList{"Equal A=B"}));
    rules.clear();
    a->lock = b->lock = 0;
    eq.query(rules, &solver);
    EXPECT_EQ(labelsOf(rules), (QStringList{"Equal A=B", "Equal B=A"}));
    a->lock = 1;
    b->lock = 2;
    ConsRule* rule = eq.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->edit(0)->var, a);
    EXPECT_EQ(rule->edit(0)->newX, 5);
    rule->free();
    // Still 3.00, because the rule that would set a to 5 was freed without being applied.
    EXPECT_STREQ(eq.desc(), "Equal 3.00 = 5.00");
}

TEST_F(MidpointEqualMirrorTest, MirrorReflection)
{
    struct Case {
        double l2x, l2y;
        double rx, ry;
    };
    // The source is (3, 1) and the line starts at the origin. The x axis flips y and the y axis
    // flips x. The middle line is just 0.71 long, and there the source's own position is expected
    // back, not the (1, 3) of a true reflection.
    const Case cases[] = {{10, 0, 3, -1}, {0.5, 0.5, 3, 1}, {0, 10, -3, 1}};
    for (const Case& c : cases) {
        ConsPoint* copy = pt(0, 0);
        ConsPoint* src = pt(3, 1);
        ConsPoint* l1 = pt(0, 0);
        ConsPoint* l2 = pt(c.l2x, c.l2y);
        LineMirrorCons mirror(copy, src, l1, l2, nullptr);
        double x = 0, y = 0;
        mirror._reflect(x, y);
        EXPECT_NEAR(x, c.rx, 1e-12) << c.l2x;
        EXPECT_NEAR(y, c.ry, 1e-12) << c.l2x;
    }
}

TEST_F(MidpointEqualMirrorTest, MirrorCopyMovesOnlyWhenLessLocked)
{
    ConsPoint* copy = pt(0, 0);
    ConsPoint* src = pt(3, 1);
    ConsPoint* l1 = pt(0, 0);
    ConsPoint* l2 = pt(10, 0);
    LineMirrorCons mirror(copy, src, l1, l2, nullptr);
    Solver solver(nullptr);
    solver.level = 6;
    copy->lockX = 4;
    src->lockX = 4;
    l1->lockY = 3;
    // The copy's 4 only equals the source's 4, and a tie is not enough. Raising the source's y
    // lock to 5 makes the copy the less locked side.
    EXPECT_EQ(mirror.simpleSolve(&solver), nullptr); // not below the highest lock of the others
    src->lockY = 5;
    ConsRule* rule = mirror.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->ended);
    EXPECT_EQ(rule->edit(0)->newX, 3);
    EXPECT_EQ(rule->edit(0)->newY, -1);
    rule->free();
    // Puts the copy by hand where the freed rule would have, so that query() finds the mirror
    // satisfied.
    copy->x = 3;
    copy->y = -1;
    DynList<ConsRule> rules(true, false);
    mirror.query(rules, &solver);
    EXPECT_EQ(rules.count, 0); // already there
    EXPECT_STREQ(mirror.desc(), "LineMirror copy@(3.0,-1.0) src@(3.0,1.0)");
}

TEST_F(MidpointEqualMirrorTest, MirroredFigureFollowsItsSource)
{
    // Both line points are fixed, so the mirror line x = 50 cannot give way and the copy has to
    // follow.
    ConsPoint* l1 = pt(50, 0, true);
    ConsPoint* l2 = pt(50, 100, true);
    ConsPoint* src = pt(20, 30);
    ConsPoint* copy = pt(80, 30);
    auto* mirror = new LineMirrorCons(copy, src, l1, l2, nullptr);
    ASSERT_TRUE(mirror->activate(SolveThorough, nullptr));
    // The argument is a displacement: the source goes to (15, 37), and its image across x = 50 is
    // 100 - 15 = 85 with the same y.
    src->move(D<double>(-5, 7), SolveInteractive, nullptr);
    EXPECT_NEAR(copy->x, 85, 0.02);
    EXPECT_NEAR(copy->y, 37, 0.02);
}

} // namespace
