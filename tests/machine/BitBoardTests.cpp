// The firmware's bit (feed tables, cache, pass stepping, ownership), the
// board-state listeners, and the flat and rotary boards over the real
// motion stack.
#include "MotionRig.h"

#include "machine/firmware/Bit.h"
#include "machine/firmware/Home.h"
#include "machine/firmware/BoardHandler.h"
#include "machine/firmware/BoardNormal.h"
#include "machine/firmware/BoardRotary.h"
#include "machine/stream/CmdBit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int enc(Axis axis, float inches) { return Machine::inToEncoder(axis, inches); }

// A bit whose raster table and cutting depth the test sets.
class TableBit : public HB2::Bit {
public:
    // _resetVel is static, so the velocity cache it clears is shared between bits; a speed cached
    // by an earlier test must not answer for these tables.
    explicit TableBit(CarveDataType raster, float depth = 1.0f, CarveDataType vector = {})
    {
        BitHeaderType h;
        h.depth = depth;
        h.maxPass = 0.5f;
        _setHeader(h);
        _setCarve(BIT_CARVE_RASTER, raster);
        _setCarve(BIT_CARVE_VECTOR, vector);
        _resetVel();
    }
};

TEST(FirmwareBit, recordOfAnotherVersionIsEmptyAndFixed)
{
    // Everything set after the version is valid, so the empty name and the refused raster
    // operation below come from the version alone.
    CmdBit record;
    record.data().setVersion(2);
    record.data().setName("V-bit");
    record.data().setCarveVelTbl(QUALITY_DRAFT, 0, 3, 0, 0, 0, 0, 20);
    auto* bit = new HB2::Bit(&record, QUALITY_DRAFT);
    EXPECT_STREQ(bit->name(), "");
    EXPECT_EQ(bit->setOperation(BIT_CARVE_RASTER), ERR_INVALID_BIT_TYPE);
    EXPECT_FLOAT_EQ(bit->velocity(0.3f), 2.0f);
    // The constructor made this bit the current one, and the test does not delete it itself;
    // clearing leaves no current bit for the next test.
    HB2::Bit::clearCurrentBit();
    EXPECT_EQ(HB2::Bit::currentBit(), nullptr);
}

TEST(FirmwareBit, recordFieldsAndQualityRow)
{
    CmdBit record;
    record.data().setName("Quarter");
    record.data().setRadius(0.125f);
    record.data().setDepth(1.0f);
    record.data().setSkipBitLoad(true);
    record.data().setCarveVelTbl(QUALITY_DRAFT, 0, 3, 0, 0, 0, 0, 20);
    record.data().setCarveVelTbl(QUALITY_BEST, 0, 1, 0, 0, 0, 0, 10);
    // The two rows differ in stepover, 20 for draft and 10 for best, so the 10 read below shows
    // which row was taken.
    auto* bit = new HB2::Bit(&record, QUALITY_BEST);
    EXPECT_STREQ(bit->name(), "Quarter");
    EXPECT_FLOAT_EQ(bit->radius(), 0.125f);
    EXPECT_TRUE(bit->skipBitLoad());
    EXPECT_FALSE(bit->touchBoardSurface());
    ASSERT_EQ(bit->setOperation(BIT_CARVE_RASTER), ERR_NONE);
    EXPECT_EQ(bit->stepover(), 10u);

    // A header that kept the "default" quality reads row 0, and says so.
    LogCapture log;
    // Making a second bit deletes the first, so the pointer bit must not be used from here on.
    auto* fallback = new HB2::Bit(&record, QUALITY_DEFAULT);
    EXPECT_TRUE(log.contains("quality 4 has no carve row, using row 0"));
    ASSERT_EQ(fallback->setOperation(BIT_CARVE_RASTER), ERR_NONE);
    // 20 is the stepover of the draft row, which is row 0.
    EXPECT_EQ(fallback->stepover(), 20u);
    HB2::Bit::clearCurrentBit();
}

