/*
 * Runs the firmware's G-code operation runner against fakes and checks which moves, stops and
 * cutter or laser switches it asks for. Float point data goes through an in-memory reader, with a
 * record of the operation beside it; the runner takes both and drives a board that logs each
 * request with the progress at that moment. A shared helper builds this chain and copies the
 * runner's counters out before the runner is destroyed. The last test uses a board that also feeds
 * real motion code, so a stretch can be measured in servo points. Coordinates are in inches, with
 * positive z going down into the material.
 */
#include "MotionRig.h"

#include "machine/firmware/Bit.h"
#include "machine/firmware/Board.h"
#include "machine/firmware/GCode.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/ProjectTracker.h"
#include "machine/stream/DataAccessor.h"
#include "machine/stream/OpGCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace gcodetests {

namespace {

// Point data as it lies in the stream: little-endian floats.
class MemAccessor : public DataAccessor {
public:
    explicit MemAccessor(const std::vector<float>& floats)
    {
        for (float f : floats) {
            // Shifting the bits out low byte first gives the stream order on any host: 1.0f, held
            // as 0x3F800000, is stored as 00 00 80 3F.
            uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(u >> (8 * i)));
        }
    }
    int dataOffset() const override { return int(pos); }
    int setDataOffset(int offset) override { return int(pos = size_t(offset)); }
    int readData(unsigned char* buffer, int count) override
    {
        // A request past the end is cut to the bytes left and the smaller count returned, which is
        // how a test shows the runner a short read.
        int n = std::min<int>(count, int(bytes.size() - pos));
        std::memcpy(buffer, bytes.data() + pos, size_t(n));
        pos += size_t(n);
        return n;
    }
    int writeData(const unsigned char*, int) override { return 0; }

    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

// Points are built in the order w, x, y, z. An "axis" entry has no point of its own and keeps the
// axis number in x and the target in z. A power of -1 marks a call without power, as distinct from
// a laser move at power 0.
struct Move {
    std::string kind; // "move", "flush", "axis"
    HB2::Point<float> point;
    float power = -1;
    float velocity = 0;
    int progress = -1;
};

// Logs what the runner asks of the board.
class RecordingBoard : public HB2::Board {
public:
    using HB2::Board::moveTo; // the feed-source move stays the board's
    BoardTypeEnum boardType() const override { return type; }
    HB2::Point<float> getSizePhys() const override { return size; }
    void moveTo(HB2::Point<float> p, float v, bool) override { log.push_back({"move", p, -1, v, progressNow()}); }
    void moveTo(HB2::Point<float> p, float power, float v, bool) override
    {
        log.push_back({"move", p, power, v, progressNow()});
    }
    void axisMoveTo(Axis axis, float value, bool) override
    {
        log.push_back({"axis", {0, float(axis), 0, value}, -1, 0, progressNow()});
    }
    void flush(bool) override { log.push_back({"flush", {}, -1, 0, progressNow()}); }
    void setSurfaceOffset(float offset) override { surfaceOffset = offset; }

    // Read through the pointer while logging, so each entry holds the progress reported by then;
    // -1 means no run is attached.
    int progressNow() const { return progress ? *progress : -1; }
    size_t count(const char* kind) const
    {
        return size_t(std::count_if(log.begin(), log.end(), [kind](const Move& m) { return m.kind == kind; }));
    }

