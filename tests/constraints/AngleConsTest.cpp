// Angle constraints: measure, error, placements and moves.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/AngleSubCons.h"
#include "constraints/ConsRule.h"
#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

namespace {

// The tests build a corner from points, let AngleCons measure it, score its error or propose a
// move, and compare the answer with plain trigonometry. ConsFixture clears constraints and
// free-standing variables around each test, so what pt and val make needs no cleanup here.
class AngleConsTest : public ConsFixture {};

constexpr double rad(double deg)
{
    return deg * Cons::Pi / 180;
}

TEST_F(AngleConsTest, MeasureIsTheTurnFromCToA)
{
    ConsPoint a(1, 0), b(0, 0), c(0, 1);
    // Seen from b, c lies at 90 degrees and a at 0, so turning on from c to a takes 270; with the
    // arms swapped it takes the remaining 90.
    EXPECT_NEAR(AngleCons::angle(&a, &b, &c), 270, 1e-12);
    EXPECT_NEAR(AngleCons::angle(&c, &b, &a), 90, 1e-12);
    EXPECT_NEAR(AngleCons::angle(&b, &b, &a), 0, 1e-12);
}

TEST_F(AngleConsTest, SmallErrorsStayInDegreesLargeOnesBecomeChords)
{
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    ConsPoint* a = pt(10 * std::cos(rad(90.015)), 10 * std::sin(rad(90.015)));
    ConsValue* d = val(90);
    AngleCons angle(a, b, c, d, nullptr);
    EXPECT_NEAR(angle.error(), 0.015, 1e-9);
    d->value = 89.015; // a whole degree off: the arm end's travel
    const double t = rad(1.0);
    // Two arms of 10 with the angle t between them form an isosceles triangle, and the law of
    // sines gives its base: about 0.1745 for one degree.
    EXPECT_NEAR(angle.error(), std::sin(t) * 10 / std::sin((Cons::Pi - t) / 2), 1e-6);
    d->value = 90.015;
    EXPECT_NEAR(angle.error(), 0.0, 1e-9);
}

TEST_F(AngleConsTest, AlmostAFullTurnIsASmallError)
{
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    ConsPoint* a = pt(10 * std::cos(rad(-0.01)), 10 * std::sin(rad(-0.01))); // measured 359.99
    AngleCons angle(a, b, c, val(0), nullptr);
    const double t = rad(0.01);
    // A plain difference from the target 0 would be 359.99 degrees; the short way round leaves a
    // chord of about 0.0017.
    EXPECT_NEAR(angle.error(), std::sin(t) * 10 / std::sin((Cons::Pi - t) / 2), 1e-9);
    EXPECT_LT(angle.error(), 0.01);
}

TEST_F(AngleConsTest, PlacementsUseTheFixedArmLength)
{
    ConsPoint* a = pt(1, 1);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(7, 0);
    auto* arm = new DistanceCons(b, a, val(5, true), 0, nullptr);
    // Set directly, because activate() would solve the distance and could move a away from (1, 1)
    // first.
    arm->active = true;
    AngleCons angle(a, b, c, val(90), nullptr);
    double x = 0, y = 0;
    ASSERT_TRUE(angle.solveForAxy(&x, &y));
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    ASSERT_TRUE(angle.solveForCxy(&x, &y)); // no fixed arm: the current length 7
    EXPECT_NEAR(std::hypot(x, y), 7, 1e-12);
    // Moving a onto b is not enough: while the distance is active, its fixed 5 serves as the arm
    // length, as above.
    a->x = 0;
    a->y = 0;
    arm->active = false;
    EXPECT_FALSE(angle.solveForAxy(&x, &y)); // a zero arm
}

TEST_F(AngleConsTest, ReflexVertexPlacementLiesOnTheOtherSide)
{
    ConsPoint* a = pt(0, 0);
    ConsPoint* b = pt(3, 3);
    ConsPoint* c = pt(6, 0);
    ConsValue* d = val(90);
    AngleCons angle(a, b, c, d, nullptr);
    double x90 = 0, y90 = 0, x270 = 0, y270 = 0;
    // With A and C 6 apart and |AB| kept at the square root of 18, a right angle at B leaves two
    // places, (3, 3) and (3, -3). The value decides between them.
    ASSERT_TRUE(angle.solveForBxy(false, &x90, &y90));
    d->value = 270;
    ASSERT_TRUE(angle.solveForBxy(false, &x270, &y270));
    // Both keep |AB| and sit on opposite sides of the line AC.
    EXPECT_NEAR(std::hypot(x90, y90), std::hypot(3, 3), 1e-9);
    EXPECT_NEAR(std::hypot(x270, y270), std::hypot(3, 3), 1e-9);
    EXPECT_LT(y90 * y270, 0);
    d->value = 90;
    b->x = x90;
    b->y = y90;
    EXPECT_NEAR(AngleCons::angle(a, b, c), 90, 1e-6);
}

TEST_F(AngleConsTest, NoRuleForAPositionAlreadyThere)
{
    ConsPoint* a = pt(0, 5);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(5, 0);
    AngleCons angle(a, b, c, val(90), nullptr);
    EXPECT_EQ(angle.solveAxy(), nullptr);
    // Tilts the arm by about 1.15 degrees, so there is now something to correct.
    a->x = 0.1;
    ConsRule* rule = angle.solveAxy();
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->label, "Angle Axy");
    rule->free();
}