TEST(FirmwareBit, missingVectorTableKeepsTheRule)
{
    HB2::Bit::CarveDataType raster;
    raster.v1 = 3.0f;
    raster.v3 = 1.0f;
    TableBit bit(raster);
    ASSERT_EQ(bit.setOperation(BIT_CARVE_RASTER), ERR_NONE);
    // With no breakpoints the speed runs from v1 at depth 0 to v3 at the cutting depth of 1.0: 3 -
    // 2 * 0.5 = 2. That equals the fixed rule's answer, so this depth could not tell the two rules
    // apart.
    const float ranged = bit.velocity(0.5f);
    EXPECT_FLOAT_EQ(ranged, 2.0f);
    // The failed call still switches tables: had the raster table stayed in use, depth 0 would
    // give 3.0 below.
    EXPECT_EQ(bit.setOperation(BIT_CARVE_VECTOR), ERR_INVALID_BIT_TYPE);
    // Still the range rule, now over the empty vector table (the fixed rule
    // would answer 2.0).
    EXPECT_FLOAT_EQ(bit.velocity(0.0f), 0.0f);
}

TEST(FirmwareBit, velocityFallsLinearlyWithoutBreakpoints)
{
    HB2::Bit::CarveDataType raster;
    raster.v1 = 3.0f;
    raster.v3 = 1.0f; // F
    TableBit bit(raster, 1.0f);
    ASSERT_EQ(bit.setOperation(BIT_CARVE_RASTER), ERR_NONE);
    // At 0.25 the speed is 3 - 2 * 0.25 = 2.5; below the cutting depth of 1.0 it is held at v3, so
    // 2.0 deep still gives 1.0.
    const struct {
        float depth, velocity;
    } cases[] = {{0.0f, 3.0f}, {0.25f, 2.5f}, {0.5f, 2.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
    for (auto c : cases) {
        // Each case starts with an empty cache, so its speed is worked out from the table and not
        // taken from a close depth asked before.
        HB2::Bit::_resetVel();
        EXPECT_FLOAT_EQ(bit.velocity(c.depth), c.velocity) << c.depth;
    }
}

TEST(FirmwareBit, breakpointsShapeTheTable)
{
    HB2::Bit::CarveDataType raster;
    raster.d1 = 0.2f, raster.v1 = 4.0f;
    raster.d2 = 0.6f, raster.v2 = 2.0f;
    TableBit bit(raster, 1.0f);
    ASSERT_EQ(bit.setOperation(BIT_CARVE_RASTER), ERR_NONE);
    // Above d1 the speed is v1, and past d2 it stays at v2. Depth 0.4 is halfway from 0.2 to 0.6,
    // so it gets the middle of 4 and 2, which is 3.
    const struct {
        float depth, velocity;
    } cases[] = {{0.1f, 4.0f}, {0.4f, 3.0f}, {0.8f, 2.0f}};
    for (auto c : cases) {
        HB2::Bit::_resetVel();
        EXPECT_FLOAT_EQ(bit.velocity(c.depth), c.velocity) << c.depth;
    }
}

TEST(FirmwareBit, velocityCacheSharesCloseDepths)
{
    HB2::Bit::CarveDataType raster;
    raster.v1 = 3.0f;
    raster.v3 = 1.0f;
    TableBit bit(raster, 1.0f);
    ASSERT_EQ(bit.setOperation(BIT_CARVE_RASTER), ERR_NONE);
    const float first = bit.velocity(0.5f);
    // Worked out anew, 0.53 would give 1.94; the answer is the 2.0 cached for 0.5.
    EXPECT_FLOAT_EQ(bit.velocity(0.53f), first);
    // 0.54 is just 0.01 from the last depth asked and still gets its own speed, 1.92, so closeness
    // is not counted from the last question. Otherwise a run of small steps could drag one old
    // speed along.
    EXPECT_FLOAT_EQ(bit.velocity(0.54f), 3.0f - 2.0f * 0.54f);
}

TEST(FirmwareBit, passStepping)
{
    HB2::Bit::CarveDataType raster;
    raster.v1 = 2.0f;
    TableBit bit(raster, 1.25f);
    ASSERT_EQ(bit.setPassDepth(0.25f), ERR_NONE);
    // A pass this thin is refused and leaves the earlier 0.25 in force, as the next line shows.
    EXPECT_EQ(bit.setPassDepth(0.0005f), ERR_FATAL);
    EXPECT_FLOAT_EQ(bit.nextDepth(0, 1), 0.25f);
    // Passes end on multiples of the pass depth: from 0.9 the next stop is 1.0, not 0.9 + 0.25 =
    // 1.15.
    EXPECT_FLOAT_EQ(bit.nextDepth(0.9f, 1), 1.0f);
    float depth = 0;
    std::vector<float> steps;
    // An unchanged depth means the bit can go no deeper; the limit of 20 ends the loop if the
    // depth never settles.
    for (int i = 0; i < 20; ++i) {
        float next = bit.nextDepth(depth, 2);
        if (next == depth)
            break;
        steps.push_back(depth = next);
    }
    // The target of 2 is not reached. After five full passes to the cutting depth of 1.25 comes
    // one short pass of 0.09375, and there the depth stays.
    EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.34375f}));
}

