// The rotate handle's drag: a live preview without undo events and one
// "Vector Rotate" step at the release.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingRotate.h"
#include "carving/Cut.h"

#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "patterns/Pattern.h"

#include "support/LogCapture.h"
#include "support/TestOutlines.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <cmath>
#include <memory>
#include <vector>

using TykMath::Point2d;

namespace {

// Drives CarvingRotate through a scope: constructing it starts the drag, rotateTo sets an angle in
// radians, and the closing brace is the release. Checks on the finished turn therefore stand after
// that brace, checks on the preview inside it. The tests read the outcome back from the vertices,
// the pattern angle, the tab anchors and the board's undo history, which the carvings share
// through the one board of the fixture.
class CarvingRotateTest : public ::testing::Test {
protected:
    Carving* outline(std::initializer_list<QPointF> list)
    {
        Carving* c = TestOutlines::closedOutline(&board, 0, list);
        owned.emplace_back(c);
        return c;
    }
    static QList<QPointF> points(const Carving* c)
    {
        QList<QPointF> out;
        for (Vertex* v : c->vertices())
            out.append(QPointF(v->ConsPoint::x, v->ConsPoint::y));
        return out;
    }
    // Looks only at events below the history's position, so a step that has been undone no longer
    // counts. The cast skips events that do not carry a single string.
    int checkPoints(const QString& label) const
    {
        int n = 0;
        for (int i = 0; i < board.history->position; ++i)
            if (auto* e = dynamic_cast<UndoEv1<QString>*>(board.history->events[i]))
                n += e->value1 == label;
        return n;
    }
    void TearDown() override
    {
        // Popping from the back destroys the newest carving first; clearing the vector would leave
        // the order to the library.
        while (!owned.empty())
            owned.pop_back();
    }

    // Declared before the carvings so that it is destroyed after them.
    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

TEST_F(CarvingRotateTest, QuarterTurnIsOneStepAndUndoRestoresEveryVertex)
{
    Carving* c = outline({{100.25, 100}, {300, 100}, {300, 200.5}, {100.25, 200.5}});
    board.history->checkPoint(QStringLiteral("Before"));
    // Taken after the checkpoint, so whatever the checkpoint records is already part of the
    // baseline.
    const qsizetype events = board.history->events.size();
    {
        CarvingRotate rotate({c}, Point2d(200, 150));
        rotate.rotateTo(0.3);
        // The preview records nothing.
        EXPECT_EQ(board.history->events.size(), events);
        // Angles count from the start of the drag and do not add up: 0.3 followed by a quarter
        // turn must end at exactly a quarter turn.
        rotate.rotateTo(M_PI / 2);
    }
    EXPECT_EQ(checkPoints(QStringLiteral("Vector Rotate")), 1);
    // (x, y) -> (200 + (y - 150), 150 - (x - 200)).
    const QList<QPointF> want{{150, 249.75}, {150, 50}, {250.5, 50}, {250.5, 249.75}};
    // Vertex 0 as an example: (100.25, 100) goes to (200 + (100 - 150), 150 - (100.25 - 200)) =
    // (150, 249.75).
    const QList<QPointF> got = points(c);
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-3) << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-3) << i;
    }
}

// Every coordinate a vertex holds: position, both handles, its centre.
QList<double> coordinates(const Carving* c)
{
    QList<double> out;
    for (Vertex* v : c->vertices()) {
        out << v->ConsPoint::x << v->ConsPoint::y;
        // The casts bring the three pointers to one type for the list. A point that does not exist
        // is left out, so the length depends on the vertex's form, and callers compare sizes
        // before they compare entries.
        for (const ConsPoint* p : {static_cast<const ConsPoint*>(v->prevHandle),
                                   static_cast<const ConsPoint*>(v->nextHandle),
                                   static_cast<const ConsPoint*>(v->centerPt)})
            if (p)
                out << p->x << p->y;
    }
    return out;
}

