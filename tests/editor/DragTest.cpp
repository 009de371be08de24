// The vertex drag's figure shapes, the general solve when the user added
// constraints, and the join of dragged end points.
#include "EditorFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace dragtest {

namespace {

using T = BoardTool;

class Drag : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024);
        view.setBoard(board);
    }
    Carving* make(T::Tool tool, double x0, double y0, double x1, double y1)
    {
        return drawFigure(view, board, tool, {x0, y0}, {x1, y1});
    }
    static QList<Vertex*> handles(const Carving* c) { return pointsOfType(c, Vertex::ConstructionPoint); }

    TestEditor view;
    Board* board = nullptr;
};

void expectAt(const Vertex* v, double x, double y, double tol = 1e-6)
{
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->x(), x, tol);
    EXPECT_NEAR(v->y(), y, tol);
}

TEST_F(Drag, RectangleWithControlBecomesASquareOfTheMeanExtent)
{
    Carving* c = make(T::RectangleTool, 128, 64, 256, 192);
    QList<Vertex*> v = outlinePoints(c);
    view.keyButtonUpdate(Qt::ControlModifier);
    EXPECT_TRUE(view.moveVertex(v[2], 300, 220, &view.snapshot));
    view.keyButtonUpdate(0);
    expectAt(v[0], 128, 64);
    expectAt(v[1], 128, 228);
    expectAt(v[2], 292, 228);
    expectAt(v[3], 292, 64);
}

TEST_F(Drag, AFreeRectangleTurnsInsideOut)
{
    Carving* c = make(T::RectangleTool, 128, 64, 256, 192);
    QList<Vertex*> v = outlinePoints(c);
    EXPECT_TRUE(view.moveVertex(v[2], 100, 40, nullptr));
    expectAt(v[1], 128, 40);
    expectAt(v[2], 100, 40);
    expectAt(v[3], 100, 64);
}

// The user's constraints of a figure, made as the value popup makes them: a
// typed value is a fixed variable of its own.
DistanceCons* typedLength(Vertex* from, Vertex* to, double length, Undo* u)
{
    return new DistanceCons(from, to, ConsValue::global(length, true), 0, u);
}

// Every active constraint on the figure's points, and the worst error among
// them (0 when all hold).
double worstError(const Carving* c)
{
    double worst = 0;
    for (const Vertex* v : c->vertices())
        for (int i = 0; i < v->constraints.count; ++i) {
            const Constraint* k = v->constraints.at(i);
            if (k->isActive())
                worst = std::max(worst, std::fabs(k->error()));
        }
    return worst;
}

QList<QPointF> figure(const Carving* c)
{
    QList<QPointF> at;
    for (const Vertex* v : c->vertices())
        at.append(QPointF(v->x(), v->y()));
    return at;
}

double length(const ConsPoint* a, const ConsPoint* b)
{
    return std::hypot(b->x - a->x, b->y - a->y);
}

TEST_F(Drag, AUserConstraintSendsTheRectangleToTheSolver)
{
    // With Control the rectangle handler would make a square; a length the
    // user set hands the drag to the solver instead, and the length holds.
    Carving* c = make(T::RectangleTool, 128, 64, 256, 192);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_TRUE(
        typedLength(v[1], v[2], 128, board->undoHistory())->activate(SolveThorough, board->undoHistory()));
    view.keyButtonUpdate(Qt::ControlModifier);
    const bool moved = view.moveVertex(v[2], 300, 250, nullptr);
    view.keyButtonUpdate(0);
    EXPECT_TRUE(moved);
    EXPECT_NEAR(length(v[1], v[2]), 128, 0.01);
    EXPECT_NEAR(v[2]->x(), 300, 0.01);
    EXPECT_NEAR(v[2]->y(), 250, 0.01);
    EXPECT_FALSE(Cons::violated(worstError(c)));
}

// A figure with one constraint of the user's, dragged by one corner along a
// random walk: after every move each constraint holds, or the move was
// refused and the figure is as it was.
struct UserConstraintCase {
    const char* label;
    T::Tool tool;
    int dragged;
    // Adds the user's constraint; answers what it holds and its wanted value.
    std::function<Constraint*(QList<Vertex*>&, Board*)> add;
    std::function<double(const Constraint*)> measure;
    double wanted;
};

class UserConstraintDrag : public Drag, public ::testing::WithParamInterface<UserConstraintCase> {
protected:
    void SetUp() override
    {
        Drag::SetUp();
        view.setPolygonSides(3);
    }
};

