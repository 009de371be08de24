// The board manager driven with the emulator's console user interface over
// the real motion stack: board objects by kind, loads, flips, touch-offs,
// bit changes and unloads.
#include "MotionRig.h"

#include "machine/firmware/BoardManagerBase.h"
#include "machine/firmware/BoardNormal.h"
#include "machine/firmware/BoardRotary.h"
#include "machine/firmware/ConsoleUI.h"
#include "machine/firmware/Home.h"
#include "machine/stream/CmdBit.h"

#include <gtest/gtest.h>

namespace {

class TestManager : public BoardManagerBase {
public:
    explicit TestManager(AbstractUI* ui) : BoardManagerBase(ui) { init(); }
    // Takes ownership of a board made with new. The old board is deleted, so pointers got earlier
    // from board() are no longer valid.
    void replaceBoard(HB2::Board* board)
    {
        delete _board;
        _board = board;
    }
};

struct ManagerRig {
    // The home point and the abort flag are static. Both are reset here, and the flag again in the
    // destructor, because a test that ends in an abort would otherwise disturb the next one.
    ManagerRig()
    {
        Home::_homePoint = {};
        Error::abort(false);
    }
    ~ManagerRig() { Error::abort(false); }
    // The order of these members matters: the manager holds a pointer to ui, and being declared
    // last it is destroyed first, while ui and the motion stack still exist.
    MotionRig rig;
    ConsoleUI ui{[](const QString&) {}};
    TestManager manager{&ui};
};

CmdBit bitRecord()
{
    CmdBit record;
    record.data().setName("Eighth");
    record.data().setRadius(0.0625f);
    record.data().setDepth(1.0f);
    // Only the "good" row is filled, so tests choose this bit with QUALITY_GOOD.
    record.data().setCarveVelTbl(QUALITY_GOOD, 0, 2, 0, 0, 0, 0, 20);
    // Without a vector table, setOperation(BIT_CARVE_VECTOR) would answer ERR_INVALID_BIT_TYPE.
    record.data().setVectorVelTbl(0, 1, 0, 0, 0, 0);
    return record;
}

TEST(BoardManager, onlyFlatAndRotaryBoards)
{
    for (BoardFlagsEnum kind : {BOARD_CO2, BOARD_FITJIG}) {
        ManagerRig m;
        // A kind that the manager cannot make is reported as ERR_NO_MEMORY and leaves no board
        // behind, so callers must not use board() after the error.
        EXPECT_EQ(m.manager.setBoardParms(kind, {0, 24, 12, 0.75f}), ERR_NO_MEMORY);
        EXPECT_EQ(m.manager.board(), nullptr);
    }
}

TEST(BoardManager, changingTheKindReplacesTheBoard)
{
    ManagerRig m;
    ASSERT_EQ(m.manager.setBoardParms(BOARD_FLAT, {0, 24, 12, 0.75f}), ERR_NONE);
    HB2::Board* flat = m.manager.board();
    EXPECT_NE(dynamic_cast<BoardNormal*>(flat), nullptr);
    ASSERT_EQ(m.manager.setBoardParms(BOARD_FLAT, {0, 20, 12, 0.75f}), ERR_NONE);
    EXPECT_EQ(m.manager.board(), flat); // the same kind keeps it
    EXPECT_FLOAT_EQ(flat->getSize().x, 20);
    // Another kind needs another object, so the pointer flat must not be used after this call.
    ASSERT_EQ(m.manager.setBoardParms(BOARD_ROTARY, {0, 10, 4, 2}), ERR_NONE);
    EXPECT_NE(dynamic_cast<BoardRotary*>(m.manager.board()), nullptr);
    EXPECT_EQ(m.manager.boardKind(), BOARD_ROTARY);
}

TEST(BoardManager, secondFaceFlipsAndTouchesTheFarEdge)
{
    ManagerRig m;
    ASSERT_EQ(m.manager.setBoardParms(BOARD_FLAT, {0, 24, 12, 0.75f}), ERR_NONE);
    ASSERT_TRUE(m.manager._loadBoard("piece", FACE_FRONT));
    auto* board = dynamic_cast<BoardNormal*>(m.manager.board());
    ASSERT_NE(board, nullptr);
    // Loading the first face leaves the far corner at 0; it gets its value when the board is
    // flipped.
    EXPECT_EQ(board->farCorner().y, 0);
    ASSERT_TRUE(m.manager._loadBoard("piece", FACE_BACK));
    EXPECT_TRUE(board->isLoaded());
    EXPECT_EQ(board->face(), FACE_BACK);
    EXPECT_TRUE(board->flags() & BoardNormal::FLAG_FLIPPED);
    EXPECT_EQ(board->farCorner().y, board->origin().y + board->sizeCounts().y);
    // Rules out that the comparison above held merely because both sides were 0.
    EXPECT_NE(board->farCorner().y, 0);
}

// A flat board whose edge touches always fail.
class NoEdgeBoard : public BoardNormal {
public:
    Error measureEdge(Axis, HB2::Point<float>) override
    {
        // Counted so that the test can tell a single attempt from a retry.
        ++touches;
        return ERR_EDGE_NOT_FOUND;
    }
    int touches = 0;
};

TEST(BoardManager, failedTouchWithConsoleAnswersAborts)
{
    ManagerRig m;
    ASSERT_EQ(m.manager.setBoardParms(BoardFlagsEnum(BOARD_FLAT | BOARD_TOUCH_PROBE), {0, 24, 12, 0.75f}),
              ERR_NONE);
    auto* board = new NoEdgeBoard;
    // setBoardParms configured the board that is about to be replaced, so the double needs its
    // settings given by hand.
    board->setSize({0, 24, 12, 0.75f});
    board->useFeelpoint(true);
    m.manager.replaceBoard(board);
    EXPECT_FALSE(m.manager._loadBoard("piece", FACE_FRONT));
    // The manager reports the abort, not the ERR_EDGE_NOT_FOUND that the touch returned.
    EXPECT_EQ(m.manager.error().code(), ERR_ABORTED);
    EXPECT_STREQ(m.manager.error().message(), "Aborted");
    EXPECT_EQ(board->touches, 1); // the console never asks to retry
}

TEST(BoardManager, rollerReadingsAreHeldToAByte)
{
    ManagerRig m;
    // Values outside 0 to 255 stop at the nearer end. Plain truncation to a byte would turn 300
    // into 44 and -5 into 251.
    m.manager.rollerAlert(300);
    EXPECT_EQ(m.manager.rollerReading(), 255);
    m.manager.rollerAlert(-5);
    EXPECT_EQ(m.manager.rollerReading(), 0);
    m.manager.rollerAlert(84);
    EXPECT_EQ(m.manager.rollerReading(), 84);
}

TEST(BoardManager, bitChangeTouchesOffAtHome)
{
    ManagerRig m;
    ASSERT_EQ(m.manager.setBoardParms(BOARD_FLAT, {0, 24, 12, 0.75f}), ERR_NONE);
    ASSERT_TRUE(m.manager._loadBoard("piece", FACE_FRONT));
    CmdBit record = bitRecord();
    // The board is loaded first and the bit chosen next, because _loadBit needs both.
    ASSERT_TRUE(m.manager._chooseBit(&record, QUALITY_GOOD));
    ASSERT_TRUE(m.manager._loadBit(false, false));
    auto* board = dynamic_cast<BoardNormal*>(m.manager.board());
    EXPECT_EQ(board->origin().z, 5000); // the surface found at the home location
    EXPECT_EQ(m.manager.readyState(), BoardManagerBase::READY_CARVING);
    EXPECT_TRUE(m.manager.bit()->isLoaded());
    EXPECT_STREQ(m.manager.bit()->name(), "Eighth");
}

TEST(BoardManager, bitLoadWithoutABoardFails)
{
    ManagerRig m;
    CmdBit record = bitRecord();
    // Choosing a bit does not depend on a board here; the missing board is reported by the load
    // that follows.
    m.manager._chooseBit(&record, QUALITY_GOOD);
    EXPECT_FALSE(m.manager._loadBit(false, false));
    EXPECT_EQ(m.manager.error().code(), ERR_BOARD_NOT_LOADED);
}

// Flat and rotary boards loaded, a bit chosen from a record and loaded,
// unloaded; the fourth-axis check of a W-axis board moves and its servo
// time is counted.
TEST(BoardManager, loadsCarvesAndUnloadsBothKinds)
{
    ManagerRig m;
    CmdBit record = bitRecord();
    ASSERT_EQ(m.manager.setBoardParms(BoardFlagsEnum(BOARD_FLAT | BOARD_USES_W_AXIS), {0, 24, 12, 0.75f}),
              ERR_NONE);
    ASSERT_TRUE(m.manager._loadBoard("flat", FACE_FRONT)) << m.manager.error().message();
    const unsigned long wTest = m.rig.consumer.count;
    EXPECT_GT(wTest, 1000u); // one inch out and back on W
    ASSERT_TRUE(m.manager._chooseBit(&record, QUALITY_GOOD));
    ASSERT_TRUE(m.manager._loadBit(false, false)) << m.manager.error().message();
    // Unloading drops the bit together with the board, so the rotary part below has to set up the
    // board and choose the bit again.
    m.manager._unloadBoard();
    EXPECT_EQ(m.manager.board(), nullptr);
    EXPECT_EQ(m.manager.bit(), nullptr);

    ASSERT_EQ(m.manager.setBoardParms(BOARD_ROTARY, {0, 10, 4, 2}), ERR_NONE);
    ASSERT_TRUE(m.manager._loadBoard("round", FACE_FRONT));
    ASSERT_TRUE(m.manager._chooseBit(&record, QUALITY_GOOD));
    ASSERT_TRUE(m.manager._loadBit(false, true));
    auto* rotary = dynamic_cast<BoardRotary*>(m.manager.board());
    EXPECT_EQ(rotary->origin().z, 1000);
    rotary->enable();
    rotary->setVelocity(m.manager.bit());
    // Selects the table from which the bit answers the rotary board's feed, so it comes before the
    // move.
    ASSERT_EQ(m.manager.bit()->setOperation(BIT_CARVE_VECTOR), ERR_NONE);
    EXPECT_TRUE(rotary->moveTo(HB2::Point<float>(0, 2, 1, 0.5f), true));
    EXPECT_GT(m.rig.consumer.count, wTest);
    // The manager lets go of board and bit here, so rotary must not be used afterwards.
    m.manager._unloadBoard();
    EXPECT_FALSE(OSCore::runawayWait());
    EXPECT_EQ(Debug::fatalCount(), 0u);
}

} // namespace
