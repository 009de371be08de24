// Segment angles against the horizontal and the vertical, the base points that
// hold them, and the measurements taken at a vertex.
#include "EditFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/DistanceCons.h"

#include <cmath>

namespace {

constexpr double NoAngle = 9.99999999e99;

class VertexMeasureTest : public EditFixture {};

TEST_F(VertexMeasureTest, UnconstrainedLinesReadTheirAcuteInclination)
{
    struct Case {
        double x0, y0, x1, y1, angle;
    };
    const Case cases[] = {
        {0, 0, -10, 10, 45}, {0, 0, 0, 25, 90},   {0, 0, 30, 0, 0},
        {5, 5, -25, 5, 0},   {0, 0, 10, -10, 45}, {0, 0, 10, 17.320508, 60},
    };
    for (const Case& k : cases) {
        EditCarving* c = figure({{k.x0, k.y0}, {k.x1, k.y1}});
        EXPECT_NEAR(c->list[0]->angle(), k.angle, 1e-6) << k.x1 << "," << k.y1;
        EXPECT_FALSE(c->list[0]->hasAngle());
    }
    // The last point of an open figure starts no segment.
    EXPECT_EQ(figure({{0, 0}, {10, 10}})->list[1]->angle(), 0);
}

TEST_F(VertexMeasureTest, BasePointIsMadeOnceAndHeldBesideTheVertex)
{
    EditCarving* c = figure({{20, 30}, {60, 30}});
    Vertex* v = c->list[0];
    ConsPoint* base = v->getHorizBasePt();
    EXPECT_EQ(v->getHorizBasePt(), base);
    EXPECT_EQ(base->constraints.count, 2);
    EXPECT_DOUBLE_EQ(base->x, 120);
    EXPECT_DOUBLE_EQ(base->y, 30);
    ConsPoint* up = v->getVertBasePt();
    EXPECT_DOUBLE_EQ(up->x, 20);
    EXPECT_DOUBLE_EQ(up->y, -70);
    // The base point follows its vertex.
    ASSERT_TRUE(v->ConsPoint::move(D<double>(5, 7), SolveInteractive, history()).moved());
    EXPECT_NEAR(base->x, 125, 0.01);
    EXPECT_NEAR(base->y, 37, 0.01);
}

TEST_F(VertexMeasureTest, TypedAngleTurnsTheLineAndUndoesAsOneStep)
{
    EditCarving* c = figure({{0, 0}, {100, 0}});
    Vertex* v = c->list[0];
    Vertex* n = c->list[1];
    v->setReadOnly(true, nullptr);
    history()->checkPoint("angle");
    ASSERT_TRUE(v->setAngle(30.0));
    EXPECT_TRUE(v->hasAngle());
    EXPECT_NEAR(v->angle(), 30, 0.01);
    // Angles count with y reversed: the line now rises towards smaller y.
    EXPECT_NEAR(std::fabs(std::atan2(v->y() - n->y(), n->x() - v->x())) * 180 / M_PI, 30, 0.05);
    // The segment's angle changes through the solver.
    ASSERT_TRUE(v->setAngle(45.0));
    EXPECT_NEAR(v->angle(), 45, 0.01);
    EXPECT_NEAR(std::fabs(std::atan2(v->y() - n->y(), n->x() - v->x())) * 180 / M_PI, 45, 0.05);

    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_FALSE(v->hasAngle());
    EXPECT_NEAR(n->x(), 100, 0.01);
    EXPECT_NEAR(n->y(), 0, 0.01);
}

TEST_F(VertexMeasureTest, RefusedAnglesLeaveNoTrace)
{
    // An arc takes no angle.
    EditCarving* arc = figure({{0, 0}, {10, 0}});
    arc->list[0]->form = Vertex::ArcForm;
    const int before = events();
    EXPECT_FALSE(arc->list[0]->setAngle(30.0));
    EXPECT_EQ(events(), before);

    // A line whose two ends are both fixed cannot turn.
    EditCarving* c = figure({{0, 0}, {100, 0}});
    c->list[0]->setReadOnly(true, nullptr);
    c->list[1]->setReadOnly(true, nullptr);
    history()->checkPoint("angle");
    const int start = events();
    EXPECT_FALSE(c->list[0]->setAngle(30.0));
    EXPECT_EQ(events(), start);
    EXPECT_FALSE(c->list[0]->hasAngle());
    EXPECT_NEAR(c->list[1]->y(), 0, 0.01);
}

TEST_F(VertexMeasureTest, VerticalReferenceShiftsTheStoredAngle)
{
    EditCarving* c = figure({{0, 0}, {10, -10}});
    Vertex* v = c->list[0];
    auto* value = val(300, true);
    auto* k = new AngleCons(v->getVertBasePt(), v, c->list[1], value, nullptr);
    // Switched on by hand: the stored value need not match the figure here.
    k->active = true;
    bool vertical = false;
    ASSERT_NE(v->angleConstraint(&vertical), nullptr);
    EXPECT_TRUE(vertical);
    EXPECT_NEAR(v->angle(), 30, 1e-9);
    value->value = 200;
    EXPECT_NEAR(v->angle(), 290, 1e-9);
}

TEST_F(VertexMeasureTest, CopiedAngleWithFlipMeasuresAgainstTheOtherAxis)
{
    EditCarving* src = figure({{0, 0}, {0, -100}});
    Vertex* s = src->list[0];
    auto* value = val(0, true);
    ASSERT_TRUE((new AngleCons(s->getVertBasePt(), s, src->list[1], value, nullptr))
                    ->activate(SolveThorough, nullptr));
    EditCarving* dst = figure({{200, 0}, {300, 0}});
    Vertex* d = dst->list[0];
    d->setReadOnly(true, nullptr);
    ASSERT_TRUE(d->copyAngle(s, true));
    bool vertical = true;
    AngleCons* copy = d->angleConstraint(&vertical);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(vertical);
    EXPECT_EQ(copy->d(), value); // shared: both segments keep one angle
    EXPECT_TRUE(copy->a() == d->horizBasePt || copy->a() == dst->list[1]->horizBasePt);
}

TEST_F(VertexMeasureTest, TyingTwoAnglesSharesOneValue)
{
    EditCarving* a = figure({{0, 0}, {100, -100}});
    EditCarving* b = figure({{300, 0}, {400, 0}});
    a->list[0]->setReadOnly(true, nullptr);
    b->list[0]->setReadOnly(true, nullptr);
    ASSERT_TRUE(b->list[0]->setAngle(a->list[0], false));
    AngleCons* ca = a->list[0]->angleConstraint(nullptr);
    AngleCons* cb = b->list[0]->angleConstraint(nullptr);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->d(), cb->d());
    // The second line turned parallel to the first.
    const double dx = b->list[1]->x() - b->list[0]->x();
    const double dy = b->list[1]->y() - b->list[0]->y();
    EXPECT_NEAR(dy / dx, -1, 1e-3);
}