    BoardTypeEnum type = BOARD_FLAT;
    HB2::Point<float> size{0, 24, 12, 0.75f};
    std::vector<Move> log;
    const int* progress = nullptr;
    float surfaceOffset = 99;
};

class StubBit : public HB2::Bit {
public:
    // Both carve kinds get a table because a run whose kind has no feeds is refused.
    StubBit()
    {
        CarveDataType table;
        table.v1 = 2.0f;
        _setCarve(BIT_CARVE_RASTER, table);
        _setCarve(BIT_CARVE_VECTOR, table);
    }
    Error enableCutMotor() override
    {
        ++cutterOn;
        return cutterFailure;
    }
    Error disableCutMotor() override
    {
        ++cutterOff;
        return ERR_NONE;
    }
    Error enableLaser() override
    {
        ++laserOn;
        return ERR_NONE;
    }
    Error disableLaser() override
    {
        ++laserOff;
        return ERR_NONE;
    }
    ErrEnum cutterFailure = ERR_NONE;
    int cutterOn = 0, cutterOff = 0, laserOn = 0, laserOff = 0;
};

struct OpRun {
    Error error;
    int progress = -1;
    unsigned tracker = 0;
    unsigned plungeIndex = 0;
    unsigned points = 0;
    unsigned heldZ = 0;
};

// A length of 0 stands for the real byte count; a larger one makes the record promise more points
// than the reader holds. The reader and the record are declared before the runner, which is given
// pointers to them, so that it is destroyed first.
OpRun runOp(RecordingBoard& board, StubBit& bit, const std::vector<float>& floats, uint16_t flags,
          GCodeKindEnum kind = GCODE_VECTOR, unsigned skipBytes = 0, unsigned trackerBase = 0,
          uint32_t length = 0)
{
    MemAccessor reader(floats);
    OpGCode op;
    op.setOpType(kind);
    op.setFlags(flags);
    op.setData(reader.bytes.data(), length ? length : uint32_t(reader.bytes.size()));
    GCode gcode(&bit, &board, &op, &reader);
    OpRun r;
    board.progress = &r.progress;
    EXPECT_FALSE(gcode.init());
    r.tracker = trackerBase;
    r.error = gcode.run(r.progress, &r.tracker, skipBytes);
    r.plungeIndex = gcode.plungeIndex();
    r.points = gcode.pointCounter();
    r.heldZ = gcode.heldZWarnings();
    // r is local to this function, so the board must let go of the pointer before r goes out of
    // scope.
    board.progress = nullptr;
    return r;
}

// A point here is x, y, z, velocity: 16 bytes. A repeated point marks a stop, so the second copy
// gives the flush and copies three to five add nothing. The first point's velocity, 1.5, already
// applies to the clearance move.
TEST(GCode, allPointsEqualMakeTheApproachAndOneStop)
{
    RecordingBoard board;
    StubBit bit;
    std::vector<float> f;
    for (int i = 0; i < 5; ++i)
        f.insert(f.end(), {1.0f, 2.0f, 0.1f, 1.5f});
    OpRun r = runOp(board, bit, f, 0);
    EXPECT_FALSE(r.error);
    // The clearance move and its flush, down to the point, one stop there,
    // nothing for the further repeats, then back up.
    ASSERT_EQ(board.log.size(), 5u);
    EXPECT_EQ(board.log[0].kind, "move");
    EXPECT_EQ(board.log[0].point, HB2::Point<float>(0, 1, 2, -0.25f));
    EXPECT_EQ(board.log[0].velocity, 1.5f);
    EXPECT_EQ(board.log[1].kind, "flush");
    EXPECT_EQ(board.log[2].kind, "move");
    EXPECT_EQ(board.log[2].point, HB2::Point<float>(0, 1, 2, 0.1f));
    EXPECT_EQ(board.log[3].kind, "flush");
    EXPECT_EQ(board.log[4].kind, "axis"); // back to clearance
    EXPECT_EQ(board.log[4].point, HB2::Point<float>(0, float(AXIS_Z), 0, 0));
    EXPECT_EQ(board.velocitySource(), &board); // detached again
    EXPECT_EQ(bit.cutterOn, 1);
    EXPECT_EQ(bit.cutterOff, 0); // not the end of a chain
}

// The four floats are now x, y, power, velocity, and z follows from the power: -1 becomes power 0
// at z 0, while 0.5 is passed on at z 0.001. plungeIndex is 1 because the point with index 1 is
// the first with power.
TEST(GCode, firstFormatLaserPointsTakeTheirPowerFromTheThirdFloat)
{
    RecordingBoard board;
    StubBit bit;
    std::vector<float> f = {1, 1, -1, 2, 1.5f, 1, 0.5f, 2, 1.5f, 1, 0.5f, 2};
    OpRun r = runOp(board, bit, f, uint16_t(StreamFormat::GCODE_USES_LASER) | uint16_t(Op::CHAIN_END));
    EXPECT_FALSE(r.error);
    ASSERT_EQ(board.log.size(), 6u);
    EXPECT_EQ(board.log[0].point.z, -0.25f);
    EXPECT_EQ(board.log[0].power, 0.0f);
    EXPECT_EQ(board.log[2].point, HB2::Point<float>(0, 1, 1, 0));
    EXPECT_EQ(board.log[2].power, 0.0f);
    EXPECT_EQ(board.log[3].point, HB2::Point<float>(0, 1.5f, 1, 0.001f));
    EXPECT_EQ(board.log[3].power, 0.5f);
    EXPECT_EQ(board.log[4].kind, "flush"); // the repeat is a stop
    EXPECT_EQ(r.plungeIndex, 1u);
    EXPECT_EQ(bit.laserOn, 1);
    EXPECT_EQ(bit.laserOff, 1);
    EXPECT_EQ(bit.cutterOff, 1); // the chain ends here
}

// Skipping 48 bytes passes over three points. The clearance move is made above the fourth, at x 3,
// and progress starts at 3 * 1000 / 6 = 500, so a resumed job reports its place in the whole
// operation.
TEST(GCode, skippedPointsCountButDoNotMove)
{
    RecordingBoard board;
    StubBit bit;
    std::vector<float> f;
    for (int i = 0; i < 6; ++i)
        f.insert(f.end(), {float(i), 0.5f, 0.1f, 2});
    OpRun r = runOp(board, bit, f, 0, GCODE_VECTOR, 3 * 16);
    EXPECT_EQ(r.points, 6u);
    ASSERT_FALSE(board.log.empty());
    EXPECT_EQ(board.log[0].point, HB2::Point<float>(0, 3, 0.5f, -0.25f));
    EXPECT_EQ(board.log[0].progress, 3 * 1000 / 6);
    EXPECT_EQ(board.count("move"), 4u); // clearance, then the points 4 to 6
}

TEST(GCode, clearanceDependsOnTheBoard)
{
    struct Case {
        HB2::Board::BoardTypeEnum type;
        float size;
        float clearance;
    };
    // The rotary rows differ only in size.z: at 1.0 the clearance is -0.75, at 2.0 it is the flat
    // board's -0.25. More negative is higher.
    const Case cases[] = {
        {HB2::Board::BOARD_FLAT, 0.5f, -0.25f},
        {HB2::Board::BOARD_ROTARY, 1.0f, -0.75f},
        {HB2::Board::BOARD_ROTARY, 2.0f, -0.25f},
    };
    for (const Case& c : cases) {
        RecordingBoard board;
        board.type = c.type;
        board.size.z = c.size;
        StubBit bit;
        runOp(board, bit, {0, 0, 0.1f, 1, 1, 0, 0.1f, 1}, 0);
        ASSERT_FALSE(board.log.empty());
        EXPECT_FLOAT_EQ(board.log[0].point.z, c.clearance) << c.type << " " << c.size;
    }
}

// The data is 4,800,000 bytes; times 1000 that passes the 4,294,967,295 an unsigned 32-bit value
// can hold, and a wrapped product would send progress backwards. Neighbouring points differ, so
// none is taken for a stop.
TEST(GCode, progressRunsFromZeroAndNeverBack)
{
    // 300,000 points of 16 bytes: the per-mille product needs 64 bits.
    const unsigned n = 300000;
    std::vector<float> f;
    f.reserve(size_t(n) * 4);
    for (unsigned i = 0; i < n; ++i)
        f.insert(f.end(), {float(i % 1000) * 0.005f, float(i / 1000) * 0.008f, 0.05f, 2});
    RecordingBoard board;
    StubBit bit;
    OpRun r = runOp(board, bit, f, 0, GCODE_RASTER);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(board.log[0].progress, 0);
    int previous = 0;
    for (const Move& m : board.log) {
        EXPECT_GE(m.progress, previous);
        previous = m.progress;
    }
    // Progress counts the points before the current one: 299,999 * 1000 / 300,000 is cut down to
    // 999, so the run ends short of 1000.
    EXPECT_EQ(r.progress, int(uint64_t(n - 1) * 1000 / n));
    EXPECT_EQ(board.count("move"), size_t(n) + 1);
}

// Ten points make five pairs, with stops after points 2, 4, 6, 8 and 10. Four stops back from the
// last is the one after point 2, so the resume offset is 1000 + 2 * 16 = 1032.
TEST(GCode, resumeOffsetPointsFourStopsBack)
{
    RecordingBoard board;
    StubBit bit;
    ProjectTracker tracker;
    std::vector<float> f;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 2; ++k) // each point twice: a stop
            f.insert(f.end(), {float(i), 1, 0.1f, 2});
    OpRun r = runOp(board, bit, f, 0, GCODE_RASTER, 0, 1000);
    EXPECT_EQ(r.tracker, 1000u + 16u * 2u); // the first stop is point 2
    EXPECT_EQ(tracker.lastOffset(), r.tracker);

