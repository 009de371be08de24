// Older-line drilling, keyholes and edge routing, driven by small programs
// and checked through the moves the firmware queues.
#include "KtProgram.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Drill.h"
#include "machine/firmware-kt/EmulateKT.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/Prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ktdrilltests {

using namespace KT;

namespace {

struct Move {
    Point p;
    float feed;
};
std::vector<Move> s_moves;
uint8_t s_command = 0; // the command whose moves are recorded, 0 for all

void recordMove(int32_t x, int32_t y, int32_t z, float feed)
{
    if (s_command == 0 || MWMCommand == s_command)
        s_moves.push_back(Move{Point{x, y, z}, feed});
}

constexpr float kFeedUnit = 1.0f / 256.0f;

class KtDrill : public ::testing::Test {
protected:
    void SetUp() override
    {
        emulator_quality(0);
        emulator_init();
        emulator_callback(EM_INPUT_POINT, reinterpret_cast<em_fn>(&recordMove));
    }
    void TearDown() override
    {
        emulator_callback(EM_INPUT_POINT, nullptr);
        setPromptAnswerer(nullptr);
        s_command = 0;
        emulator_init();
    }

    int run(const KtProgram& p, uint8_t command)
    {
        emulator_init();
        s_moves.clear();
        s_command = command;
        program = p.bytes;
        file = FileUtil(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
        return ProjectMenu::executeProject(file);
    }

    QByteArray program;
    FileUtil file;
};

// A 12 x 8 x 0.75 inch board at 1000 units per inch, loaded, with one bit entry.
KtProgram board(uint32_t typeMask, uint16_t code, double r, double minR, double maxR, double length,
                uint16_t boardFlags = 0x0011)
{
    KtProgram p;
    p.info(8).quality(2).board(1000, 0.75, 8, 12, boardFlags, 0x2000);
    p.cmd(11).u8(1);
    p.cmd(12).u8(0).u16(uint32_t(std::lround(r * 2000))).u32(typeMask).u16(code).u16(uint32_t(minR * 2000))
        .u16(uint32_t(maxR * 2000)).u16(uint32_t(length * 1000));
    p.load();
    return p;
}

// The 1/8-inch cutting bit (a drilling bit: mask 0x2010).
KtProgram cuttingBoard(uint16_t boardFlags = 0x0011) { return board(0x10, 2, 0.0625, 0.06, 0.065, 0.5, boardFlags); }

KtProgram& drillCmd(KtProgram& p, double depth, double diameter, double override = 0)
{
    const uint16_t flags = override > 0 ? 0x200 : 0;
    p.cmd(10).u16(flags).s24(2000).s24(2000).s16(int32_t(std::lround(depth * 1000)))
        .s16(int32_t(std::lround(diameter * 1000)));
    if (override > 0)
        p.u16(uint32_t(std::lround(override * 1000)));
    return p;
}

} // namespace

TEST(KtTrig, QuarterWaveTable)
{
    EXPECT_EQ(sin_f(0), 0);
    EXPECT_EQ(sin_f(8192), 11585 * 256);
    EXPECT_EQ(sin_f(16384), 4194304);
    EXPECT_EQ(sin_f(32768), 0);
    EXPECT_EQ(sin_f(49152), -4194304);
    EXPECT_EQ(cos_f(0), 4194304);
    // Angles past half a turn are counted unsigned, not as negative shorts.
    EXPECT_EQ(sin_f(40960), -11585 * 256);
    EXPECT_EQ(cos_f(49152), 0);
    EXPECT_EQ(cos_f(65535), sin_f(16383));
}

TEST_F(KtDrill, HoleAsWideAsTheBitIsAPlainPlunge)
{
    KtProgram p = cuttingBoard();
    drillCmd(p, 0.75, 0.125, 0.25).end();
    ASSERT_EQ(run(p, CMD_DRILL), 0);
    std::vector<int32_t> plunges;
    for (const Move& m : s_moves)
        if (m.feed == 102 * kFeedUnit)
            plunges.push_back(m.p.z - ZeroPosition.z);
    EXPECT_EQ(plunges, (std::vector<int32_t>{1645, 3290, 4935}));
    ASSERT_GE(s_moves.size(), 5u);
    const int32_t clearance = ZeroPosition.z - 6580 / 4;
    EXPECT_EQ(s_moves.back().p.z, clearance);
    // Over the hole at the clearance before the first plunge, at 6 in/s.
    const Move& over = s_moves[s_moves.size() - 5];
    EXPECT_EQ(over.p.z, clearance);
    EXPECT_EQ(over.feed, 6.0f);
    EXPECT_TRUE(xyAxesEnabled);
}

TEST_F(KtDrill, WiderHoleSpiralsOutAtEveryDepth)
{
    // 0.625 inch with a 1/8-inch bit: a spiral out to 0.25 inch, 0.05 inch a turn.
    KtProgram p = cuttingBoard();
    drillCmd(p, 0.4, 0.625, 0.25).end();
    ASSERT_EQ(run(p, CMD_DRILL), 0);
    const Point centre = [] {
        for (const Move& m : s_moves)
            if (m.feed == 102 * kFeedUnit)
                return m.p;
        return Point{};
    }();
    int levels = 0;
    int32_t level = 0;
    double widest = 0;
    int outer = 0;
    for (const Move& m : s_moves) {
        if (m.feed != 102 * kFeedUnit && m.feed != 64 * kFeedUnit)
            continue;
        if (m.p.z != level) {
            level = m.p.z;
            ++levels;
        }
        const double r = std::hypot((m.p.x - centre.x) / 38450.0, (m.p.y - centre.y) / 6580.0);
        // Across the carriage the rings are wider by half the Y backlash.
        widest = std::max(widest, std::abs(m.p.x - centre.x) / 38450.0);
        if (m.feed == 64 * kFeedUnit) {
            EXPECT_GT(r, 0.1875 - 0.05);
            ++outer;
        } else {
            EXPECT_LT(r, 0.1875 + 0.001);
        }
    }
    EXPECT_EQ(levels, 2); // 0.25 inch, then 0.4
    EXPECT_NEAR(widest, 0.25, 0.002);
    EXPECT_GE(outer, 2 * int(0.25 * 628.31854)); // the last full turn at every depth
}

TEST_F(KtDrill, Co2CarBoardSkipsTheBitCheck)
{
    // The carving bit is no drilling bit; on a CO2-car board it drills anyway.
    KtProgram plain = board(1, 1, 0.0625, 0.05, 0.075, 0.75, 0x20);
    plain.end();
    ASSERT_EQ(run(plain, CMD_DRILL), 0);
    const int changes = bitChanges;
    KtProgram p = board(1, 1, 0.0625, 0.05, 0.075, 0.75, 0x20);
    drillCmd(p, 0.2, 0.125).end();
    ASSERT_EQ(run(p, CMD_DRILL), 0);
    EXPECT_EQ(bitChanges, changes);
    EXPECT_EQ(currBit.id, 2);
    EXPECT_FALSE(s_moves.empty());
}

TEST_F(KtDrill, HoleNarrowerThanEveryBitEndsWithAnError)
{
    int asked = 0;
    setPromptAnswerer([&](const QString& title, const QStringList& choices) {
        if (title == QStringLiteral("Abort Project?"))
            ++asked;
        return int(choices.size()) - 1; // "No"
    });
    KtProgram p = cuttingBoard();
    drillCmd(p, 0.2, 1.0 / 32).end();
    const QStringList lines = emulateKT(p.bytes);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("ERROR: Exception 99 (0x63)"))) << qPrintable(lines.last());
    EXPECT_EQ(asked, 1); // answered "No" once; asked again, the run ends
}

