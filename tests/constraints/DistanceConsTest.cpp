// Distance constraints: errors, direct solves, candidate moves, the connected
// mirror, descriptions and the composite of a rigid corner.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/AngleSubCons.h"
#include "constraints/CompositeCons.h"
#include "constraints/ConsRule.h"
#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

namespace {

// The tests build small figures on the fixture's points and values, then set locks and active
// flags by hand, so that one rule or one solver stage can be checked without a whole solve. The
// single constraint tests ask for a rule, apply it, look at the coordinates and free it. The
// composite tests follow a corner of two distances and an angle through being replaced by one
// distance and being restored.
class DistanceConsTest : public ConsFixture {
protected:
    // Applies the direct solve at a level above every free lock.
    static ConsRule* direct(Constraint* c, Solver& solver, int level = 5)
    {
        solver.level = level;
        // The returned rule has moved nothing yet: the caller applies it and gives it back with
        // free(). The result is null when the locks leave no direct solve.
        return c->simpleSolve(&solver);
    }
};

TEST_F(DistanceConsTest, ErrorPerAxis)
{
    ConsPoint* a = pt(1, 2);
    ConsPoint* b = pt(4, 6);
    struct Case {
        int axis;
        double value;
        double error;
    };
    // From a to b the offsets are 3 and 4 and the straight distance is 5. The error is the wanted
    // value less the measured one, so axis 1 with value 1 gives 1 - 3 = -2. Axis 5 is none of the
    // three directions and reports 0.
    const Case cases[] = {{0, 5, 0}, {0, 7, 2}, {1, 3, 0}, {1, 1, -2}, {2, 4, 0}, {2, 10, 6}, {5, 1, 0}};
    for (const Case& c : cases) {
        DistanceCons d(a, b, val(c.value), c.axis, nullptr);
        EXPECT_NEAR(d.error(), c.error, 1e-12) << c.axis << " " << c.value;
    }
}

TEST_F(DistanceConsTest, AxisDirectSolveFromConstants)
{
    const int K = Cons::LockConst;
    ConsPoint* a = pt(2, 0);
    ConsPoint* b = pt(0, 0);
    ConsValue* c = val(5);
    DistanceCons d(a, b, c, 1, nullptr);
    // With a's x and the length constant, b's x is the one quantity left to move. On an axis the
    // length is signed, b = a + c, so b goes to 2 + 5 = 7 although it starts on the other side of
    // a.
    a->lockX = K;
    c->lock = K;
    Solver solver(nullptr);
    ConsRule* rule = direct(&d, solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->label, "DistanceX Simple B");
    rule->apply(&solver);
    EXPECT_EQ(b->x, 7);
    rule->free();
    // Nothing is strictly lowest once b carries the level's lock.
    EXPECT_EQ(direct(&d, solver), nullptr);
}

TEST_F(DistanceConsTest, StraightDirectSolveTakesTheNearerRoot)
{
    const int K = Cons::LockConst;
    struct Case {
        double by;
        double expect;
    };
    // With the x offset fixed at 3 and the length at 5, y can be 4 or -4. The root nearer to b's
    // present y wins: 3 goes to 4 and -1 goes to -4. At 0 both are equally near, and the negative
    // one is taken.
    const Case cases[] = {{3, 4}, {-1, -4}, {0, -4}};
    for (const Case& c : cases) {
        ConsPoint* a = pt(0, 0);
        ConsPoint* b = pt(3, c.by);
        ConsValue* len = val(5);
        DistanceCons d(a, b, len, 0, nullptr);
        // Three of the four quantities are constant, which singles out b's y and so the rule with
        // the label expected below.
        a->lockX = a->lockY = b->lockX = len->lock = K;
        Solver solver(nullptr);
        ConsRule* rule = direct(&d, solver);
        ASSERT_NE(rule, nullptr);
        EXPECT_STREQ(rule->label, "Distance Simple B.y");
        rule->apply(&solver);
        EXPECT_NEAR(b->y, c.expect, 1e-12) << c.by;
        rule->free();
    }
}

TEST_F(DistanceConsTest, NoSingleAxisMoveWhenTheOffsetExceedsTheLength)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(1, 3);
    ConsValue* len = val(2);
    // The y offset of 3 is longer than the length of 2, so no x of either point can meet it: 2 * 2
    // - 3 * 3 is negative.
    DistanceCons d(a, b, len, 0, nullptr);
    d.active = true;
    Solver solver(nullptr);
    solver.level = 5;
    // The list owns its rules and keeps their order, so whatever query() adds is released when the
    // list goes out of scope.
    DynList<ConsRule> rules(true, false);
    d.query(rules, &solver);
    for (int i = 0; i < rules.count; ++i) {
        EXPECT_STRNE(rules.at(i)->label, "Distance A.x");
        EXPECT_STRNE(rules.at(i)->label, "Distance B.x");
    }
    double x = 0.5;
    // The arguments after x are the other point's coordinate, the length and the offset on the
    // other axis. A failed solve must leave x as it was.
    EXPECT_FALSE(DistanceCons::solveSingle(&x, 0, 2, 3));
    EXPECT_EQ(x, 0.5);
    EXPECT_TRUE(DistanceCons::solveSingle(&x, 10, 5, 3));
    EXPECT_EQ(x, 6); // 10 - 4 is nearer 0.5 than 10 + 4
}

