// Sine and spiral segments: their parameters changed through the solver, and
// the phase angle of a board point on the curve and back.
#include "EditFixture.h"

#include "geometry/Path.h"

#include <cmath>

namespace {

constexpr double TwoPi = 2 * M_PI;

class VertexCurveTest : public EditFixture {
protected:
    // A segment of the given form from (0, 0) to (end, 0), anchored at origin.
    Vertex* curve(Vertex::Form form, double amplitude, double wavelength, double ox = 0, double oy = 0,
                  double end = 100)
    {
        EditCarving* c = figure({{0, 0}, {end, 0}});
        Vertex* v = c->list[0];
        v->form = form;
        v->midpoint = c->add(ox, oy, Vertex::ConstructionPoint);
        v->amplitudeVar = val(amplitude);
        v->wavelengthVar = val(wavelength);
        return v;
    }
};

TEST_F(VertexCurveTest, ParametersAcceptedOnlyWhereTheFormHasThem)
{
    struct Case {
        Vertex::Form form;
        double a;
        double w;
        bool ok;
    };
    const Case cases[] = {
        {Vertex::SineForm, 5, 40, true},  {Vertex::SineForm, 5, 0, true},
        {Vertex::SpiralForm, 5, 0, true}, {Vertex::SpiralForm, 0, 40, false},
        {Vertex::SineForm, -5, 0, false}, {Vertex::SineForm, 0, -40, false},
        {Vertex::LineForm, 5, 0, false},
    };
    for (const Case& k : cases) {
        Vertex* v = curve(k.form, 10, 80);
        EXPECT_EQ(v->setCurveParms(k.a, k.w), k.ok) << k.form << " " << k.a << " " << k.w;
        EXPECT_DOUBLE_EQ(v->amplitudeVar->value, k.ok && k.a != 0 ? k.a : 10);
        EXPECT_DOUBLE_EQ(v->wavelengthVar->value, k.ok && k.w != 0 ? k.w : 80);
    }
    // Without its variable a value cannot be set.
    Vertex* bare = curve(Vertex::SineForm, 10, 80);
    bare->amplitudeVar = nullptr;
    EXPECT_FALSE(bare->setCurveParms(5, 0));
}

TEST_F(VertexCurveTest, ZeroRequestChangesNothing)
{
    Vertex* v = curve(Vertex::SineForm, 10, 80);
    const int before = events();
    EXPECT_TRUE(v->setCurveParms(0, 0));
    EXPECT_EQ(events(), before);
}

TEST_F(VertexCurveTest, ChangeIsOneUndoableStepOnTheMastersValues)
{
    EditCarving* master = figure({{0, 0}, {100, 0}});
    EditCarving* copy = figure({{200, 0}, {300, 0}});
    copy->mirrorOf(master, 1);
    Vertex* m = master->list[0];
    m->form = Vertex::SineForm;
    copy->list[0]->form = Vertex::SineForm;
    m->amplitudeVar = val(10);
    m->wavelengthVar = val(80);
    history()->checkPoint("wave");
    copy->dirty = false;
    // Asked on the copy, answered by the master's values.
    ASSERT_TRUE(copy->list[0]->setCurveParms(12, 60));
    EXPECT_DOUBLE_EQ(m->amplitudeVar->value, 12);
    EXPECT_DOUBLE_EQ(m->wavelengthVar->value, 60);
    EXPECT_DOUBLE_EQ(copy->list[0]->amplitude(), 12);
    EXPECT_TRUE(copy->dirty);
    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_DOUBLE_EQ(m->amplitudeVar->value, 10);
    EXPECT_DOUBLE_EQ(m->wavelengthVar->value, 80);
}

TEST_F(VertexCurveTest, MissingOrZeroParametersReadAsOne)
{
    Vertex* v = curve(Vertex::SineForm, 0, 0.004);
    EXPECT_DOUBLE_EQ(v->amplitude(), 1);
    EXPECT_DOUBLE_EQ(v->wavelength(), 1);
    v->amplitudeVar = nullptr;
    EXPECT_DOUBLE_EQ(v->amplitude(), 1);
}

TEST_F(VertexCurveTest, SpiralPhaseCountsWholeTurns)
{
    Vertex* v = curve(Vertex::SpiralForm, 20, 0, 100, 100);
    EXPECT_DOUBLE_EQ(v->pos2Theta(100, 100), 0);
    // One pitch out along the starting direction is one full turn.
    EXPECT_NEAR(v->pos2Theta(120, 100), TwoPi, 1e-9);
    // A quarter turn further out and round (y reversed: up is smaller y).
    EXPECT_NEAR(v->pos2Theta(100, 75), TwoPi + M_PI / 2, 1e-9);
    for (double theta : {TwoPi, TwoPi + M_PI / 2, 3 * TwoPi + 1}) {
        double x = 0;
        double y = 0;
        v->theta2Pos(theta, &x, &y);
        EXPECT_NEAR(v->pos2Theta(x, y), theta, 1e-6) << theta;
    }
    double x = 0;
    double y = 0;
    v->theta2Pos(TwoPi, &x, &y);
    EXPECT_NEAR(x, 120, 1e-9);
    EXPECT_NEAR(y, 100, 1e-9);
}

// A damaged record can give a spiral a pitch that is not a number, or a point
// so far out that its turns cannot be counted in an int: the point reads as
// before the first turn (the count was an undefined conversion before).
TEST_F(VertexCurveTest, SpiralTurnsNoIntHoldsReadAsTheStart)
{
    Vertex* nan = curve(Vertex::SpiralForm, std::nan(""), 0, 100, 100);
    EXPECT_EQ(nan->pos2Theta(120, 100), 0.0);
    EXPECT_EQ(nan->pos2Theta(100, 75), 0.0);
    Vertex* v = curve(Vertex::SpiralForm, 20, 0, 100, 100);
    EXPECT_EQ(v->pos2Theta(100 + 1e15, 100), 0.0);
    EXPECT_EQ(v->pos2Theta(100, 100 - 1e15), 0.0);
    // Far out, but within what an int counts.
    EXPECT_NEAR(v->pos2Theta(100 + 20e6, 100), 1e6 * TwoPi, 1e-3);
}

TEST_F(VertexCurveTest, SinePhaseRunsAlongXAndFlipsWithTheCarving)
{
    Vertex* v = curve(Vertex::SineForm, 10, 80, 40, 50);
    EXPECT_NEAR(v->pos2Theta(60, 0), M_PI / 2, 1e-12);
    double x = 0;
    double y = 0;
    v->theta2Pos(M_PI / 2, &x, &y);
    EXPECT_NEAR(x, 60, 1e-12);
    EXPECT_NEAR(y, 40, 1e-12); // the crest lies towards smaller y

    static_cast<EditCarving*>(v->carving)->hflip = true;
    v->theta2Pos(M_PI / 2, &x, &y);
    EXPECT_NEAR(x, 20, 1e-12);
    v->theta2Pos(M_PI, &x, &y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(v->pos2Theta(20, 0), M_PI / 2, 1e-12);

    // Other forms have no phase.
    Vertex* line = curve(Vertex::LineForm, 10, 80);
    EXPECT_EQ(line->pos2Theta(60, 0), 0);
}

TEST_F(VertexCurveTest, KeptSideOutsideTheRangeIsRefusedWithoutTrace)
{
    Vertex* v = curve(Vertex::SineForm, 10, 80);
    history()->checkPoint("wave");
    const int before = events();
    EXPECT_FALSE(v->setCurveParms(12, 0, static_cast<Vertex::MoveWhich>(6)));
    EXPECT_DOUBLE_EQ(v->amplitudeVar->value, 10);
    EXPECT_EQ(events(), before);
    // A kept side needs a segment to the next point.
    v->form = Vertex::LineForm;
    EXPECT_FALSE(v->setAmplitude(12, Vertex::KeepMinY));
    EXPECT_DOUBLE_EQ(v->amplitudeVar->value, 10);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexCurveTest, KeptSideStaysWhereItWasWhenTheAmplitudeGrows)
{
    // Half a wave from the origin: its crest at y = -10 is its smallest y.
    Vertex* v = curve(Vertex::SineForm, 10, 80, 0, 0, 40);
    Vertex* origin = v->midpoint;
    Vertex* end = v->nextLink;
    history()->checkPoint("wave");
    ASSERT_TRUE(v->setAmplitude(20, Vertex::KeepMinY));
    EXPECT_DOUBLE_EQ(v->amplitudeVar->value, 20);
    // The crest would reach y = -20; the segment moves down by 10 instead.
    for (const Vertex* w : {v, origin, end})
        EXPECT_NEAR(w->y(), 10, 0.01);
    EXPECT_NEAR(end->x(), 40, 0.01);
    v->carving->updateCarving(0);
    ASSERT_NE(v->path(), nullptr);
    EXPECT_NEAR(v->path()->minY(), -10, 0.01);

    ASSERT_TRUE(history()->undo(nullptr, false));
    EXPECT_DOUBLE_EQ(v->amplitudeVar->value, 10);
    for (const Vertex* w : {v, origin, end})
        EXPECT_NEAR(w->y(), 0, 0.01);
}

TEST_F(VertexCurveTest, EndDirections)
{
    Vertex* v = curve(Vertex::SineForm, 10, 80, 0, 0, 40);
    double width = 0;
    // From phase 0 to phase π: the start leaves at d = π/2 measured the
    // other way round, the end arrives at cos(π)·π/2.
    EXPECT_NEAR(v->endAngle(v, &width), M_PI + M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(width, 20);
    EXPECT_NEAR(v->endAngle(v->nextLink, nullptr), -M_PI / 2, 1e-12);
}

} // namespace
