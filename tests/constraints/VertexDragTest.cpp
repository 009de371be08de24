// Dragging vertices: a constrained figure against hand-worked positions, the
// motion flags, rotation handles and outline-distance points, a radius drag
// that the constraints refuse, and moving sets of vertices together.
#include "EditFixture.h"

#include "support/LogCapture.h"

#include "constraints/CenterPt.h"
#include "constraints/DistanceCons.h"
#include "constraints/SnapShot.h"

#include "core/UndoEv.h"

#include <cmath>

namespace {

class VertexDragTest : public EditFixture {
protected:
    // A 100 x 50 rectangle with its first corner fixed at the origin, its
    // sides held horizontal and vertical and its width fixed at 100.
    EditCarving* rectangle()
    {
        EditCarving* c = figure({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
        c->closed = true;
        c->updateVertices(false);
        Vertex** v = c->list.data();
        v[0]->setReadOnly(true, nullptr);
        hold(v[0], v[1], ConsValue::zero(), 2);
        hold(v[1], v[2], ConsValue::zero(), 1);
        hold(v[2], v[3], ConsValue::zero(), 2);
        hold(v[3], v[0], ConsValue::zero(), 1);
        hold(v[0], v[1], val(100, true), 1);
        return c;
    }
    static void hold(ConsPoint* a, ConsPoint* b, ConsValue* value, int axis)
    {
        ASSERT_TRUE((new DistanceCons(a, b, value, axis, nullptr))->activate(SolveThorough, nullptr));
    }
    static void expectAt(const Vertex* v, double x, double y)
    {
        EXPECT_NEAR(v->x(), x, 0.01);
        EXPECT_NEAR(v->y(), y, 0.01);
    }
};

TEST_F(VertexDragTest, ConstrainedRectangleFollowsTheDragWhereItMay)
{
    EditCarving* c = rectangle();
    Vertex** v = c->list.data();
    SnapShot snap;
    history()->checkPoint("drag");
    // The width is fixed, so the far corner can only go up or down: the
    // rectangle becomes 100 x 80 whatever x the mouse gives.
    ASSERT_TRUE(v[2]->move(130, 80, &snap));
    expectAt(v[0], 0, 0);
    expectAt(v[1], 100, 0);
    expectAt(v[2], 100, 80);
    expectAt(v[3], 0, 80);
    // A second step of the same drag starts from the first.
    ASSERT_TRUE(v[2]->move(90, 30, &snap));
    expectAt(v[2], 100, 30);
    expectAt(v[3], 0, 30);
    EXPECT_EQ(c->recentres, 2);

    ASSERT_TRUE(history()->undo(nullptr, false));
    expectAt(v[2], 100, 50);
    expectAt(v[3], 0, 50);
}

TEST_F(VertexDragTest, ARefusedDragAnswersFalseAndLeavesNoTrace)
{
    EditCarving* c = rectangle();
    Vertex** v = c->list.data();
    history()->checkPoint("drag");
    const int before = events();
    // The top left corner is bound to the fixed corner's x and the fixed
    // width: a horizontal drag is refused outright.
    EXPECT_FALSE(v[3]->move(40, 50, nullptr));
    expectAt(v[3], 0, 50);
    EXPECT_EQ(events(), before);

    // So is a drag that moves but cannot recentre the carving.
    c->recenterResult = false;
    EXPECT_FALSE(v[3]->move(0, 70, nullptr));
    expectAt(v[3], 0, 50);
    expectAt(v[2], 100, 50);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexDragTest, MotionFlagsLimitTheDrag)
{
    EditCarving* c = figure({{10, 10}, {40, 10}});
    Vertex* v = c->list[0];
    v->allowMotion(false, true, false);
    ASSERT_TRUE(v->move(70, 25, nullptr));
    expectAt(v, 10, 25);
    // Nothing may move: the drag is carried out as a move by nothing.
    v->allowMotion(false, false, false);
    EXPECT_TRUE(v->move(70, 90, nullptr));
    expectAt(v, 10, 25);
}

TEST_F(VertexDragTest, RotationHandleTurnsTheCarving)
{
    struct Case {
        bool hflip;
        bool vflip;
        double x;
        double y;
        int angle;
    };
    // The handle is dragged about the centre (50, 50) of a 100 x 100 square;
    // angles count with y reversed.
    const Case cases[] = {
        {false, false, 90, 50, 0},  {false, false, 50, 10, 90}, {true, false, 90, 50, 180},
        {false, true, 50, 10, -90}, {true, true, 50, 10, -90},
    };
    for (const Case& k : cases) {
        EditCarving* c = newCarving(1);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
            c->add(x, y);
        Vertex* handle = c->add(50, -20, Vertex::RotationHandle);
        c->hflip = k.hflip;
        c->vflip = k.vflip;
        ASSERT_TRUE(handle->move(k.x, k.y, nullptr));
        EXPECT_EQ(c->angleSet, k.angle) << k.hflip << k.vflip << " " << k.x << "," << k.y;
    }
}

TEST_F(VertexDragTest, DistancePointsKeepTheirOrderAlongTheOutline)
{
    EditCarving* c = newCarving();
    Vertex* a = c->add(0, 0, Vertex::DistancePoint);
    Vertex* b = c->add(0, 0, Vertex::DistancePoint);
    Vertex* d = c->add(0, 0, Vertex::DistancePoint);
    a->nextLink = b;
    b->prevLink = a;
    b->nextLink = d;
    d->prevLink = b;
    a->distance = 100;
    b->distance = 200;
    d->distance = 300;
    // Beyond the next point's distance: one unit before it.
    ASSERT_TRUE(b->move(45, 0, nullptr)); // 450 along
    EXPECT_EQ(b->distance, 299);
    ASSERT_TRUE(b->move(5, 0, nullptr)); // 50 along, before the previous point
    EXPECT_EQ(b->distance, 101);
    ASSERT_TRUE(b->move(15, 0, nullptr));
    EXPECT_EQ(b->distance, 150);
    auto* e = dynamic_cast<UndoEv1<int>*>(history()->find(b, 400, false));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value1, 49);
}

TEST_F(VertexDragTest, RadiusDragAnswersWhetherItCommitted)
{
    auto arcFigure = [this] {
        EditCarving* c = figure({{10, 0}, {0, 10}, {-10, 0}});
        Vertex* arc = c->list[0];
        arc->form = Vertex::ArcForm;
        EXPECT_TRUE(arc->setCenter(0, 0, false, nullptr));
        arc->centerPt->setReadOnly(true, nullptr);
        return arc;
    };
    // A free arc takes the dragged radius.
    Vertex* arc = arcFigure();
    history()->checkPoint("radius");
    ASSERT_TRUE(arc->move(15, 0, nullptr));
    expectAt(arc, 15, 0);
    EXPECT_NEAR(arc->centerPt->radius.value, 15, 0.01);

    // An arc whose start is pinned to its place cannot change its radius:
    // the drag is refused and nothing is committed.
    Vertex* held = arcFigure();
    hold(pt(10, 0, true), held, ConsValue::zero(), 0);
    const int before = events();
    EXPECT_FALSE(held->move(20, 0, nullptr));
    expectAt(held, 10, 0);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexDragTest, OffsetMovesASetAsOne)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {10, 10}});
    QList<Vertex*> all = c->list;
    const D<double> zero = Vertex::offset(all, D<double>(0.004, 0), false, false);
    EXPECT_TRUE(zero.zero);
    EXPECT_TRUE(zero.moved());

    // Two vertices tied at a fixed length move together.
    hold(all[0], all[1], val(10, true), 0);
    const D<double> got = Vertex::offset({all[0], all[1]}, D<double>(5, 7), false, false);
    EXPECT_FALSE(got.zero);
    EXPECT_DOUBLE_EQ(got.dx, 5);
    EXPECT_DOUBLE_EQ(got.dy, 7);
    expectAt(all[0], 5, 7);
    expectAt(all[1], 15, 7);
    expectAt(all[2], 10, 10);
}

