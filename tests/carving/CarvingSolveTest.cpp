// The extent searches behind typed widths, heights and angles: a constrained
// figure reaches exactly the size asked for, or is left untouched.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingSolve.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/MidpointCons.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds small boxes on a test board, ties some of their vertices with real constraints, runs a
// size search and compares every vertex with the expected place. The searches try a shift of one
// side, let the constraints react, and either settle on the target or put the figure back.
// Constraints point at vertices and at fixed points that the fixture owns, so they have to be
// removed before either is destroyed; tests that reuse the fixture in a loop do this themselves
// after each case.
class CarvingSolve : public ::testing::Test {
protected:
    Carving* box(double w, double h)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        // The order fixes the indexes the tests rely on: 0 and 3 are the left side, 1 and 2 the
        // right one, and 2 and 3 have the larger y.
        for (QPointF p : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            // Appending straight to the list bypasses Vertex::insert and its undo event, so the
            // flag is set by hand.
            v->inList = true;
        }
        c->closed = true;
        c->updateVertices(false);
        return c;
    }
    // Holds the vertex where it is.
    void pin(Vertex* v)
    {
        // The fixed point is placed exactly on the vertex, so the zero distance holds from the
        // start and activation moves nothing.
        pins.push_back(std::make_unique<ConsPoint>(v->ConsPoint::x, v->ConsPoint::y, true));
        auto* d = new DistanceCons(v, pins.back().get(), ConsValue::zero(), 0, nullptr);
        // A failed ASSERT leaves only this helper, not the calling test, and the constraint is
        // then not listed for removal.
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
        ties.push_back(d);
    }
    static QList<QPointF> points(const Carving* c)
    {
        QList<QPointF> out;
        for (Vertex* v : c->vertices())
            out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
        return out;
    }
    static double extent(const Carving* c, bool horizontal)
    {
        // The start values lie outside any figure used here. Vertices of every type count, and a
        // carving without vertices would give a negative extent.
        double lo = 1e9, hi = -1e9;
        for (Vertex* v : c->vertices()) {
            const double at = horizontal ? v->ConsPoint::x : v->ConsPoint::y;
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        }
        return hi - lo;
    }
    // Holds the box symmetric about x = 5: moving one side moves the other
    // the opposite way, so the width changes twice as fast as a side moves.
    void mirrorAboutCentre(Carving* c)
    {
        // Row 0 ties vertices 1 and 0, row 1 ties 2 and 3. The box must be 10 wide, since only
        // then is x = 5 already the midpoint when the constraint activates.
        for (int row : {0, 1}) {
            const double y = row ? c->vertices()[2]->ConsPoint::y : 0.0;
            pins.push_back(std::make_unique<ConsPoint>(5, y, true));
            Vertex* right = c->vertices()[row ? 2 : 1];
            Vertex* left = c->vertices()[row ? 3 : 0];
            auto* m = new MidpointCons(pins.back().get(), right, left, nullptr);
            ASSERT_TRUE(m->activate(SolveThorough, nullptr));
            mirrors.push_back(m);
        }
    }
    void TearDown() override
    {
        // Constraints go first, while the vertices and fixed points they refer to still exist; the
        // fixed points follow with the fixture's members.
        for (MidpointCons* m : mirrors)
            m->remove(nullptr);
        for (DistanceCons* t : ties)
            t->remove(nullptr);
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
    // Constraints keep raw pointers to these points. Holding each by unique_ptr keeps its address
    // when the vector grows.
    std::vector<std::unique_ptr<ConsPoint>> pins;
    std::vector<DistanceCons*> ties;
    std::vector<MidpointCons*> mirrors;
};