TEST_P(UserConstraintDrag, HoldsThroughARandomWalkOrTheMoveIsRefused)
{
    const UserConstraintCase& row = GetParam();
    Carving* c = make(row.tool, 128, 64, 256, 192);
    QList<Vertex*> v = outlinePoints(c);
    Constraint* user = row.add(v, board);
    ASSERT_TRUE(user->activate(SolveThorough, board->undoHistory()));
    ASSERT_NEAR(row.measure(user), row.wanted, 0.01);

    std::mt19937 rng(135);
    std::uniform_real_distribution<double> step(-60, 60);
    double tx = v[row.dragged]->x(), ty = v[row.dragged]->y();
    int refused = 0;
    view.snapshot.clear();
    for (int move = 0; move < 200; ++move) {
        tx = std::clamp(tx + step(rng), 10.0, 700.0);
        ty = std::clamp(ty + step(rng), 10.0, 500.0);
        const QList<QPointF> before = figure(c);
        const bool moved = view.moveVertex(v[row.dragged], tx, ty, &view.snapshot);
        if (!moved && figure(c) == before) {
            ++refused;
            continue;
        }
        ASSERT_FALSE(Cons::violated(std::fabs(row.measure(user) - row.wanted)))
            << "move " << move << " to " << tx << ", " << ty << ": " << row.measure(user);
        ASSERT_FALSE(Cons::violated(worstError(c))) << "move " << move;
    }
    EXPECT_LT(refused, 200) << "the figure never moved";
}

INSTANTIATE_TEST_SUITE_P(
    Drag, UserConstraintDrag,
    ::testing::Values(
        UserConstraintCase{
            "length", T::RectangleTool, 2,
            [](QList<Vertex*>& v, Board* b) { return typedLength(v[1], v[2], 128, b->undoHistory()); },
            [](const Constraint* k) { return length(k->point(0), k->point(1)); }, 128},
        // A corner of a triangle typed to 50 degrees.
        UserConstraintCase{
            "angle", T::PolygonTool, 2,
            [](QList<Vertex*>& v, Board* b) -> Constraint* {
                // The inside angle, as the popup offers it.
                const bool inside = AngleCons::angle(v[0], v[1], v[2]) < 180;
                return new AngleCons(inside ? v[0] : v[2], v[1], inside ? v[2] : v[0],
                                     ConsValue::global(50, true), b->undoHistory());
            },
            [](const Constraint* k) { return AngleCons::angle(k->point(0), k->point(1), k->point(2)); }, 50},
        // The first corner attached at 128 units right of the board's origin.
        UserConstraintCase{"attachment", T::RectangleTool, 2,
                           [](QList<Vertex*>& v, Board* b) -> Constraint* {
                               return new DistanceCons(b->fixedPoint(0, VertexBoard::Origin), v[0],
                                                       ConsValue::global(128, true), 1, b->undoHistory());
                           },
                           [](const Constraint* k) { return k->point(1)->x - k->point(0)->x; }, 128}),
    [](const ::testing::TestParamInfo<UserConstraintCase>& info) { return std::string(info.param.label); });

TEST_F(Drag, ASquareStopsAtTheSmallestScale)
{
    Carving* c = make(T::SquareTool, 100, 100, 200, 200);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_TRUE(v[2]->keepAspect);
    EXPECT_TRUE(view.moveVertex(v[2], 0, 0, nullptr));
    EXPECT_GT(v[2]->x(), 100);
    EXPECT_NEAR(v[2]->x(), 100, 1e-3);
    EXPECT_NEAR(v[2]->y(), 100, 1e-3);
    EXPECT_TRUE(view.moveVertex(v[2], 300, 260, nullptr));
    expectAt(v[2], 280, 280);
    expectAt(v[1], 100, 280);
    expectAt(v[3], 280, 100);
}

TEST_F(Drag, RoundedRectangleHandlePastTheOtherFlipsTheBox)
{
    view.cornerRadius[0] = 30 / 128.0;
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 400, 300);
    QList<Vertex*> h = handles(c);
    EXPECT_TRUE(view.moveVertex(h[1], 50, 90, nullptr));
    expectAt(h[0], 100, 100);
    expectAt(h[1], 100 - 60.01, 100 - 60.01);
    QList<Vertex*> L = outlinePoints(c);
    expectAt(L[0], 39.99, 69.99);
    EXPECT_NEAR(L[1]->radius(), 30, 1e-6);
}

TEST_F(Drag, DraggingL3MovesTheCornerByTheRadius)
{
    view.cornerRadius[0] = 30 / 128.0;
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 400, 300);
    QList<Vertex*> L = outlinePoints(c);
    EXPECT_TRUE(view.moveVertex(L[3], 350, 320, nullptr));
    QList<Vertex*> h = handles(c);
    expectAt(h[0], 100, 100);
    expectAt(h[1], 380, 320);
    expectAt(L[3], 350, 320);
    expectAt(L[0], 100, 130);
}