TEST_F(VertexDragTest, OffsetThatBendsTheSetBecomesAPlainTranslation)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {20, 0}});
    QList<Vertex*> all = c->list;
    // A length between two of the set that was already off by 5: left free,
    // the solver repairs it and bends the set; the translation keeps the set's
    // shape and breaks nothing that held.
    auto* off = new DistanceCons(all[0], all[1], val(15, true), 1, nullptr);
    off->active = true;
    const D<double> got = Vertex::offset(all, D<double>(6, 0), false, true);
    EXPECT_TRUE(got.moved());
    expectAt(all[0], 6, 0);
    expectAt(all[1], 16, 0);
    expectAt(all[2], 26, 0);
}

TEST_F(VertexDragTest, RefusedOffsetsAreReportedAtMostEightTimes)
{
    EditCarving* c = figure({{0, 0}, {10, 0}});
    Vertex* v = c->list[0];
    // Held on a fixed point: no pass can move it.
    hold(v, pt(0, 0, true), ConsValue::zero(), 0);
    // The count is the process's: refusals of tests before this one count too.
    Vertex::resetOffsetReports();
    LogCapture log;
    for (int i = 0; i < 10; ++i) {
        const D<double> got = Vertex::offset({v}, D<double>(3, 4), false, false);
        EXPECT_FALSE(got.moved()) << i;
    }
    expectAt(v, 0, 0);
    const QStringList lines = log.lines().filter(QStringLiteral("offset: asked"));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(
        lines[0].contains("offset: asked (+3,+4) for 1 vertices and MOVED NOTHING -- pass0(dx=3,dy=4):FAILED "
                          "unsolved 0->1"));
    EXPECT_TRUE(lines[0].contains("BROKEN BY THE MOVE Distance"));
    EXPECT_TRUE(lines[0].contains("pass1(dx=3,dy=0)"));
    EXPECT_TRUE(lines[0].contains("pass2(dx=0,dy=4)"));
    EXPECT_FALSE(lines[6].contains("not reporting further refusals"));
    EXPECT_TRUE(lines[7].endsWith("   (not reporting further refusals)"));
}