TEST_F(CarvingSolve, WidthAndHeightReachTheTargetOrLeaveTheFigure)
{
    enum Pinned { None, Right, Left, Both };
    struct Case {
        const char* label;
        bool horizontal;
        double target;
        Pinned pinned;
        // The expected return value. A figure already within the tolerance counts as success
        // although nothing moves: 10.005 is only 0.005 away from 10.
        bool ok;
        QList<QPointF> after;
    } const cases[] = {
        {"within the tolerance: no move", true, 10.005, None, true, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"free: the right side moves", true, 14, None, true, {{0, 0}, {14, 0}, {14, 5}, {0, 5}}},
        {"shrinking moves the right side in", true, 6, None, true, {{0, 0}, {6, 0}, {6, 5}, {0, 5}}},
        {"right side held: the left one moves", true, 14, Right, true, {{-4, 0}, {10, 0}, {10, 5}, {-4, 5}}},
        {"nothing movable: unchanged", true, 14, Both, false, {{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
        {"height: the bottom moves", false, 9, None, true, {{0, 0}, {10, 0}, {10, 9}, {0, 9}}},
    };
    for (const Case& k : cases) {
        Carving* c = box(10, 5);
        // Holding vertices 1 and 2 fixes the right side at x = 10, so a width of 14 can only come
        // from the left side going to -4.
        if (k.pinned == Right || k.pinned == Both) {
            pin(c->vertices()[1]);
            pin(c->vertices()[2]);
        }
        if (k.pinned == Both) {
            pin(c->vertices()[0]);
            pin(c->vertices()[3]);
        }
        board.history->checkPoint(QStringLiteral("Size"));
        // Read after the pins and the checkpoint, so that only what the search records can change
        // it.
        const int position = board.history->position;
        const bool ok =
            k.horizontal ? solveWidthChange(c, k.target) : solveHeightChange(c, k.target, nullptr);
        EXPECT_EQ(ok, k.ok) << k.label;
        const QList<QPointF> got = points(c);
        ASSERT_EQ(got.size(), k.after.size()) << k.label;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), k.after[i].x(), 0.01) << k.label << " vertex " << i;
            EXPECT_NEAR(got[i].y(), k.after[i].y(), 0.01) << k.label << " vertex " << i;
        }
        // Covers the refused search and the one with nothing to do. The comparison with 10.005 is
        // exact because both values come from the same literal.
        if (!k.ok || k.target == 10.005) {
            EXPECT_EQ(board.history->position, position) << k.label << ": nothing stays recorded";
        }
        for (DistanceCons* t : ties)
            t->remove(nullptr);
        // Emptied so that neither the next case nor the teardown removes these constraints a
        // second time.
        ties.clear();
    }
    // Zero after successes and refusals alike: no way out of a search may leave a move batch
    // counted.
    EXPECT_EQ(moveBatchCount(), 0);
}

// A figure the constraints carry twice as far as its side moves: the first
// try overshoots a growth and turns the figure over on a shrink; the next
// tries halve the shift from the start state and land on the target.
TEST_F(CarvingSolve, OvershootAndTurnoverHalveTheShift)
{
    struct Case {
        const char* label;
        double target;
        // Growth to 14: moving the right side by 4 drags the left to -4, a width of 18; half the
        // shift gives -2 and 12. Shrink to 4: a shift of -6 puts right at 4 and left at 6, turned
        // over; half of it gives 3 and 7.
        double left, right;
    } const cases[] = {
        {"growth overshoots", 14, -2, 12},
        {"shrink turns the figure over", 4, 3, 7},
    };
    for (const Case& k : cases) {
        Carving* c = box(10, 5);
        mirrorAboutCentre(c);
        board.history->checkPoint(QStringLiteral("Size"));
        EXPECT_TRUE(solveWidthChange(c, k.target)) << k.label;
        const QList<QPointF> got = points(c);
        EXPECT_NEAR(got[0].x(), k.left, 0.02) << k.label;
        EXPECT_NEAR(got[1].x(), k.right, 0.02) << k.label;
        EXPECT_NEAR(got[3].x(), k.left, 0.02) << k.label;
        EXPECT_NEAR(got[2].x(), k.right, 0.02) << k.label;
        EXPECT_NEAR(extent(c, true), k.target, 0.02) << k.label;
        for (MidpointCons* m : mirrors)
            m->remove(nullptr);
        mirrors.clear();
    }
    EXPECT_EQ(moveBatchCount(), 0);
}

