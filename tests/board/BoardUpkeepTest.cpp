// Resize with its working resolution and memory fallback, and the board
// upkeep: edge rout, centring, the constraint census and re-attachment.
#include "board/Board.h"
#include "support/Absent.h"

#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/CarvingGuiPost.h"
#include "carving/Cut.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include "support/LogCapture.h"
#include "support/MemoryLimit.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace boardupkeeptest {

namespace {

// 128 is the units per inch, so the default board is 12 by 8 inches and 0.75 inch thick. The grids
// are sized while the board is constructed, so anything that affects the sizing has to be set up
// before this call.
std::unique_ptr<Board> makeBoard(int width = 1536, int height = 1024, int thickness = 96)
{
    return std::make_unique<Board>(128, width, height, thickness, Board::Inches, QStringLiteral("A"), false, false,
                                   false, false);
}

// Fills the vertex list by hand instead of going through addVertex, so inList must be set on each
// vertex here and updateVertices called once after the last one. No test deletes the carving it
// gets back.
Carving* outline(Board* board, std::initializer_list<QPointF> points)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : points) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->updateVertices(false);
    return c;
}

// The expected shifts follow from 12 bytes per cell and a default budget of 512 MiB. A 6688 square
// takes 536,752,128 bytes and just fits in 536,870,912; a 6689 square takes 536,912,652 and has to
// halve its resolution. For the thick board the 2000 x 30000 side needs 720 million bytes, while
// its top needs only 48 million.
TEST(BoardResize, TheWorkingShiftKeepsTheLargestFaceWithinItsBudget)
{
    struct Case {
        int width, height, thickness, shift;
        const char* line;
    };
    const Case cases[] = {
        {1536, 1024, 96, 0, nullptr},
        {6688, 6688, 96, 0, nullptr},
        {6689, 6689, 96, 1, "Board: 6689 x 6689 at full resolution is 512 MB of heightmap -- working at 1/2"},
        {40000, 40000, 96, 3, "working at 1/8"},
        // A thick board: its sides, not its top, need the coarser grid.
        {2000, 2000, 30000, 1, "working at 1/2"},
    };
    for (const Case& k : cases) {
        // The capture starts before the board is made because the message is logged during
        // construction. A fresh one for each case keeps an earlier case's line from matching.
        LogCapture log;
        auto board = makeBoard(k.width, k.height, k.thickness);
        EXPECT_EQ(board->resolutionShift, k.shift) << k.width;
        EXPECT_EQ(board->subsampleFactor, 1 << k.shift) << k.width;
        EXPECT_FALSE(board->grids[0].isEmpty()) << k.width;
        // A null line means that the board must say nothing about its resolution.
        if (k.line)
            EXPECT_TRUE(log.contains(QString::fromLatin1(k.line))) << k.width << log.lines().join(u'\n').toStdString();
        else
            EXPECT_FALSE(log.contains(QStringLiteral("at full resolution"))) << k.width;
    }
}

TEST(BoardResize, ALoweredGridBudgetWorksCoarserAndTheLargestRecordStillFits)
{
    // The budget is static and shared by all boards, so it is put back on every way out of the
    // test; otherwise later tests would work at a coarser grid.
    struct Restore {
        ~Restore() { Board::limitGridBytes(0); }
    } restore;
    struct Case {
        qint64 budget;
        int width, height, shift;
    };
    // The shift is the smallest one that fits. At the lowest budget 1536 x 1024 still needs 4.5
    // MiB at 1/2, so it goes on to 1/4, while 24 MiB takes the full 18 MiB.
    const Case cases[] = {
        // 1536 x 1024 is 18 MiB at full resolution, 1.1 MiB at 1/4.
        {Board::MinGridBytes, 1536, 1024, 2},
        {qint64(24) << 20, 1536, 1024, 0},
        // The largest board a record holds, at the lowest budget: 1/512.
        {Board::MinGridBytes, Board::MaxRecordUnits, Board::MaxRecordUnits, 9},
        // Out of range: the default again.
        {Board::MinGridBytes - 1, 6689, 6689, 1},
        {Board::MaxGridBytes + 1, 6689, 6689, 1},
    };
    for (const Case& k : cases) {
        Board::limitGridBytes(k.budget);
        LogCapture log;
        auto board = makeBoard(k.width, k.height, 96);
        EXPECT_EQ(board->resolutionShift, k.shift) << k.budget << " " << k.width;
        EXPECT_FALSE(board->grids[0].isEmpty()) << k.budget;
        EXPECT_FALSE(log.contains(QStringLiteral("cannot be worked at any resolution"))) << k.budget;
    }
    // Zero also selects the default. It is set here, ahead of the guard, so that the next line can
    // check it.
    Board::limitGridBytes(0);
    EXPECT_EQ(Board::gridByteLimit(), Board::MaxGridBytes);
}