TEST_F(VertexDragTest, ATranslationThatWouldBreakATieIsRefused)
{
    EditCarving* c = figure({{0, 0}, {10, 0}, {20, 0}});
    QList<Vertex*> all = c->list;
    // The middle vertex is held on the line x = 10: the solver moves the
    // other two and leaves it, and a plain translation would break the hold.
    auto* hold = new DistanceCons(pt(10, 50, true), all[1], ConsValue::zero(), 1, nullptr);
    ASSERT_TRUE(hold->activate(SolveThorough, nullptr));
    const int before = events();
    const D<double> got = Vertex::offset(all, D<double>(6, 0), false, true);
    EXPECT_FALSE(got.moved());
    expectAt(all[0], 0, 0);
    expectAt(all[1], 10, 0);
    expectAt(all[2], 20, 0);
    EXPECT_LT(std::fabs(hold->error()), 0.01);
    EXPECT_EQ(events(), before);
}

TEST_F(VertexDragTest, ExtentOfOutlinePointsOnly)
{
    EditCarving* c = figure({{0, 0}, {30, 20}});
    c->add(500, -400, Vertex::MidPoint);
    double x = -1, y = -1, w = -1, h = -1;
    Vertex::dimensions(c->list, &x, &y, &w, &h);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(w, 30);
    EXPECT_DOUBLE_EQ(h, 20);
    Vertex::dimensions({}, &x, &y, &w, &h);
    EXPECT_DOUBLE_EQ(w + h + x + y, 0);
}

TEST_F(VertexDragTest, ExtentPointsOfAPatternRectangle)
{
    EditCarving* c = newCarving(1);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 60.0}, {0.0, 60.0}})
        c->add(x, y);
    Vertex* handle = c->add(50, -20, Vertex::RotationHandle);
    double x = 0, y = 0;
    ASSERT_TRUE(c->list[2]->getExtent(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(0.0, 60.0));
    ASSERT_TRUE(c->list[3]->getExtent(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(0.0, 0.0));
    ASSERT_TRUE(handle->getExtent(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(50.0, 30.0));
    EXPECT_FALSE(figure({{0, 0}, {1, 1}})->list[0]->getExtent(&x, &y));
}

} // namespace