// The undo of a turn gives back the figure as it was, not rounded on the
// way (to single precision, say: 100.1 would come back as 100.0999985):
// also when the drag ends a hair from where it began, closer than the
// length tolerance lets a point move.
TEST_F(CarvingRotateTest, UndoOfATurnGivesBackEveryCoordinateUnrounded)
{
    struct Case {
        const char* name;
        // The angle the drag rests on at the release. The corners lie about 112 units from the
        // centre, so 1e-5 moves them by only about 0.001.
        double last;
    };
    const Case cases[] = {
        {"a quarter turn", M_PI / 2},
        {"a turn by an angle of no round sine", 0.7345},
        {"a drag that ends a hair from its start", 1e-5},
        {"a drag that ends where it began", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Carving* c = outline({{100.1, 100.3}, {300.7, 100.3}, {300.7, 200.9}, {100.1, 200.9}});
        Vertex* bent = c->vertices()[1];
        bent->form = Vertex::BezierForm;
        ASSERT_TRUE(bent->prevHandle && bent->nextHandle);
        // Fractions that neither float nor double holds exactly, so a detour through single
        // precision would show in the handles as well as in the positions.
        bent->prevHandle->set(-30.3, 10.7, nullptr);
        bent->nextHandle->set(20.9, -5.1, nullptr);
        const QList<double> start = coordinates(c);
        ASSERT_NE(double(float(start[0])), start[0]) << "a start that single precision cannot hold";
        board.history->checkPoint(QStringLiteral("Before"));
        {
            CarvingRotate rotate({c}, Point2d(200.05, 150.15));
            rotate.rotateTo(0.3);
            // The drag passes the final angle by 0.003 and comes back, so even the case that ends
            // at 0 has had its vertices moved by the preview.
            rotate.rotateTo(k.last + 0.003);
            rotate.rotateTo(k.last);
        }
        // A turn that moved nothing left nothing to undo.
        board.history->undo(nullptr, false);
        const QList<double> back = coordinates(c);
        ASSERT_EQ(back.size(), start.size());
        // The limit lies between the two kinds of error: single precision would be off by about
        // 1.5e-6 at 100.1, while double arithmetic at this size stays far below 1e-9.
        for (qsizetype i = 0; i < back.size(); ++i)
            EXPECT_NEAR(back[i], start[i], 1e-9) << "coordinate " << i;
    }
}

TEST_F(CarvingRotateTest, ReliefTravelsDuringTheDragAndTurnsAtTheRelease)
{
    std::vector<float> cells(100 * 50, 1000.0f);
    Pattern pattern(QStringLiteral("Relief"), 100, 50, cells.data(), 1048576, 0, 0, 0, 0);
    auto* relief = new Carving(&board, 0, pattern, 400, 400, 100, 50, 0);
    owned.emplace_back(relief);
    relief->angle = 10;
    {
        CarvingRotate rotate({relief}, Point2d(0, 0));
        rotate.rotateTo(0.5);
        EXPECT_EQ(relief->angle, 10) << "the pattern turns only at the release";
    }
    // The angle is in degrees while the drag is in radians: 0.5 is 28.65 degrees, and 10 + 28.65 =
    // 38.65 ends as 39.
    EXPECT_EQ(relief->angle, 39);
}

TEST_F(CarvingRotateTest, BoardAxisDistanceIsDroppedAndComesBackOnUndo)
{
    Carving* c = outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}});
    ConsPoint* origin = board.fixedPoint(0, VertexBoard::Origin);
    // Vertex 0 lies at (100, 100), so a distance of 100 along a board axis already holds and
    // activating the constraint has nothing to move.
    auto* d = new DistanceCons(origin, c->vertices()[0], ConsValue::global(100, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    board.history->checkPoint(QStringLiteral("Before"));
    // Has to exist before the drag starts, so that it catches the line whether it is written at
    // the start or at the release.
    LogCapture log;
    {
        CarvingRotate rotate({c}, Point2d(200, 150));
        rotate.rotateTo(0.2);
    }
    EXPECT_FALSE(Constraint::isRegistered(d));
    bool logged = false;
    for (const QString& line : log.lines())
        logged = logged ||
                 line.startsWith(QStringLiteral("rotate: dropping 1 board-axis constraint(s) from carving"));
    EXPECT_TRUE(logged) << log.lines().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(board.history->undo(nullptr, false));
    // Undo registers the same object again, so the pointer stays usable across the drop.
    EXPECT_TRUE(Constraint::isRegistered(d));
    EXPECT_NEAR(c->vertices()[0]->ConsPoint::x, 100, 1e-3);
    // Taken out by hand because the teardown destroys the vertex this constraint refers to.
    d->remove(nullptr);
}

TEST_F(CarvingRotateTest, TabAnchorsTurnWithTheCutOut)
{
    Carving* c = outline({{100, 100}, {300, 100}, {300, 200}, {100, 200}});
    ASSERT_TRUE(c->currentCut);
    c->currentCut->setTabAnchors({Point2d(200, 100), Point2d(300, 150), Point2d(100, 150)}, false);
    {
        CarvingRotate rotate({c}, Point2d(200, 150));
        rotate.rotateTo(M_PI);
    }
    ASSERT_TRUE(c->currentCut->tabAnchors);
    // Half a turn about (200, 150) maps (x, y) to (400 - x, 300 - y), so (300, 150) becomes (100,
    // 150). The anchors keep their order in the list.
    const QList<Point2d> want{Point2d(200, 200), Point2d(100, 150), Point2d(300, 150)};
    ASSERT_EQ(c->currentCut->tabAnchors->size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c->currentCut->tabAnchors->at(i).x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(c->currentCut->tabAnchors->at(i).y, want[i].y, 1e-6) << i;
    }
}

TEST_F(CarvingRotateTest, AnEmptyListOnlyStoresTheAngle)
{
    const qsizetype events = board.history->events.size();
    {
        CarvingRotate rotate({}, Point2d(10, 10));
        rotate.rotateTo(1.25);
        EXPECT_DOUBLE_EQ(rotate.angle, 1.25);
    }
    // Compared after the scope has closed, so the release is covered too: with no carving to turn
    // it records nothing, not even a checkpoint.
    EXPECT_EQ(board.history->events.size(), events);
}

} // namespace