TEST_F(KtDrill, ShallowKeyholeIsRefused)
{
    // The keyhole bit passes at least 0.25 inch.
    KtProgram p = board(0x4000, 11, 0.234375, 0.2, 0.3, 0.45);
    p.cmd(14).u16(0).s24(2000).s24(2000).u16(200).u16(500).end();
    EXPECT_EQ(run(p, CMD_KEYHOLE), 29);
    EXPECT_EQ(s_moves.size(), 2u); // only the runner's return home
}

TEST_F(KtDrill, KeyholeSlotAndWayOut)
{
    struct Case {
        uint16_t flags;
        int32_t dx; // slot end from the entry along X (counts)
        int32_t dy;
        bool stays;
    };
    const int32_t x = int32_t(0.5 * 38450), y = int32_t(0.5 * 6580);
    const Case cases[] = {
        {0, 0, y, false},
        {1, 0, -y, false},
        {2, -x, 0, false},
        {3, x, 0, false},
        {0x12, -x, 0, true},
    };
    for (const Case& c : cases) {
        KtProgram p = board(0x4000, 11, 0.234375, 0.2, 0.3, 0.45);
        p.cmd(14).u16(c.flags).s24(2000).s24(2000).u16(300).u16(500).end();
        ASSERT_EQ(run(p, CMD_KEYHOLE), 0);
        EXPECT_EQ(currBit.id, 23);
        // Plunge, slot, way out, rise to the surface, then up to the clearance.
        std::vector<Point> cut;
        for (const Move& m : s_moves)
            if (m.feed != 6.0f && m.feed != 12.0f)
                cut.push_back(m.p);
        ASSERT_EQ(cut.size(), 4u) << c.flags;
        const Point entry = cut[0];
        EXPECT_EQ(entry.z - ZeroPosition.z, int32_t(0.3f * 6580)) << c.flags;
        EXPECT_EQ(cut[1].x - entry.x, c.dx) << c.flags;
        EXPECT_EQ(cut[1].y - entry.y, c.dy) << c.flags;
        EXPECT_EQ(cut[2].x, c.stays ? cut[1].x : entry.x) << c.flags;
        EXPECT_EQ(cut[3].x, cut[2].x) << c.flags;
        EXPECT_EQ(cut[3].z, ZeroPosition.z) << c.flags;
    }
}