    // Without a base offset the value is cleared and left alone.
    RecordingBoard other;
    OpRun none = runOp(other, bit, f, 0, GCODE_VECTOR, 0, 0);
    EXPECT_EQ(none.tracker, 0u);
}

// The board's z size, 1.0, is the limit: depths 1.5 and 1.25 are both sent as 1.0 and each adds
// one to heldZ, while 0.5 passes unchanged. Holding a depth is a warning, so the run still
// succeeds.
TEST(GCode, secondFormatWithWAxisAndLaserHoldsZAtTheAxis)
{
    RecordingBoard board;
    board.type = HB2::Board::BOARD_ROTARY;
    board.size = {0, 10, 4, 1.0f};
    StubBit bit;
    // w, x, y, z, power, velocity.
    std::vector<float> f = {10, 1, 2, 0.5f, -3, 1.5f, 20, 1, 2, 1.5f, 0.8f, 1.5f, 30, 1, 2, 1.25f, 0.8f, 1.5f};
    OpRun r = runOp(board, bit,
                  f, StreamFormat::GCODE_POINT_FORMAT_V2 | StreamFormat::GCODE_USES_W_AXIS |
                         StreamFormat::GCODE_USES_LASER);
    EXPECT_FALSE(r.error);
    ASSERT_EQ(board.log.size(), 6u);
    EXPECT_EQ(board.log[2].point, HB2::Point<float>(10, 1, 2, 0.5f));
    EXPECT_EQ(board.log[2].power, 0.0f); // negative power is off
    EXPECT_EQ(board.log[3].point, HB2::Point<float>(20, 1, 2, 1.0f));
    EXPECT_EQ(board.log[3].power, 0.8f);
    EXPECT_EQ(board.log[4].point.z, 1.0f);
    EXPECT_EQ(r.heldZ, 2u);
    EXPECT_EQ(r.plungeIndex, 1u); // the laser came on at the second point
}