// A 6000 square needs 432 million bytes, which is within the default budget, so the budget alone
// would leave the shift at 0. A shift above 0 therefore comes from the failed allocation.
TEST(BoardResize, AGridThatCannotBeHadFallsBackToACoarserOne)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no memory cap under a sanitizer");
    // Made before the cap is set, so that only the grids of the resize have to be found under it.
    auto board = makeBoard();
    MemoryLimit limit(48LL * 1024 * 1024);
    // Probes the cap with a 200 MiB request first: where such a request is granted, the full grid
    // might be granted too and the fallback would not run.
    if (!limit.active() || !limit.refuses(size_t(200) * 1024 * 1024))
        HB_ABSENT("the cap does not hold here");
    LogCapture log;
    EXPECT_TRUE(board->resize(Board::Inches, 128, 6000, 6000, 96, false));
    EXPECT_GT(board->resolutionShift, 0);
    EXPECT_FALSE(board->grids[0].isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("would not fit in memory")));
}

TEST(BoardResize, AChangeOfUnitsAloneKeepsTheGridsAndUndoes)
{
    auto board = makeBoard();
    // The address of the heightmap is kept, not its contents: an equal address afterwards shows
    // that the grid was not allocated again.
    const float* z = board->grids[0].z.get();
    board->undoHistory()->checkPoint(QStringLiteral("Units"));
    EXPECT_TRUE(board->resize(Board::Metric, 50, 1536, 1024, 96, true));
    EXPECT_EQ(board->grids[0].z.get(), z);
    EXPECT_TRUE(board->isMetric());
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    EXPECT_EQ(board->upm, 128);
    EXPECT_FALSE(board->isMetric());
    // The same values again: nothing to do, nothing recorded.
    const auto events = board->undoHistory()->events.size();
    // These are the values the undo has just restored. The call still reports success, but the
    // count of events must not grow.
    EXPECT_TRUE(board->resize(Board::Inches, 128, 1536, 1024, 96, true));
    EXPECT_EQ(board->undoHistory()->events.size(), events);
    // A depth of 0 leaves the faces without grids.
    EXPECT_FALSE(board->resize(Board::Inches, 128, 1536, 1024, 0, false));
    EXPECT_TRUE(board->grids[0].isEmpty());
}

// setEdgeBit returns the node it made, changed or removed, which is how the test follows one
// carving through all the steps. Clearing the bit when there is no edge rout returns null and adds
// no node.
TEST(BoardUpkeepOps, TheEdgeRoutIsOneCarvingWhoseBitChanges)
{
    auto board = makeBoard();
    EXPECT_EQ(board->edgeBit(), nullptr);
    EXPECT_EQ(board->setEdgeBit(nullptr), nullptr);
    EXPECT_TRUE(board->rootList(0).isEmpty());
    Bit first(QStringLiteral("First"), Bit::BitType(0), 0.25f, 0, 0);
    Bit second(QStringLiteral("Second"), Bit::BitType(0), 0.5f, 0, 0);
    CarvingNode* made = board->setEdgeBit(&first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, QStringLiteral("EdgeRout"));
    EXPECT_EQ(board->setEdgeBit(&second), made);
    EXPECT_EQ(board->rootList(0).size(), 1);
    // The comparison is by address: the board hands back the very bit it was given, not a copy.
    EXPECT_EQ(board->edgeBit(), &second);
    EXPECT_EQ(board->setEdgeBit(nullptr), made);
    EXPECT_EQ(board->getEdgeRout(), nullptr);
}

// The width grows by 200, so a free carving moves by 100, from x = 10 to 110. The height is
// unchanged, so y stays as it was.
TEST(BoardUpkeepOps, GrowingTheBoardMovesUncentredCarvingsByHalf)
{
    auto board = makeBoard(1000, 600);
    Carving* free = outline(board.get(), {{10, 10}, {50, 10}});
    Carving* centred = outline(board.get(), {{400, 20}, {600, 20}});
    centred->hCentered = true;
    ASSERT_TRUE(board->resize(Board::Inches, 128, 1200, 600, 96, false));
    LogCapture log;
    // Takes the old size and compares it with the board's present one, so it has to come after the
    // resize.
    board->keepDesignCentred(1000, 600);
    EXPECT_DOUBLE_EQ(free->vertices().first()->x(), 110);
    EXPECT_DOUBLE_EQ(free->vertices().first()->y(), 10);
    EXPECT_DOUBLE_EQ(centred->vertices().first()->x(), 400);
    EXPECT_TRUE(log.contains(QStringLiteral("moved 1 of 2 carvings by (100.0, 0.0)")));
    LogCapture quiet;
    // The old size given here equals the present size, so the shift is zero and not even a log
    // line is due.
    board->keepDesignCentred(1200, 600);
    EXPECT_TRUE(quiet.lines().isEmpty());
}