TEST_F(Drag, ACornerOfRadiusZeroTakesTheRememberedRadius)
{
    view.cornerRadius[0] = 30 / 128.0;
    Carving* c = make(T::RoundedRectangleTool, 100, 100, 400, 300);
    QList<Vertex*> L = outlinePoints(c);
    L[1]->centerPt->ConsPoint::set(L[1]->x(), L[1]->y(), nullptr);
    ASSERT_NEAR(L[1]->radius(), 0, 1e-9);
    view.cornerRadius[0] = 0.5; // 64 units
    EXPECT_TRUE(view.moveVertex(handles(c)[1], 410, 310, nullptr));
    expectAt(L[0], 100, 164);
    EXPECT_NEAR(L[1]->radius(), 64, 1e-6);
}

TEST_F(Drag, AStarMovesItsInnerRingOnly)
{
    Carving* c = make(T::StarTool, 400, 400, 400, 300);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 10);
    double outer = 0;
    QList<QPointF> outerPoints;
    for (int i = 0; i < 10; i += 2) {
        outer += std::hypot(v[i]->x() - 400, v[i]->y() - 400) / 5;
        outerPoints.append({v[i]->x(), v[i]->y()});
    }
    const auto innerRadii = [&]() {
        QList<double> r;
        for (int i = 1; i < 10; i += 2)
            r.append(std::hypot(v[i]->x() - 400.5, v[i]->y() - 400.5));
        return r;
    };
    // Far out: the inner radius stops one unit short of the outer one.
    EXPECT_TRUE(view.moveVertex(v[1], 400 + 1000 * std::cos(-M_PI / 2 + M_PI / 5),
                                400 + 1000 * std::sin(-M_PI / 2 + M_PI / 5), nullptr));
    for (double r : innerRadii())
        EXPECT_NEAR(r, outer - 1, 1e-6);
    for (int i = 0; i < 10; i += 2)
        EXPECT_EQ(QPointF(v[i]->x(), v[i]->y()), outerPoints[i / 2]) << i;
    // At the centre: one unit (on a fresh star; the rings above are equal now).
    c = make(T::StarTool, 400, 400, 400, 300);
    v = outlinePoints(c);
    EXPECT_TRUE(view.moveVertex(v[3], 400.5, 400.5, nullptr));
    for (double r : innerRadii())
        EXPECT_NEAR(r, 1, 1e-6);
}

TEST_F(Drag, APolygonScalesAboutItsCentre)
{
    Carving* c = make(T::PolygonTool, 500, 500, 600, 500);
    QList<Vertex*> v = outlinePoints(c);
    ASSERT_EQ(v.size(), 6);
    const auto dist = [](const Vertex* p) { return std::hypot(p->x() - 500, p->y() - 500); };
    const double d0 = dist(v[0]), d3 = dist(v[3]);
    const double k = std::hypot(0.5, 199.5) / d0;
    EXPECT_TRUE(view.moveVertex(v[0], 500.5, 300.5, nullptr));
    EXPECT_NEAR(dist(v[3]), k * d3, 1e-6);
    expectAt(v[0], 500 + k * 0.5, 500 - k * 99.5);
    // A target within half a unit of the centre is the solver's: the others stay.
    const QPointF p3(v[3]->x(), v[3]->y());
    view.moveVertex(v[0], 500.2, 500, nullptr);
    EXPECT_NEAR(v[3]->x(), p3.x(), 1e-6);
    EXPECT_NEAR(v[3]->y(), p3.y(), 1e-6);
}

TEST_F(Drag, JoinedPointsAreNotJoinedAgain)
{
    Carving* a = makeOutline(board, {{100, 100}, {200, 100}}, false);
    Carving* b = makeOutline(board, {{300, 300}, {200, 100}}, false);
    Vertex* ea = outlinePoints(a).last();
    Vertex* eb = outlinePoints(b).last();
    EXPECT_TRUE(view.doConnect(eb, ea));
    EXPECT_FALSE(view.doConnect(eb, ea));
    EXPECT_FALSE(view.doConnect(nullptr, ea));
    // A free point: a zero distance, made once.
    Carving* circle = make(T::CircleTool, 600, 600, 650, 600);
    ConsPoint* centre = outlinePoints(circle).first()->centerPt;
    ASSERT_NE(centre, nullptr);
    Vertex* start = outlinePoints(a).first();
    EXPECT_TRUE(view.doConnect(centre, start));
    EXPECT_FALSE(view.doConnect(centre, start));
}

} // namespace

} // namespace dragtest