TEST(GCode, failuresAnswerTheirCodeWithoutMoving)
{
    std::vector<float> f = {0, 0, 0.1f, 1, 1, 0, 0.1f, 1};
    {
        RecordingBoard board;
        StubBit bit;
        MemAccessor reader(f);
        OpGCode op;
        op.setData(reader.bytes.data(), uint32_t(reader.bytes.size()));
        GCode gcode(&bit, &board, &op, &reader);
        int progress = 0;
        EXPECT_EQ(int(gcode.run(progress, nullptr, 0)), int(ERR_FATAL)); // not initialised
        GCode noBoard(&bit, nullptr, &op, &reader);
        EXPECT_EQ(int(noBoard.init()), int(ERR_FATAL));
        EXPECT_TRUE(board.log.empty());
    }
    {
        RecordingBoard board;
        StubBit bit;
        bit._setCarve(BIT_CARVE_VECTOR, {}); // no vector feeds
        // runOp expects init() to succeed, so the empty feed table is reported by run(), not by
        // init().
        OpRun r = runOp(board, bit, f, 0, GCODE_VECTOR);
        EXPECT_EQ(int(r.error), int(ERR_FATAL));
        EXPECT_TRUE(board.log.empty());
    }
    {
        RecordingBoard board;
        StubBit bit;
        bit.cutterFailure = ERR_CUTMOTOR_STALLED;
        // The cutter is started ahead of the clearance move, so when it fails its own code comes
        // back and the log stays empty.
        OpRun r = runOp(board, bit, f, 0);
        EXPECT_EQ(int(r.error), int(ERR_CUTMOTOR_STALLED));
        EXPECT_TRUE(board.log.empty());
    }
}