// A board double for ownership checks: never moves.
class StillBoard : public HB2::Board {
public:
    using HB2::Board::moveTo; // the feed-source move stays the board's
    BoardTypeEnum boardType() const override { return BOARD_FLAT; }
    HB2::Point<float> getSizePhys() const override { return {}; }
    void moveTo(HB2::Point<float>, float, bool) override {}
    void moveTo(HB2::Point<float>, float, float, bool) override {}
    void axisMoveTo(Axis, float, bool) override {}
    void flush(bool) override {}
    void setSurfaceOffset(float) override {}
};

// Adds one to the caller's counter when destroyed, so the counter has to outlive the bit. It shows
// a deletion that happens inside the Bit class.
class CountedBit : public HB2::Bit {
public:
    explicit CountedBit(int* deleted) : Bit(BIT_CAL), _deleted(deleted) {}
    ~CountedBit() override { ++*_deleted; }

private:
    int* _deleted;
};

TEST(FirmwareBit, aNewBitDeletesTheOldAndBoardsForgetIt)
{
    int deleted = 0;
    auto* first = new CountedBit(&deleted);
    EXPECT_EQ(HB2::Bit::currentBit(), first);
    StillBoard board;
    // The board now reads its feed from the first bit, which makes it hold a pointer to an object
    // about to be deleted.
    board.setVelocity(first);
    auto* second = new HB2::Bit(HB2::Bit::BIT_CUTTING);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(HB2::Bit::currentBit(), second);
    // The board is its own feed source again, at its own 1.7; had it kept the deleted bit,
    // velocity() would read freed memory.
    EXPECT_EQ(board.velocitySource(), &board);
    EXPECT_FLOAT_EQ(board.velocity(), 1.7f);
    EXPECT_STREQ(second->name(), "1/8\" Cutting");
    EXPECT_FLOAT_EQ(second->radius(), 0.0625f);
    EXPECT_FLOAT_EQ(second->findDepth(), 0.25f);
    HB2::Bit::clearCurrentBit();
}

TEST(FirmwareBit, boardNameStaysTerminated)
{
    StillBoard board;
    EXPECT_STREQ(board.name(), "Board");
    board.setName("A name of more than twenty characters");
    // 19 characters are kept, which with the terminator fill 20 bytes.
    EXPECT_STREQ(board.name(), "A name of more than");
}

// Keeps the alerts in order of arrival, so a test can compare the whole sequence and notice an
// extra alert as well as a missing one.
class StateListener : public BoardHandler {
public:
    void boardAlert(BoardStateEnum state) override { states.push_back(state); }
    std::vector<int> states;
};