TEST_F(VertexMeasureTest, InnerAngleAndOffsetPositions)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {10, -10}});
    Vertex* corner = c->list[1];
    double aP = 0;
    double aN = 0;
    // Towards the previous point is π, towards the next π/2 (y reversed).
    const double phi = corner->innerAngle(c->list[0], c->list[2], &aP, &aN);
    EXPECT_NEAR(aP, M_PI, 1e-12);
    EXPECT_NEAR(aN, M_PI / 2, 1e-12);
    EXPECT_NEAR(phi, 3 * M_PI / 4 - M_PI, 1e-12);
    // A mitred corner point lies at the distance from both sides.
    double x = 0;
    double y = 0;
    corner->calcOffset(2, &x, &y, true);
    EXPECT_NEAR(x, 12, 1e-9);
    EXPECT_NEAR(y, 2, 1e-9);

    // Neighbours on the vertex itself give no direction.
    EditCarving* same = figure({{5, 5}, {5, 5}, {5, 5}});
    EXPECT_EQ(same->list[1]->innerAngle(same->list[0], same->list[2], &aP, &aN), 0);
    EXPECT_EQ(aP, NoAngle);
    EXPECT_EQ(aN, NoAngle);
    // An isolated vertex offsets to itself.
    EditCarving* alone = figure({{7, 9}});
    alone->list[0]->calcOffset(5, &x, &y, true);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(VertexMeasureTest, HorizontalAndVerticalToTheThousandthOfAnInch)
{
    struct Case {
        double a;
        double b;
        bool same;
    };
    // At 128 units per inch: 12.8 units is 100 thousandths, 12.85 is 100.39
    // and 12.9 is 100.78.
    const Case cases[] = {{12.8, 12.85, true}, {12.8, 12.9, false}, {0, 0.06, true}, {0, 0.07, false}};
    for (const Case& k : cases) {
        EditCarving* h = figure({{0, k.a}, {50, k.b}});
        EXPECT_EQ(h->list[0]->isHorizontal(), k.same) << k.a << " " << k.b;
        EditCarving* v = figure({{k.a, 0}, {k.b, 50}});
        EXPECT_EQ(v->list[0]->isVertical(), k.same) << k.a << " " << k.b;
    }
    EditCarving* c = figure({{0, 0}, {10, 0}});
    EXPECT_FALSE(c->list[1]->isHorizontal()); // no next point
    board->upi = 1000;
    EXPECT_TRUE(figure({{0, 3.1}, {9, 3.4}})->list[0]->isHorizontal());
}

} // namespace