// A point the machine cannot carry out ends the operation at that point with
// the firmware's error: nothing of it, nor of what follows, is moved.
TEST(GCode, pointsPastWhatTheMachineCanDoEndTheOperation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> bad; // x, y, z, feed
        const char* label;
    };
    const Case cases[] = {
        {{nan, 1, 0.1f, 1}, "coordinate that is no number"},
        {{1, 1, -inf, 1}, "infinite depth"},
        {{1, 1, 0.1f, inf}, "infinite feed"},
        {{1, 1, 0.1f, nan}, "feed that is no number"},
        {{169, 1, 0.1f, 1}, "past the longest travel"},
        {{1, -1e30f, 0.1f, 1}, "far past the travel"},
        {{1, 1, 0.1f, -2}, "negative feed"},
        {{1, 1, 0.1f, -1e-30f}, "a feed just below none"},
    };
    for (const Case& c : cases) {
        RecordingBoard board;
        StubBit bit;
        // The bad point comes third, with a good one at x 3 behind it. The count is 3 because the
        // refused point is included.
        std::vector<float> f = {0, 0, 0.1f, 1, 2, 0, 0.1f, 1};
        f.insert(f.end(), c.bad.begin(), c.bad.end());
        f.insert(f.end(), {3, 0, 0.1f, 1});
        OpRun r = runOp(board, bit, f, 0);
        EXPECT_EQ(int(r.error), int(ERR_INVALID_PARAMETERS)) << c.label;
        EXPECT_EQ(r.points, 3u) << c.label;
        for (const Move& m : board.log) {
            if (m.kind == "move") {
                // The two good points reach x 2 at most, so a move to the fourth point would fail
                // here. So would a NaN x, as comparisons with NaN are false.
                EXPECT_LE(m.point.x, 2.0f) << c.label;
            }
        }
    }
    // The edges themselves are carried out; a feed of none (the compiler
    // writes it) or below a count per tick runs at the slowest.
    RecordingBoard board;
    StubBit bit;
    // x passes at 168 either way, where 169 was refused, and z at 2.84 either way. A feed of 0
    // passes although -1e-30 did not: the sign decides, not the closeness to zero.
    OpRun r =
        runOp(board, bit,
              {0, 0, 0.1f, 1, 168, 0, 0.1f, 0, -168, 1, 0.1f, 1000, 1, 1, 2.84f, 0.02f, 1, 1, -2.84f, 1}, 0);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.points, 5u);
}

// A block is 1,200 bytes, or 75 points. The record promises 1,920 bytes but the reader holds
// 1,600, so the second read brings 400 of the 720 due. The 25 whole points in it are dropped, not
// moved.
TEST(GCode, pointDataEndingEarlyFailsTheOperation)
{
    RecordingBoard board;
    StubBit bit;
    std::vector<float> f;
    for (int i = 0; i < 100; ++i) // 1,600 bytes: one whole block, then 400
        f.insert(f.end(), {float(i), 1, 0.1f, 2});
    // The record claims 120 points.
    OpRun r = runOp(board, bit, f, 0, GCODE_VECTOR, 0, 0, 120 * 16);
    EXPECT_EQ(int(r.error), int(ERR_FATAL));
    EXPECT_EQ(r.points, 75u); // the whole first block only
    for (const Move& m : board.log) {
        if (m.kind == "move") {
            EXPECT_LT(m.point.x, 75.0f);
        }
    }
}

TEST(GCode, pointsSpanningSeveralBlocksAreAllMoved)
{
    RecordingBoard board;
    StubBit bit;
    std::vector<float> f;
    // 200 second-format points of 5 floats (20 bytes; blocks of 1,200),
    // half an inch apart (all within the machine's reach).
    for (int i = 0; i < 200; ++i)
        f.insert(f.end(), {0.5f * float(i), float(i % 7), 0.1f, 0.5f, 2});
    OpRun r = runOp(board, bit, f, StreamFormat::GCODE_POINT_FORMAT_V2 | StreamFormat::GCODE_USES_LASER);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.points, 200u);
    ASSERT_EQ(board.count("move"), 201u);
    int expected = 0;
    for (const Move& m : board.log) {
        // Only the clearance move has a negative z. The others must come in stream order, so a
        // block lost or read twice shows up as a wrong x.
        if (m.kind != "move" || m.point.z < 0)
            continue;
        EXPECT_EQ(m.point.x, 0.5f * float(expected)) << expected;
        ++expected;
    }
}

// Neither init() nor run() is called: clearing the offset must not depend on a run having started.
TEST(GCode, destructorClearsTheSurfaceOffset)
{
    RecordingBoard board;
    StubBit bit;
    {
        OpGCode op;
        MemAccessor reader({});
        GCode gcode(&bit, &board, &op, &reader);
    }
    EXPECT_EQ(board.surfaceOffset, 0.0f);
}