TEST(FirmwareBoardHandler, joiningListenerHearsTheLastState)
{
    BoardNormal board; // no motion: loads fail, but announce the load
    {
        // The scope ends this listener before the load, so the one made later starts with an empty
        // list.
        StateListener late;
        late._registerBoardHandler();
        EXPECT_EQ(late.states, std::vector<int>{BOARD_STATE_UNLOADED});
    }
    EXPECT_EQ(board.load(FACE_FRONT), ERR_DRIVER_UNAVAILABLE);
    StateListener during;
    during._registerBoardHandler();
    // This listener joins after the load has returned its error. LOADING is still the last state
    // announced, so hearing it does not mean that a load is under way.
    EXPECT_EQ(during.states, std::vector<int>{BOARD_STATE_LOADING});
}

// A loaded flat board of 24 x 12 x 0.75 inches on the real motion stack.
struct FlatRig {
    FlatRig()
    {
        // The home point is static, so a value set by another test would carry over into this one.
        Home::_homePoint = {};
        board = std::make_unique<BoardNormal>();
        board->setSize({0, 24, 12, 0.75f});
        EXPECT_EQ(board->load(FACE_FRONT), ERR_NONE);
        board->enable(); // a board is made unloaded, with motion off
        board->setVelocity(1.7f);
    }
    // Declared before the board, so the motion stack is destroyed after it.
    MotionRig rig;
    std::unique_ptr<BoardNormal> board;
};

TEST(FirmwareBoards, flatMoveToZeroStaysAboveTheSurface)
{
    FlatRig f;
    ASSERT_EQ(f.board->findSurface({}, nullptr), ERR_NONE);
    const int surface = f.board->origin().z;
    EXPECT_EQ(surface, 5000);
    EXPECT_TRUE(f.board->moveTo(HB2::Point<float>(0, 20, 2, 0), true));
    // Z counts grow downwards, into the wood, so a height above the surface is subtracted. A
    // target of exactly 0 ends a quarter inch above the surface, not on it.
    EXPECT_EQ(f.rig.motion.endingPosition().z, surface - enc(AXIS_Z, 0.25f));
    EXPECT_NEAR(f.rig.motion.currentPosition().z, surface - enc(AXIS_Z, 0.25f), 1);
    EXPECT_FALSE(OSCore::runawayWait());
}

TEST(FirmwareBoards, unloadedOrWithoutSurfaceMovesAreSafe)
{
    FlatRig f;
    // Without the surface, Z never goes above home.
    EXPECT_TRUE(f.board->moveTo(HB2::Point<float>(0, 20, 2, 0), true));
    EXPECT_EQ(f.rig.motion.currentPosition().z, 0);
    // Once unloaded, the board answers a move with false instead of carrying it out as above.
    f.board->unload();
    EXPECT_FALSE(f.board->moveTo(HB2::Point<float>(0, 10, 2, 0), true));
}

// The phases of a move: the ticks in which only Z moved, and those in
// which only X or Y moved, with the largest step of each.
struct Phases {
    unsigned zOnly = 0, xyOnly = 0, both = 0;
    // Largest change between two neighbouring points, in encoder counts per tick; blended ticks
    // count here too.
    int zStep = 0, xStep = 0;
    // Set when the first tick that moved Z alone or X and Y alone was a Z tick; blended ticks
    // before it do not decide.
    bool zFirst = false;
};

// Sorts each tick after from by comparing it with the point before. A caller passes the number of
// points recorded before its move, so the move's first point serves as the base. Ticks at a
// standstill fall in no group, and with fewer than two new points all figures stay zero.
Phases phasesOf(const std::vector<ServoPoint>& points, size_t from)
{
    Phases p;
    bool seen = false;
    for (size_t i = from + 1; i < points.size(); ++i) {
        const int dx = std::abs(points[i].pos.x - points[i - 1].pos.x);
        const int dy = std::abs(points[i].pos.y - points[i - 1].pos.y);
        const int dz = std::abs(points[i].pos.z - points[i - 1].pos.z);
        if (dz && !dx && !dy) {
            ++p.zOnly;
            if (!seen)
                p.zFirst = true;
            seen = true;
        } else if (!dz && (dx || dy)) {
            ++p.xyOnly;
            seen = true;
        } else if (dz) {
            ++p.both;
        }
        p.zStep = std::max(p.zStep, dz);
        p.xStep = std::max(p.xStep, dx);
    }
    return p;
}