TEST_F(KtDrill, KeyholeOffTheBoardIsRefused)
{
    // The 12 x 8 inch board at 1000 units per inch: entry (x, y) and slot
    // length in units. Past the board the slot would run to the travel
    // clamp, hundreds of thousands of planner pieces.
    struct Case {
        const char* name;
        uint16_t flags;
        int32_t x, y;
        uint16_t slot;
        int result;
    };
    const Case cases[] = {
        {"on the board", 3, 2000, 2000, 500, 0},
        {"slot as long as the board", 3, 2000, 2000, 12000, 0},
        {"slot longer than the board", 3, 2000, 2000, 12001, 29},
        {"slot across longer than the width", 0, 2000, 2000, 8001, 29},
        {"entry past the end", 2, 12001, 2000, 500, 29},
        {"entry past the side", 1, 2000, -8001, 500, 29},
        {"entry at the travel clamp", 3, 8388607, 2000, 500, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KtProgram p = board(0x4000, 11, 0.234375, 0.2, 0.3, 0.45);
        p.cmd(14).u16(c.flags).s24(c.x).s24(c.y).u16(300).u16(c.slot).end();
        EXPECT_EQ(run(p, CMD_KEYHOLE), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(s_moves.size(), 2u) << c.name; // only the runner's return home
        }
    }

    // At 32 units per inch a slot of 65535 units is 2048 inches, past the
    // travel clamp: refused at once, not cut along the whole travel. (The
    // bit entry's sizes are in the board's units too.)
    KtProgram p;
    p.info(8).quality(2).board(32, 0.75, 8, 12, 0x0011, 0x2000);
    p.cmd(11).u8(1);
    p.cmd(12).u8(0).u16(15).u32(0x4000).u16(11).u16(13).u16(19).u16(14);
    p.load();
    p.cmd(14).u16(3).s24(64).s24(64).u16(10).u16(65535).end();
    EXPECT_EQ(run(p, CMD_KEYHOLE), 29);
}

TEST_F(KtDrill, KeyholeKeepsACurrentKeyholeBit)
{
    KtProgram plain = board(0x4000, 11, 0.234375, 0.2, 0.3, 0.45);
    plain.end();
    ASSERT_EQ(run(plain, CMD_KEYHOLE), 0);
    const int changes = bitChanges;
    KtProgram p = board(0x4000, 11, 0.234375, 0.2, 0.3, 0.45);
    p.cmd(14).u16(0).s24(2000).s24(2000).u16(300).u16(500).end();
    ASSERT_EQ(run(p, CMD_KEYHOLE), 0);
    EXPECT_EQ(bitChanges, changes);
}

namespace {

// The sides an edge rout worked, in order, from the moves to each side's
// start at the clearance.
std::vector<int> routedSides(const EdgeRoutPath& path, int32_t clearance)
{
    std::vector<int> sides;
    const int32_t lead = int32_t(0.25f * 38450);
    for (const Move& m : s_moves) {
        if (m.p.z != clearance || m.feed != 6.0f)
            continue;
        int side = 0;
        if (m.p.x == path.d.x && m.p.y == path.d.y)
            side = 1;
        else if (m.p.x == path.b.x && m.p.y == path.b.y)
            side = 2;
        else if (m.p.x == path.c.x + lead && m.p.y == path.c.y)
            side = 4;
        else if (m.p.x == path.a.x - lead && m.p.y == path.a.y)
            side = 8;
        if (side != 0 && (sides.empty() || sides.back() != side))
            sides.push_back(side);
    }
    return sides;
}

} // namespace

TEST_F(KtDrill, EdgeRoutSidesAndDepth)
{
    // The 1/4-inch roundover: inner radius 0.125 inch, profile 0.38 inch.
    makeCurrent(*getDefaultBit(17));
    Point origin{0, 0, 0};
    Point size{int32_t(4 * 38450), int32_t(3 * 6580), int32_t(0.5 * 6580)};
    EdgeRoutPath path(1000, origin, size, 0.2f, false, false);
    // An inner radius below the offset routes on the outline.
    EXPECT_EQ(path.a, (Point{0, 0, 0}));
    EXPECT_EQ(path.c, (Point{size.x, size.y, 0}));
    EXPECT_EQ(path.depth, int32_t(0.38f * 6580)); // no deeper than the profile

    EdgeRoutPath inset(1000, origin, size, 0.05f, false, false);
    EXPECT_EQ(inset.a, (Point{-int32_t(0.075f * 38450), -int32_t(0.075f * 6580), 0}));

    // Starting nearer the far X edge: side 1, side 2, then the Y sides in turn.
    AxisMoveToPoint(0, size.x + 1000, kFeedFast);
    s_moves.clear();
    unsigned char flags = 0;
    ASSERT_EQ(CarveEdgeRout(1000, origin, size, 0.2f, &flags, nullptr), 0);
    const std::vector<int> sides = routedSides(path, -int32_t(0.1f * 6580));
    ASSERT_GE(sides.size(), 4u);
    EXPECT_EQ(sides[0], 1);
    EXPECT_EQ(sides[1], 2);
    for (size_t i = 2; i < sides.size(); ++i)
        EXPECT_TRUE(sides[i] == 4 || sides[i] == 8);
    for (size_t i = 3; i < sides.size(); ++i)
        EXPECT_NE(sides[i], sides[i - 1]) << "the Y sides take turns";
    int32_t deepest = 0;
    for (const Move& m : s_moves)
        deepest = std::max(deepest, m.p.z);
    // The stepped dive may reach a step (0.004 inch) past the depth.
    EXPECT_GE(deepest, path.depth);
    EXPECT_LE(deepest, path.depth + int32_t(0.004f * 6580));
}

} // namespace ktdrilltests