// Total less done is in seconds. Hours are cut down and the remaining minutes rounded up: 61 s
// gives 2 min, and 3,599 s gives 0 h and 60 min without a carry into the hour. When done reaches
// or passes the total, dashes appear instead of a wrapped unsigned difference.
TEST(GCodeProgress, countdownLines)
{
    struct Case {
        unsigned done, total;
        const char* text;
    };
    const Case cases[] = {
        {0, 3720, "Time Remaining: 01h:02m"},
        {100, 100, "Time Remaining: --h:--m"},
        {200, 100, "Time Remaining: --h:--m"},
        {1, 3600, "Time Remaining: 00h:60m"},
        {0, 61, "Time Remaining: 00h:02m"},
        {0, 70 * 3600, "Time Remaining: 70h:00m"}, // not wrapped at 64
    };
    char line[GCodeProgress::LINE_SIZE];
    for (const Case& c : cases) {
        GCodeProgress::formatLine(line, GCodeProgress::label(0), c.done, c.total);
        EXPECT_STREQ(line, c.text);
    }

    char lines[3][GCodeProgress::LINE_SIZE];
    GCodeProgress::Counters counters;
    counters.projectTotal = 7200;
    counters.faceTotal = 600;
    counters.face = 1;
    GCodeProgress::fill(counters, lines);
    EXPECT_STREQ(lines[0], "Time Remaining: 02h:00m");
    EXPECT_STREQ(lines[1], "");
    EXPECT_STREQ(lines[2], "");
    counters.bitTotal = 90;
    GCodeProgress::fill(counters, lines);
    EXPECT_STREQ(lines[1], "Bit Change in: 00h:02m");
    EXPECT_STREQ(lines[2], "");
    // Face 2 brings in the flip line, 600 s as 10 minutes. A zero bitTotal now shows dashes, where
    // on face 1 the line was blank.
    counters.face = 2;
    counters.bitTotal = 0;
    GCodeProgress::fill(counters, lines);
    EXPECT_STREQ(lines[1], "Bit Change in: --h:--m");
    EXPECT_STREQ(lines[2], "Flip Board in: 00h:10m");
}

// A flat board whose moves go to Motion in machine counts; each flush
// notes how many servo points had passed.
class MotionBoard : public RecordingBoard {
public:
    explicit MotionBoard(MotionRig& rig) : _rig(rig) {}
    using RecordingBoard::moveTo; // the laser move is still recorded
    // Stops arrive as separate flush() calls, so the move is sent without one whatever wait says.
    void moveTo(HB2::Point<float> p, float v, bool wait) override
    {
        RecordingBoard::moveTo(p, v, wait);
        _rig.motion.moveToPoint(Machine::inToEncoder(p), v, Motion::FLUSH_NONE);
    }
    void axisMoveTo(Axis axis, float value, bool wait) override
    {
        RecordingBoard::axisMoveTo(axis, value, wait);
        _rig.motion.axisMoveTo(axis, Machine::inToEncoder(axis, value), 2.0f,
                               wait ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE);
        // The closing lift adds an entry of its own, so three flushes and one lift make four.
        flushedAt.push_back(_rig.consumer.count);
    }
    void flush(bool aux) override
    {
        RecordingBoard::flush(aux);
        _rig.motion.flush(aux ? Motion::FLUSH_WAIT_AUX_FLAG : Motion::FLUSH_WAIT);
        flushedAt.push_back(_rig.consumer.count);
    }
    std::vector<unsigned long> flushedAt;

private:
    MotionRig& _rig;
};

TEST(GCode, realMotionCostsTheStretchPlusTheApproach)
{
    MotionRig rig;
    MotionBoard board(rig);
    StubBit bit;
    // Down at x 1 and a stop, one inch along X at 2 in/s, a stop.
    std::vector<float> f = {1, 0, 0, 2, 1, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2};
    OpRun r = runOp(board, bit, f, 0);
    EXPECT_FALSE(r.error);
    ASSERT_EQ(board.flushedAt.size(), 4u); // clearance, down, stretch, up
    // Entry 1 is noted at the stop at x 1 and entry 2 at the stop at x 2, so the difference holds
    // the one-inch stretch alone, without the approach.
    unsigned long stretch = board.flushedAt[2] - board.flushedAt[1];
    EXPECT_GE(stretch, 659u);
    EXPECT_LE(stretch, 663u);
    EXPECT_GT(board.flushedAt[0], 0u); // the approach is counted apart
    // Compared exactly, in encoder counts: the machine must end at x 2 with z lifted back to 0.
    EXPECT_EQ(rig.servo.currentPosition(), Machine::inToEncoder(HB2::Point<float>(0, 2, 0, 0)));
    EXPECT_FALSE(OSCore::runawayWait());
    EXPECT_EQ(Debug::fatalCount(), 0u);
}

} // namespace

} // namespace gcodetests