TEST_F(DistanceConsTest, QueryOffersMovesInTableOrder)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 0);
    ConsValue* len = val(5);
    DistanceCons d(a, b, len, 0, nullptr);
    d.active = true;
    Solver solver(nullptr);
    solver.level = 5;
    // Lock 2 is below the solver's level of 5, so a is not constant here. It drops out of the
    // candidates only because b is locked less.
    a->lockX = a->lockY = 2;
    DynList<ConsRule> rules(true, false);
    d.query(rules, &solver);
    QStringList labels;
    for (int i = 0; i < rules.count; ++i) {
        labels << QString::fromLatin1(rules.at(i)->label);
        EXPECT_TRUE(rules.at(i)->ended);
    }
    // A is more locked than B: only B and the length may move (no companion
    // rules without a second distance at B).
    EXPECT_EQ(labels, (QStringList{"Distance B.xy", "Distance B.x", "Distance B.y", "Distance C"}));
}

TEST_F(DistanceConsTest, ConnectedMirrorMeetsHalfwayBetweenAnchors)
{
    ConsPoint* left = pt(0, 0, true);
    ConsPoint* right = pt(10, 0, true);
    ConsPoint* p = pt(2, 0);
    ConsPoint* q = pt(7, 0);
    ConsValue* v = val(1);
    // The zero length makes p and q one point, and both outer distances share the value v. So v
    // has to fit twice between 0 and 10, which makes it 5 and puts p and q at 5.
    auto* join = new DistanceCons(p, q, ConsValue::zero(), 0, nullptr);
    auto* s = new DistanceCons(left, p, v, 1, nullptr);
    auto* t = new DistanceCons(q, right, v, 1, nullptr);
    join->active = s->active = t->active = true;
    Solver solver(p);
    solver.reset();
    // Neither distance can be solved alone, as v and its point are both unknown in each. The
    // result must come from looking across the join.
    solver.findConstants();
    EXPECT_DOUBLE_EQ(v->value, 5);
    EXPECT_DOUBLE_EQ(p->x, 5);
    EXPECT_DOUBLE_EQ(q->x, 5);
}

TEST_F(DistanceConsTest, ZeroJoinTakesTheLessLockedCoordinates)
{
    ConsPoint* p = pt(1, 2);
    ConsPoint* q = pt(5, 6);
    DistanceCons join(p, q, ConsValue::zero(), 0, nullptr);
    // The locks are crossed so that each axis is decided on its own: q takes x = 1 from p, and p
    // takes y = 6 from q.
    p->lockX = 3;
    q->lockY = 3;
    // The shared zero is locked as every solve's start locks its constants:
    // an earlier solve over it in this process may have reset its lock.
    ConsValue::zero()->lockAll();
    Solver solver(nullptr);
    ConsRule* rule = direct(&join, solver);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->label, "Distance Simple C=0");
    rule->apply(&solver);
    EXPECT_EQ(q->x, 1);
    EXPECT_EQ(p->y, 6);
    rule->free();
    // With the locks equal on both axes neither point is the one to give way, so there is no
    // direct solve.
    p->lockY = q->lockY;
    q->lockX = p->lockX;
    EXPECT_EQ(direct(&join, solver), nullptr);
}

