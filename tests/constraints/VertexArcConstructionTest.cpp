// Choosing arc centres: the fillet between two lines, the arc that continues
// the segment it joins, and the free arc limited by the board's edge.
#include "VertexFixture.h"

#include "constraints/CenterPt.h"

#include "support/LogCapture.h"

namespace {

class VertexArcConstructionTest : public VertexFixture {};

TEST_F(VertexArcConstructionTest, FilletBetweenTwoLines)
{
    FakeCarving* c = newCarving();
    c->add(0, 0);
    Vertex* s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(20, 10);
    c->add(20, 20);
    ASSERT_TRUE(s->fixArc());
    const D<double> centre = s->center();
    ASSERT_TRUE(centre.zero);
    EXPECT_NEAR(centre.dx, 10, 1e-9);
    EXPECT_NEAR(centre.dy, 10, 1e-9);
    // Rounding the corner at (20, 0): increasing angle from S to N.
    EXPECT_FALSE(s->isArcReversed());
    EXPECT_DOUBLE_EQ(s->radius(), 10);
}

TEST_F(VertexArcConstructionTest, FilletTurningTheOtherWay)
{
    FakeCarving* c = newCarving();
    c->add(0, 0);
    Vertex* s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(20, -10);
    c->add(20, -20);
    ASSERT_TRUE(s->fixArc());
    EXPECT_NEAR(s->center().dy, -10, 1e-9);
    EXPECT_TRUE(s->isArcReversed());
}

TEST_F(VertexArcConstructionTest, ParallelNeighboursBuildNoFillet)
{
    FakeCarving* c = newCarving();
    c->add(0, 0);
    Vertex* s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(20, 0);
    c->add(30, 0);
    EXPECT_TRUE(s->fixArc());
    EXPECT_FALSE(s->center().zero);
    EXPECT_TRUE(history()->events.size() <= 1) << "nothing but the edit's check point";
}

TEST_F(VertexArcConstructionTest, FixingASetCentreSolvesItsConstraints)
{
    FakeCarving* c = newCarving();
    Vertex* s = c->add(10, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* n = c->add(20, 10);
    ASSERT_TRUE(s->setCenter(10, 10, true, nullptr));
    n->ConsPoint::set(20, 10.05, nullptr);
    EXPECT_TRUE(s->fixArc());
    EXPECT_NEAR(s->centerPt->radius.value, 10, 0.02);
}

TEST_F(VertexArcConstructionTest, TangentArcs)
{
    struct Case {
        const char* label;
        Vertex::Form before;
        bool first;
        bool useNext;
        int ex, ey;
        double xc, yc;
        int side;
    };
    // S is at (10, 0). Before it a line from (0, 0) or an arc about (10, 20);
    // a first S runs to N (20, 0), which is followed by (20, 10).
    const Case cases[] = {
        {"after a line", Vertex::LineForm, false, false, 20, 10, 10, 10, -1},
        {"after an arc", Vertex::ArcForm, false, false, 20, 10, 10, 10, -1},
        {"first, tangent at the next vertex", Vertex::LineForm, true, false, 40, 20, 31.6666666666666667, 0,
         1},
        {"first, tangent to its own line", Vertex::LineForm, true, true, 20, 10, 10, 10, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Constraint::clearAll();
        FakeCarving* c = newCarving();
        Vertex* s = nullptr;
        if (k.first) {
            // The centre line runs through N along y = 0 (across the segment
            // N to (20, 10)), or through S across S's own line.
            s = c->add(10, 0);
            c->add(20, 0);
            c->add(20, 10);
        } else {
            Vertex* p = c->add(k.before == Vertex::ArcForm ? -10 : 0, k.before == Vertex::ArcForm ? 20 : 0,
                               Vertex::OutlinePoint, k.before);
            s = c->add(10, 0);
            c->add(30, 30);
            if (k.before == Vertex::ArcForm) {
                ASSERT_TRUE(p->setCenter(10, 20, true, nullptr, false));
            }
        }
        double xc = 0, yc = 0;
        EXPECT_EQ(s->getCenterForTangentArc(k.ex, k.ey, &xc, &yc, k.useNext), k.side);
        EXPECT_NEAR(xc, k.xc, 1e-9);
        EXPECT_NEAR(yc, k.yc, 1e-9);
    }
}

TEST_F(VertexArcConstructionTest, NoTangentArcWithoutADirection)
{
    FakeCarving* c = newCarving();
    Vertex* p = c->add(0, 20, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* s = c->add(10, 0);
    double xc = 0, yc = 0;
    EXPECT_EQ(s->getCenterForTangentArc(20, 10, &xc, &yc, false), 0) << "an arc before with no centre";
    p->form = Vertex::SineForm;
    LogCapture log;
    EXPECT_EQ(s->getCenterForTangentArc(20, 10, &xc, &yc, false), 0);
    EXPECT_TRUE(log.contains("Unexpected _form at 1"));
    Vertex* alone = newCarving()->add(0, 0);
    EXPECT_EQ(alone->getCenterForTangentArc(20, 10, &xc, &yc, false), 0);
    // A chord along the line before gives parallel construction lines.
    p->form = Vertex::LineForm;
    p->ConsPoint::set(0, 0, nullptr);
    EXPECT_EQ(s->getCenterForTangentArc(30, 0, &xc, &yc, false), 0);
}

TEST_F(VertexArcConstructionTest, FreeArcsOnABoard1536By1024)
{
    struct Case {
        double sx, sy;
        int ex, ey;
        double xc, yc;
    };
    const Case cases[] = {
        {100, 200, 300, 200, 200, 200}, // room 200 over a half chord of 100: a half circle
        {100, 40, 300, 40, 200, 145},   // room 40: d = (1600 + 10000) / 80 - 40 = 105
        {300, 1000, 100, 1000, 200, 1000 - 196.3333333333}, // right to left: room 24 to y = 1024
        {100, 0, 300, 0, 200, 0},                           // the midpoint on the edge keeps the centre there
        {50, 100, 50, 300, 50, 200},                        // mostly along y: room 1486 towards larger x
        {10, 300, 10, 100, 10 + 495, 200}, // down the left edge: room 10, d = (100 + 10000) / 20 - 10
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sx << "," << k.sy << " to " << k.ex << "," << k.ey);
        FakeCarving* c = newCarving();
        Vertex* s = c->add(k.sx, k.sy);
        double xc = 0, yc = 0;
        s->getCenterForFreeArc(k.ex, k.ey, 1536, 1024, &xc, &yc);
        EXPECT_NEAR(xc, k.xc, 1e-6);
        EXPECT_NEAR(yc, k.yc, 1e-6);
    }
}

} // namespace