TEST_F(CarvingSolve, AHintOnAnExtremeIsTheOnlyVertexMoved)
{
    Carving* c = box(10, 5);
    // Only vertex 1 goes from x = 10 to 14. Vertex 2 stays at 10, so the extent is met but the box
    // is no longer a rectangle.
    ASSERT_TRUE(solveAngleChange(c, 14, c->vertices()[1]));
    EXPECT_EQ(points(c), (QList<QPointF>{{0, 0}, {14, 0}, {10, 5}, {0, 5}}));

    // A hint on the left extreme moves left.
    Carving* d = box(10, 5);
    ASSERT_TRUE(solveAngleChange(d, 14, d->vertices()[3]));
    EXPECT_EQ(points(d), (QList<QPointF>{{0, 0}, {10, 0}, {10, 5}, {-4, 5}}));

    // A hint on neither extreme is ignored: the sides move.
    Carving* e = box(10, 5);
    // Lies at y = 2, between the extremes 0 and 5, so moving it could not change the height at
    // first.
    auto* middle = new Vertex(e, Vertex::ConstructionPoint, 5, 2);
    e->vertices().append(middle);
    middle->inList = true;
    ASSERT_TRUE(solveHeightChange(e, 9, middle));
    EXPECT_NEAR(extent(e, false), 9, 0.01);
    EXPECT_DOUBLE_EQ(middle->ConsPoint::y, 2);
}

TEST_F(CarvingSolve, AFigureWithoutOutlinePointsFailsBeforeAnyMove)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(c);
    const qsizetype events = board.history->events.size();
    EXPECT_FALSE(solveWidthChange(c, 20));
    EXPECT_FALSE(solveHeightChange(c, 20, nullptr));
    // No new event at all, so the refusal comes before anything is recorded and there is nothing
    // to take back.
    EXPECT_EQ(board.history->events.size(), events);
}

TEST_F(CarvingSolve, KeepRatioWidthAndHeightGoThroughTheSearch)
{
    Carving* c = box(10, 5);
    EXPECT_TRUE(c->setWidth(16, true, Vertex::KeepNothing));
    EXPECT_NEAR(extent(c, true), 16, 0.02);
    EXPECT_TRUE(c->setHeight(7, true, Vertex::KeepNothing));
    EXPECT_NEAR(extent(c, false), 7, 0.02);

    Carving* held = box(10, 5);
    // With all four corners held no side can give way, so setWidth has to report failure and leave
    // the width at 10.
    for (Vertex* v : held->vertices())
        pin(v);
    EXPECT_FALSE(held->setWidth(16, true, Vertex::KeepNothing));
    EXPECT_NEAR(extent(held, true), 10, 1e-9);
}

TEST_F(CarvingSolve, TurningAReliefResizesItsBoxOrRefuses)
{
    std::vector<float> cells(100 * 50, 1000.0f);
    Pattern pattern(QStringLiteral("Relief"), 100, 50, cells.data(), 1048576, 0, 0, 0, 0);
    auto* relief = new Carving(&board, 0, pattern, 10, 10, 100, 50, 0);
    owned.emplace_back(relief);
    const QSize before = pattern.rotateDim(0), after = pattern.rotateDim(90);
    // Guards the test itself: if both angles gave the same box, the size checks below would pass
    // without any resize.
    ASSERT_NE(before, after);
    board.history->checkPoint(QStringLiteral("Angle"));
    ASSERT_TRUE(relief->setAngle(90));
    EXPECT_EQ(relief->angle, 90);
    double w = 0, h = 0;
    relief->dimensions(nullptr, nullptr, &w, &h);
    // The box scales with the pattern's turned size. If rotateDim goes from 100 x 50 to 50 x 100,
    // for example, the box becomes 100 * 50 / 100 = 50 wide and 50 * 100 / 50 = 100 high.
    EXPECT_NEAR(w, 100.0 * after.width() / before.width(), 1.0);
    EXPECT_NEAR(h, 50.0 * after.height() / before.height(), 1.0);

    // One undo has to bring back the angle and the box together, as both belong to the step after
    // the checkpoint.
    ASSERT_TRUE(board.history->undo(nullptr, false));
    EXPECT_EQ(relief->angle, 0);
    relief->dimensions(nullptr, nullptr, &w, &h);
    EXPECT_NEAR(w, 100, 1.0);
    EXPECT_NEAR(h, 50, 1.0);
}

} // namespace
