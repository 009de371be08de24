// Drags of small figures worked out by hand.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"

namespace {

class SolverDragTest : public ConsFixture {};

// Four corners tied by zero offsets: the top corners share y, the bottom
// corners share y, the left corners share x and the right corners share x.
struct ZeroRect {
    ConsPoint* p[4];
    DistanceCons* d[4];
};

ZeroRect zeroRect(double w, double h)
{
    ZeroRect r;
    r.p[0] = ConsPoint::global(0, 0, false);
    r.p[1] = ConsPoint::global(w, 0, false);
    r.p[2] = ConsPoint::global(w, h, false);
    r.p[3] = ConsPoint::global(0, h, false);
    ConsValue* zero = ConsValue::zero();
    r.d[0] = new DistanceCons(r.p[0], r.p[1], zero, 2, nullptr);
    r.d[1] = new DistanceCons(r.p[1], r.p[2], zero, 1, nullptr);
    r.d[2] = new DistanceCons(r.p[3], r.p[2], zero, 2, nullptr);
    r.d[3] = new DistanceCons(r.p[0], r.p[3], zero, 1, nullptr);
    for (DistanceCons* d : r.d)
        EXPECT_TRUE(d->activate(SolveThorough, nullptr));
    return r;
}

TEST_F(SolverDragTest, ZeroRectangleFollowsDraggedCorner)
{
    ZeroRect r = zeroRect(100, 50);
    const D<double> moved = r.p[2]->move(D<double>(10, 5), SolveInteractive, nullptr);
    EXPECT_NEAR(moved.dx, 10, 1e-9);
    EXPECT_NEAR(moved.dy, 5, 1e-9);
    EXPECT_TRUE(moved.moved());
    EXPECT_DOUBLE_EQ(r.p[2]->x, 110);
    EXPECT_DOUBLE_EQ(r.p[2]->y, 55);
    // The neighbours follow on their shared axis only; the far corner stays.
    EXPECT_DOUBLE_EQ(r.p[1]->x, 110);
    EXPECT_DOUBLE_EQ(r.p[1]->y, 0);
    EXPECT_DOUBLE_EQ(r.p[3]->x, 0);
    EXPECT_DOUBLE_EQ(r.p[3]->y, 55);
    EXPECT_DOUBLE_EQ(r.p[0]->x, 0);
    EXPECT_DOUBLE_EQ(r.p[0]->y, 0);
}

TEST_F(SolverDragTest, ZeroRectangleWithFixedCornerDragsEveryStep)
{
    ZeroRect r = zeroRect(100, 50);
    r.p[0]->setReadOnly(true, nullptr);
    SnapShot snap;
    for (int step = 1; step <= 5; ++step) {
        const D<double> moved = r.p[2]->move(D<double>(-4, 3), SolveInteractive, nullptr, 0, &snap);
        EXPECT_NEAR(moved.dx, -4, 1e-9) << step;
        EXPECT_NEAR(moved.dy, 3, 1e-9) << step;
    }
    EXPECT_DOUBLE_EQ(r.p[2]->x, 80);
    EXPECT_DOUBLE_EQ(r.p[2]->y, 65);
    EXPECT_DOUBLE_EQ(r.p[1]->x, 80);
    EXPECT_DOUBLE_EQ(r.p[1]->y, 0);
    EXPECT_DOUBLE_EQ(r.p[3]->x, 0);
    EXPECT_DOUBLE_EQ(r.p[3]->y, 65);
    for (DistanceCons* d : r.d)
        EXPECT_LT(std::fabs(d->error()), 0.02);
}

TEST_F(SolverDragTest, DraggingTheFixedCornerMovesNothing)
{
    ZeroRect r = zeroRect(100, 50);
    r.p[0]->setReadOnly(true, nullptr);
    const D<double> moved = r.p[0]->move(D<double>(5, 5), SolveInteractive, nullptr);
    EXPECT_FALSE(moved.moved());
    EXPECT_DOUBLE_EQ(r.p[0]->x, 0);
    EXPECT_DOUBLE_EQ(r.p[1]->y, 0);
}

// A rigid right triangle: fixed arms 30 and 40 at a fixed 90-degree corner.
TEST_F(SolverDragTest, RigidCornerKeepsItsShapeWhenAnEndIsDragged)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(18, -24);
    ConsPoint* c = pt(50, 0);
    auto* ab = new DistanceCons(b, a, val(30, true), 0, nullptr);
    auto* bc = new DistanceCons(b, c, val(40, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, ConsValue::square(), nullptr);
    ASSERT_TRUE(ab->activate(SolveThorough, nullptr));
    ASSERT_TRUE(bc->activate(SolveThorough, nullptr));
    ASSERT_TRUE(angle->activate(SolveThorough, nullptr));
    const D<double> moved = c->move(D<double>(0, 10), SolveInteractive, nullptr);
    EXPECT_TRUE(moved.moved());
    EXPECT_LT(std::fabs(ab->error()), 0.02);
    EXPECT_LT(std::fabs(bc->error()), 0.02);
    EXPECT_LT(std::fabs(angle->error()), 0.02);
    EXPECT_NEAR(std::hypot(c->x - a->x, c->y - a->y), 50, 0.02);
}

} // namespace

namespace {

class SolverCompositeDragTest : public ConsFixture {};

// Arms 30 and 100 at a fixed 30-degree corner: the corner's triangle has an
// obtuse angle at the short arm's end, which a composite must still place right.
TEST_F(SolverCompositeDragTest, ObtuseEndAngleCornerHoldsAfterADrag)
{
    ConsPoint* a = pt(0, 0, true);
    const double t = 30 * Cons::Pi / 180;
    ConsPoint* b = pt(-30, 0);
    ConsPoint* c = pt(-30 + 100 * std::cos(t), 100 * std::sin(t));
    auto* ab = new DistanceCons(b, a, val(30, true), 0, nullptr);
    auto* bc = new DistanceCons(b, c, val(100, true), 0, nullptr);
    auto* angle = new AngleCons(a, b, c, val(AngleCons::angle(a, b, c), true), nullptr);
    ASSERT_TRUE(ab->activate(SolveThorough, nullptr));
    ASSERT_TRUE(bc->activate(SolveThorough, nullptr));
    ASSERT_TRUE(angle->activate(SolveThorough, nullptr));
    const double chord = std::hypot(c->x - a->x, c->y - a->y);
    const D<double> moved = c->move(D<double>(-10, 15), SolveInteractive, nullptr);
    ASSERT_TRUE(moved.moved());
    EXPECT_LT(std::fabs(ab->error()), 0.02);
    EXPECT_LT(std::fabs(bc->error()), 0.02);
    EXPECT_LT(std::fabs(angle->error()), 0.02);
    EXPECT_NEAR(std::hypot(c->x - a->x, c->y - a->y), chord, 0.05);
    EXPECT_EQ(Constraint::constraints().count, 3); // the composite is gone again
}

} // namespace