TEST_F(AngleConsTest, QueryOffersEveryMovablePart)
{
    ConsPoint* a = pt(1, 5);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(5, 0);
    ConsValue* d = val(90);
    AngleCons angle(a, b, c, d, nullptr);
    angle.active = true;
    Solver solver(nullptr);
    solver.level = 3;
    DynList<ConsRule> rules(true, false);
    angle.query(rules, &solver);
    QStringList labels;
    for (int i = 0; i < rules.count; ++i)
        labels << QString::fromLatin1(rules.at(i)->label);
    // The order counts as well as the labels, and Angle Bxy is expected twice.
    EXPECT_EQ(labels, (QStringList{"Angle Axy", "Angle Bxy", "Angle Bxy", "Angle Cxy", "Angle D"}));
}

TEST_F(AngleConsTest, DirectSolvePlacesTheLeastLockedArm)
{
    ConsPoint* a = pt(3, 3);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(5, 0);
    ConsValue* d = val(90);
    AngleCons angle(a, b, c, d, nullptr);
    // The locks of a are left alone, so it is the part to move: to (0, 4.243), keeping its
    // distance from b.
    b->lockX = b->lockY = c->lockX = c->lockY = d->lock = 4;
    Solver solver(nullptr);
    solver.level = 4;
    ConsRule* rule = angle.simpleSolve(&solver);
    ASSERT_NE(rule, nullptr);
    rule->apply(&solver);
    EXPECT_NEAR(AngleCons::angle(a, b, c), 90, 1e-9);
    EXPECT_NEAR(std::hypot(a->x, a->y), std::hypot(3, 3), 1e-9);
    rule->free();
}

TEST_F(AngleConsTest, DescriptionsNameTheKind)
{
    ConsPoint* a = pt(128, 0);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(0, 128);
    AngleCons angle(a, b, c, ConsValue::square(), nullptr);
    // Coordinates print divided by 128. The corner itself measures 270 here, so D90.00 is the
    // wanted value, not the measure.
    EXPECT_STREQ(angle.desc(), "Angl A0/1.00:0/0.00 B0/0.00:0/0.00 C0/0.00:0/1.00 D90.00");
    auto* sub = new AngleSubCons(&angle, a, b, c, new ConsValue(45, true));
    EXPECT_EQ(QByteArray(sub->desc()).left(5), "ASub ");
    angle.active = false;
    // Must happen while angle still exists, since the destructor writes to it.
    delete sub; // switches its parent on again
    EXPECT_TRUE(angle.active);
}

} // namespace