TEST_F(DistanceConsTest, DescriptionShowsLocksAndScaledValues)
{
    ConsPoint* a = pt(256, 128);
    ConsPoint* b = pt(0, 0, true);
    ConsValue* c = val(384);
    DistanceCons d(a, b, c, 1, nullptr);
    a->lockX = 2;
    // Lengths are shown divided by 128: 256 reads 2.00 and 384 reads 3.00. A lock number and a
    // slash stand before a quantity that is not constant, as in A2/2.00, while the constant b
    // shows bare coordinates.
    EXPECT_STREQ(d.desc(), "XAxs A2/2.00:0/1.00 B0.00:0.00 C0/3.00");
    d.axis = 0;
    EXPECT_EQ(QByteArray(d.desc()).left(4), "Both");
    d.axis = 2;
    EXPECT_EQ(QByteArray(d.desc()).left(4), "YAxs");
}

TEST_F(DistanceConsTest, CompositeTriangle)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(1, -1);
    ConsPoint* c = pt(5, 0);
    auto* distA = new DistanceCons(b, a, val(3, true), 0, nullptr);
    auto* distC = new DistanceCons(b, c, val(4, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, ConsValue::square(), nullptr);
    distA->active = distC->active = angle->active = true;
    // The corner at b becomes one distance from a to c. Arms of 3 and 4 at a right angle give the
    // length 5, with 53.13 degrees at a and 36.87 at c.
    CompositeCons* comp = CompositeCons::create(angle, distA, distC);
    EXPECT_NEAR(comp->c()->value, 5, 1e-12);
    EXPECT_TRUE(comp->c()->readOnly);
    EXPECT_TRUE(comp->composite);
    EXPECT_NEAR(comp->angleA, 53.13, 0.005);
    EXPECT_NEAR(comp->angleC, 36.87, 0.005);
    DynList<Constraint> list(false, true);
    // This is where the composite takes over: it becomes active and its three parts go inactive,
    // so that the corner is not solved twice.
    comp->appendNew(list);
    EXPECT_TRUE(comp->active);
    EXPECT_FALSE(angle->active);
    EXPECT_FALSE(distA->active);
    // The vertex b had no active constraint of its own, so it is placed again from a and c. It
    // lies 3 from a at 53.13 degrees to the line a-c: 3 * 0.6 = 1.8 across and 3 * 0.8 = 2.4 down.
    comp->demolish();
    EXPECT_NEAR(b->x, 1.8, 1e-9);
    EXPECT_NEAR(b->y, -2.4, 1e-9);
    EXPECT_NEAR(std::hypot(b->x - a->x, b->y - a->y), 3, 1e-9);
    EXPECT_NEAR(std::hypot(b->x - c->x, b->y - c->y), 4, 1e-9);
    EXPECT_NEAR(AngleCons::angle(a, b, c), 90, 1e-9);
    // This reverses appendNew(): the parts are active again and the composite leaves the list. The
    // list does not own its items, so the test deletes the composite itself.
    comp->removeNew(list);
    EXPECT_TRUE(angle->active);
    EXPECT_TRUE(distA->active);
    EXPECT_EQ(list.count, 0);
    EXPECT_STREQ(QByteArray(comp->desc()).left(5).constData(), "Comp ");
    delete comp;
}