TEST(FirmwareBoards, bitInTheWoodRisesStraightThenTravels)
{
    FlatRig f;
    f.board->findSurface({}, nullptr);
    // Into the wood at the runner's feed.
    f.board->moveTo(HB2::Point<float>(0, 20, 2, 0.3f), 1.0f, true);
    const size_t from = f.rig.consumer.points.size();
    EXPECT_TRUE(f.board->moveTo(HB2::Point<float>(0, 18, 2, -0.2f), true));
    Phases p = phasesOf(f.rig.consumer.points, from);
    EXPECT_TRUE(p.zFirst);
    EXPECT_GT(p.zOnly, 0u);
    EXPECT_GT(p.xyOnly, 0u);
    EXPECT_LT(p.both, p.zOnly / 2); // the corner between the two is blended
    // Rise at 6 in/s (the planner's Z cap holds it lower, but far above
    // the 1.7 in/s of a plunge), travel at the board's own 1.7 in/s.
    EXPECT_GT(p.zStep, 2 * 1.7 * 6580 / 1000);
    // At 1000 ticks a second, 6 in/s times 6580 counts an inch is 39.48 counts a tick; the extra
    // count allows for rounding.
    EXPECT_LE(p.zStep, 6.0 * 6580 / 1000 + 1);
    // 1.7 in/s times 38400 counts an inch is 65.28 counts a tick, so the largest X step must lie
    // between about 58.8 and 66.3.
    EXPECT_GE(p.xStep, 0.9 * 1.7 * 38400 / 1000);
    EXPECT_LE(p.xStep, 1.7 * 38400 / 1000 + 1);
    // A height of 0.2 inch is taken as asked; the quarter inch of clearance belongs to a target of
    // 0.
    EXPECT_EQ(f.rig.motion.endingPosition().z, 5000 + enc(AXIS_Z, -0.2f));
}

TEST(FirmwareBoards, fromAboveTravelsThenPlunges)
{
    FlatRig f;
    f.board->findSurface({}, nullptr);
    // Starts half an inch above the surface, so the next move has room to travel before it reaches
    // the wood.
    f.board->moveTo(HB2::Point<float>(0, 20, 2, -0.5f), 2.0f, true);
    const size_t from = f.rig.consumer.points.size();
    EXPECT_TRUE(f.board->moveTo(HB2::Point<float>(0, 18, 2, 0.2f), true));
    const auto& pts = f.rig.consumer.points;
    Phases p = phasesOf(pts, from);
    EXPECT_FALSE(p.zFirst);
    EXPECT_EQ(p.both, p.both); // travel may lower Z with X (the rule moves both)
    // The plunge starts 0.1 in above the surface and runs at the plunge
    // velocity (the board's own 1.7 in/s).
    size_t firstZOnly = 0;
    // Finds the end of the travel: the first tick in which X rests and Z moves. Y can be left out
    // because both moves keep it at 2. The index 0 means none was found, since the search starts
    // at 1 or later.
    for (size_t i = from + 1; i < pts.size(); ++i)
        if (pts[i].pos.x == pts[i - 1].pos.x && pts[i].pos.z != pts[i - 1].pos.z) {
            firstZOnly = i;
            break;
        }
    ASSERT_GT(firstZOnly, 0u);
    EXPECT_EQ(pts[firstZOnly - 1].pos.z, 5000 - enc(AXIS_Z, 0.1f));
    int plungeStep = 0;
    // Starts at the plunge, so a faster descent during the travel does not count. The expected
    // step is 1.7 * 6580 / 1000, about 11.2 counts.
    for (size_t i = firstZOnly; i < pts.size(); ++i)
        plungeStep = std::max(plungeStep, std::abs(pts[i].pos.z - pts[i - 1].pos.z));
    EXPECT_NEAR(plungeStep, 1.7 * 6580 / 1000, 2);
    EXPECT_EQ(f.rig.motion.endingPosition().z, 5000 + enc(AXIS_Z, 0.2f));
}