TEST(BoardUpkeepOps, TheCensusCountsConstraintsByKind)
{
    auto board = makeBoard();
    Carving* c = outline(board.get(), {{10, 10}, {50, 10}});
    auto* d = new DistanceCons(board->anchorPoint(Board::AnchorOrigin, 0), c->vertices().first(),
                               ConsValue::global(10, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    LogCapture log;
    Board::logConstraintCensus("test");
    // The census is static and covers the constraints of all boards, so the expected number is
    // read from the registry instead of being assumed to be 1. Both places in the text take the
    // same number, so the test also requires every live constraint to be a Distance.
    const int count = Constraint::constraints().count;
    EXPECT_TRUE(log.contains(QStringLiteral("constraint census test: %1 constraints Distance=%1").arg(count)))
        << log.lines().join(u'\n').toStdString();
}

TEST(BoardUpkeepOps, FixingConstraintsLeavesAnotherBoardAlone)
{
    // Each board has a carving held 10 units right of its origin; the other
    // board's carving was moved away from its constraint.
    auto mine = makeBoard();
    auto other = makeBoard();
    Carving* a = outline(mine.get(), {{10, 10}, {50, 10}});
    Carving* b = outline(other.get(), {{10, 10}, {50, 10}});
    for (auto [board, carving] : {std::pair{mine.get(), a}, std::pair{other.get(), b}}) {
        auto* d = new DistanceCons(board->anchorPoint(Board::AnchorOrigin, 0), carving->vertices().first(),
                                   ConsValue::global(10, true), 1, nullptr);
        ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    }
    ASSERT_TRUE(mine->resize(Board::Inches, 128, 1536, 1024, 96, false));
    // The cast reaches the coordinate field of the base class, which the accessor x() hides in
    // Vertex. Writing it directly moves the point without running the solver, so the constraint is
    // left unsatisfied.
    static_cast<ConsPoint*>(b->vertices().first())->x = 300;
    static_cast<ConsPoint*>(b->vertices().last())->x = 340;
    // Constraints of both boards sit in one registry. If this went through all of them, the other
    // carving would be pulled from 300 back to 10.
    EXPECT_TRUE(mine->fixConstraints());
    EXPECT_DOUBLE_EQ(a->vertices().first()->x(), 10);
    // The other board's carving stays where it was put.
    EXPECT_DOUBLE_EQ(b->vertices().first()->x(), 300);
}

TEST(BoardUpkeepOps, LaserOrTheNewerModel)
{
    auto board = makeBoard();
    EXPECT_FALSE(board->isLaserOrTarvish2());
    board->machineTarget = QStringLiteral("Tarvish2");
    EXPECT_TRUE(board->isLaserOrTarvish2());
    // The target is changed away from the newer model first, so that the laser flag alone has to
    // give the answer.
    board->machineTarget = QStringLiteral("K/L/M");
    board->laser = true;
    EXPECT_TRUE(board->isLaserOrTarvish2());
}

// Work a render posts to the GUI thread that edits the carving (a refused
// flattening undone) waits while a render the program waits for in line
// still reads the carvings, and runs once it has ended.
TEST(BoardUpkeep, PostedCarvingWorkWaitsForAnInLineRender)
{
    auto board = makeBoard();
    Carving* c = outline(board.get(), {{10, 10}, {200, 10}, {200, 200}});
    c->flattened = true;
    // Set before the post, so that the work finds the render already waiting when its turn comes.
    board->renderWaiting = true;
    ASSERT_TRUE(CarvingGuiPost::post(c, CarvingGuiPost::FlattenRefused));
    // Runs the event loop, which gives the posted work a real chance to arrive; without it the
    // flag would be unchanged simply because nothing had been delivered.
    QTest::qWait(60);
    EXPECT_TRUE(c->flattened) << "edited beside the render";
    board->renderWaiting = false;
    // Polls for up to about half a second and stops as soon as the work has run, as the moment of
    // its retry is not fixed.
    for (int i = 0; i < 100 && c->flattened; ++i)
        QTest::qWait(5);
    EXPECT_FALSE(c->flattened);
}

} // namespace

} // namespace boardupkeeptest