TEST_F(DistanceConsTest, CompositeWithAnObtuseEndAngleStillPlacesTheVertex)
{
    // Arms 3 and 10 at 30 degrees: the triangle's angle at the short arm's end is obtuse.
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(1, 1);
    ConsPoint* c = pt(9, 0);
    auto* distA = new DistanceCons(b, a, val(3, true), 0, nullptr);
    auto* distC = new DistanceCons(b, c, val(10, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, val(30, true), nullptr);
    distA->active = distC->active = angle->active = true;
    CompositeCons* comp = CompositeCons::create(angle, distA, distC);
    // By the law of cosines this is the root of 9 + 100 - 60 * cos 30, about 7.55, and not the 9
    // at which c starts.
    const double lc = comp->c()->value;
    c->x = lc; // place C where the composite's length wants it
    comp->demolish();
    // The angle at a is about 138.6 degrees. Its sine equals that of 41.4 degrees, so a sine alone
    // would put b in the wrong place.
    EXPECT_GT(comp->angleA, 90);
    EXPECT_NEAR(std::hypot(b->x - a->x, b->y - a->y), 3, 1e-9);
    EXPECT_NEAR(std::hypot(b->x - c->x, b->y - c->y), 10, 1e-9);
    EXPECT_NEAR(AngleCons::angle(a, b, c), 30, 1e-9);
    delete comp;
}

TEST_F(DistanceConsTest, CompositeSubstitutesNeighbouringAngles)
{
    // A corner at B with an angle at A whose arm runs to B.
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(0, -3);
    ConsPoint* c = pt(4, -3);
    ConsPoint* d = pt(-5, 0);
    auto* distA = new DistanceCons(b, a, val(3, true), 0, nullptr);
    auto* distC = new DistanceCons(b, c, val(4, true), 0, nullptr);
    auto* corner = new AngleCons(a, b, c, val(90, true), nullptr);
    auto* atA = new AngleCons(b, a, d, val(90, true), nullptr);
    distA->active = distC->active = corner->active = atA->active = true;
    // Creating the composite already swaps the neighbouring angle for its substitute, without
    // appendNew(). The angle at a used b as an arm, and b is about to leave the solve.
    CompositeCons* comp = CompositeCons::create(corner, distA, distC);
    ASSERT_EQ(comp->subs.count, 1);
    AngleSubCons* sub = comp->subs.at(0);
    EXPECT_FALSE(atA->active);
    EXPECT_TRUE(sub->active);
    EXPECT_EQ(sub->a(), c);
    EXPECT_EQ(sub->b(), a);
    EXPECT_EQ(sub->c(), d);
    // The substitute measures the same corner through C instead of B.
    EXPECT_NEAR(sub->d()->value, AngleCons::angle(c, a, d), 0.01);
    // Deleting the composite is enough to bring the replaced angle back.
    delete comp;
    EXPECT_TRUE(atA->active);
}

TEST_F(DistanceConsTest, SolverBuildsAndRemovesComposites)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(0, -3);
    ConsPoint* c = pt(4, -3);
    auto* distA = new DistanceCons(b, a, val(3, true), 0, nullptr);
    auto* distC = new DistanceCons(b, c, val(4, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, val(90, true), nullptr);
    distA->active = distC->active = angle->active = true;
    Solver solver(c);
    solver.reset();
    // A composite is a registered constraint like others, so building one raises this count by one
    // and breaking it must restore the count.
    const int before = Constraint::constraints().count;
    ASSERT_TRUE(solver.buildComposites());
    EXPECT_EQ(solver.composites.count, 1);
    EXPECT_TRUE(solver.cons.contains(solver.composites.at(0)));
    EXPECT_EQ(Constraint::constraints().count, before + 1);
    // breakComposites() acts on what is listed as broken. It restores the parts, drops the
    // composite from that list as well, and returns false once there is nothing to break.
    solver.broken.append(solver.composites.at(0));
    EXPECT_TRUE(solver.breakComposites());
    // Nothing refers to the composite once it is gone.
    EXPECT_EQ(solver.broken.count, 0);
    EXPECT_EQ(Constraint::constraints().count, before);
    EXPECT_TRUE(angle->active && distA->active && distC->active);
    EXPECT_FALSE(solver.breakComposites());
}

TEST_F(DistanceConsTest, CornerNotBuiltWhenTheVertexHasOtherTies)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(0, -3);
    ConsPoint* c = pt(4, -3);
    ConsPoint* e = pt(9, 9);
    auto* distA = new DistanceCons(b, a, val(3, true), 0, nullptr);
    auto* distC = new DistanceCons(b, c, val(4, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, val(270, true), nullptr);
    // A composite takes b out of the solve until the end, which would leave this fourth constraint
    // tied to a point that is not being solved. Even a free length is enough to prevent it.
    auto* extra = new DistanceCons(b, e, val(4), 0, nullptr); // a free length
    distA->active = distC->active = angle->active = extra->active = true;
    Solver solver(c);
    solver.reset();
    EXPECT_FALSE(solver.buildComposites());
}

} // namespace