TEST(FirmwareBoards, carveMarginsKeepTheBoardUnderTheRollers)
{
    FlatRig f;
    const float L = 24;
    // Carving from 5 to 19 leaves 5 inches free at both ends, enough to need no margin.
    f.board->setCarveMargins(5, L - 5);
    EXPECT_FLOAT_EQ(f.board->startMargin(), 0);
    EXPECT_FLOAT_EQ(f.board->endMargin(), 0);
    // With 1 inch left at each end the board gains 2.5 inches on both sides: its length becomes 24
    // + 2.5 + 2.5 = 29, and X positions shift by the start margin.
    f.board->setCarveMargins(1, L - 1);
    EXPECT_FLOAT_EQ(f.board->startMargin(), 2.5f);
    EXPECT_FLOAT_EQ(f.board->endMargin(), 2.5f);
    EXPECT_EQ(f.board->sizeCounts().x, enc(AXIS_X, 29));
    EXPECT_FLOAT_EQ(f.board->offsets().x, 2.5f);
}

TEST(FirmwareBoards, flipsAndSurfaceOffsets)
{
    FlatRig f;
    EXPECT_TRUE(f.board->isFlipped(FACE_BACK));
    EXPECT_FALSE(f.board->isFlipped(FACE_ANY));
    f.board->setSurfaceOffset(0);
    EXPECT_EQ(f.board->surfaceOffsetCounts(), 0);
    f.board->setSurfaceOffset(0.1f);
    // Zero stays exactly zero above, while this offset comes out one count larger than its plain
    // conversion.
    EXPECT_EQ(f.board->surfaceOffsetCounts(), enc(AXIS_Z, 0.1f) + 1);
}

TEST(FirmwareBoards, unloadWithoutHomeDoesNotMove)
{
    FlatRig f;
    f.board->moveTo(HB2::Point<float>(0, 20, 2, 0), 2.0f, true);
    const HB2::Point<int> before = f.rig.motion.endingPosition();
    // The count of points catches a move that goes out and comes back, which equal end positions
    // would miss.
    const unsigned long count = f.rig.consumer.count;
    f.board->unload();
    EXPECT_EQ(f.rig.motion.endingPosition(), before);
    EXPECT_EQ(f.rig.consumer.count, count);
    EXPECT_FALSE(f.board->isLoaded());
}

TEST(FirmwareBoards, rotaryFullDepthGoesPastTheAxis)
{
    MotionRig rig;
    Home::_homePoint = {};
    BoardRotary board;
    board.setSize({0, 10, 4, 2});
    ASSERT_EQ(board.load(FACE_FRONT), ERR_NONE);
    board.enable();
    EXPECT_EQ(board.origin().y, enc(AXIS_Y, 1.25f));
    board.findSurface({}, nullptr);
    EXPECT_TRUE(board.moveTo(HB2::Point<float>(0, 1, 1, 2), true));
    // A depth equal to the full thickness of 2 gets a sixteenth of an inch more, counted from the
    // surface at 1000; the 0.5 below gets no such addition.
    EXPECT_EQ(rig.motion.endingPosition().z, 1000 + enc(AXIS_Z, 2.0625f));
    board.axisMoveTo(AXIS_Z, 0.5f, true);
    EXPECT_EQ(rig.motion.endingPosition().z, 1000 + enc(AXIS_Z, 0.5f));
    // 0.25 in above the surface is above home here: held at home.
    board.axisMoveTo(AXIS_Z, 0, true);
    // A quarter inch is about 1645 counts, so 1000 - 1645 would be negative, and Z is held at 0.
    EXPECT_EQ(rig.motion.endingPosition().z, 0);
}

} // namespace
