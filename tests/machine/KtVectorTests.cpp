// Older-line vector carving: the path reader with its check bytes, the pass
// plan and the point step, driven by small programs and paths.
#include "KtProgram.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/Feeds.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/Motion.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ktvectortests {

using namespace KT;

namespace {

struct Move {
    Point p;
    float feed;
};
std::vector<Move> s_moves; // moves queued while a vector command runs

void recordMove(int32_t x, int32_t y, int32_t z, float feed)
{
    if (MWMCommand == CMD_VECTOR || MWMCommand == CMD_VECTOR_THROUGH)
        s_moves.push_back(Move{Point{x, y, z}, feed});
}

// A path as the program writer lays it out: the record count, then point
// records (22-bit X, Y, depth bytes) and control records, each point closing
// a group with its check byte.
class Path {
public:
    Path& point(int32_t x, int16_t y, int depth = -1)
    {
        raw3(uint32_t(x) & 0x3FFFFF);
        add(uint8_t(uint16_t(y) >> 8));
        add(uint8_t(y & 0xFF));
        if (depth >= 0)
            add(uint8_t(depth));
        bytes.append(char(sum));
        sum = 0;
        ++records;
        return *this;
    }
    // A control point at (x, y) in 1/16 unit: Y × 16 in the marked field, then X × 16.
    Path& control(int32_t x16, int32_t y16)
    {
        raw3((uint32_t(y16) & 0x3FFFFF) | 0x800000);
        raw3(uint32_t(x16) & 0xFFFFFF);
        ++records;
        return *this;
    }
    QByteArray block() const
    {
        QByteArray b;
        b.append(char(records >> 8));
        b.append(char(records & 0xFF));
        return b + bytes;
    }

    QByteArray bytes;
    uint8_t sum = 0;
    int records = 0;

private:
    void add(uint8_t b)
    {
        bytes.append(char(b));
        sum = uint8_t(uint8_t((sum << 1) | (sum >> 7)) + b);
    }
    void raw3(uint32_t v)
    {
        add(uint8_t(v >> 16));
        add(uint8_t(v >> 8));
        add(uint8_t(v));
    }
};

class KtVector : public ::testing::Test {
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
        emulator_init();
    }

    int run(const KtProgram& p)
    {
        emulator_init();
        s_moves.clear();
        program = p.bytes;
        file = FileUtil(reinterpret_cast<const uint8_t*>(program.constData()), int32_t(program.size()));
        return ProjectMenu::executeProject(file);
    }

    QByteArray program;
    FileUtil file;
};

// A 12 x 8 x 0.75 inch board at `upi` units per inch with the 1/8-inch
// cutting bit current; face flags 0x40 mark a board that is cut through.
KtProgram board(uint16_t upi = 100)
{
    KtProgram p;
    p.info(8).quality(2).board(upi, 0.75, 8, 12, 0x0011, 0x2040);
    p.cmd(11).u8(1);
    p.cmd(12).u8(0).u16(uint32_t(0.0625 * 2 * upi)).u32(0x10).u16(2).u16(uint32_t(0.06 * 2 * upi))
        .u16(uint32_t(0.065 * 2 * upi)).u16(uint32_t(0.5 * upi));
    p.load();
    return p;
}

// A vector command (depth in board units) with its path, then the end.
KtProgram& withVector(KtProgram& p, const Path& path, int16_t depth, uint16_t flags = 0)
{
    p.cmd(4);
    const int at = p.size();
    p.u32(0).u16(flags).s24(0).s24(0).s16(depth);
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.bytes.append(path.block());
    return p;
}

} // namespace

TEST(KtVectorPath, CheckByteByHand)
{
    // X 1000, Y 1000, depth 10: the sum rotated left and added byte by byte
    // goes 0, 3, EE, E0, A9, 5D.
    Path p;
    p.point(1000, 1000, 10);
    EXPECT_EQ(p.bytes.toHex(), QByteArray("0003e803e80a5d"));
}

TEST(KtVectorPath, LengthThroughTheRootTable)
{
    EXPECT_EQ(pathLength(0, 0), 0);
    EXPECT_EQ(pathLength(0, 40), 40 * 256);
    EXPECT_EQ(pathLength(80, 0), 10 * 256); // X counts weigh an eighth
    // Beyond the table the value is divided by 64 and the root multiplied by 8.
    EXPECT_NEAR(double(pathLength(0, 3000)) / 256.0, 3000.0, 30.0);
}

TEST_F(KtVector, OneElementPathCutsAtVelocity64)
{
    // A closed path worked with ramps: the passes after the first stay in
    // the material and route the single point at the one-element feed.
    Path path;
    path.point(100, 100, 20);
    KtProgram p = board();
    withVector(p, path, 20, 0x01);
    ASSERT_EQ(run(p), 0);
    bool found = false;
    for (const Move& m : s_moves)
        found = found || m.feed == 64.0f / 256.0f;
    EXPECT_TRUE(found);
}

TEST_F(KtVector, CloseNeighboursMakeOneMove)
{
    // At 1000 units per inch and a feed of 128 or less (a quarter of the
    // 0.01-inch spacing), a neighbour 0.001 inch away on both axes is
    // dropped; one 0.008 inch away along Y is not.
    auto moves = [&](int32_t dx, int16_t dy) {
        Path path;
        path.point(1000, 1000, 20).point(1000, 1500, 20).point(1000 + dx, int16_t(1500 + dy), 20);
        KtProgram p = board(1000);
        withVector(p, path, 20);
        EXPECT_EQ(run(p), 0);
        return s_moves.size();
    };
    const size_t alone = moves(0, 0);
    ASSERT_LE(velArray[20], 128);
    EXPECT_EQ(moves(1, 1), alone);
    EXPECT_EQ(moves(0, 8), alone + 1);
}

TEST_F(KtVector, BadCheckByteEndsThePassAfterThreeReads)
{
    Path path;
    path.point(100, 100, 20);
    KtProgram p = board();
    withVector(p, path, 20);
    p.bytes[p.size() - 1] = char(p.bytes[p.size() - 1] ^ 0x55);
    EXPECT_EQ(run(p), kPathCorrupt);
}

TEST_F(KtVector, CutThroughWithTooLittleLeftMovesNothing)
{
    Path path;
    path.point(100, 100).point(200, 100);
    KtProgram p = board();
    p.cmd(6);
    const int at = p.size();
    // Two depth offsets of 0.36 inch leave 0.03 inch of the 0.75-inch board.
    p.u32(0).u16(0x0330).s24(0).s24(0).u16(36).u16(36).u16(67).u16(25);
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.bytes.append(path.block());
    ASSERT_EQ(run(p), 0);
    EXPECT_TRUE(s_moves.empty());
}

TEST_F(KtVector, CutThroughPassPlan)
{
    ProjectMenu::cutDepth = 0.75f;
    makeCurrent(*getDefaultBit(7));
    vector_cmd_type cmd;
    cmd.upi = 100;
    cmd.flags = 0x200;
    cmd.minSize = 0.25f;
    VectorPlan plan;
    ASSERT_TRUE(planVectorPasses(cmd, true, plan));
    EXPECT_NEAR(plan.target, 0.82f, 1e-5);
    EXPECT_NEAR(plan.step, 0.2733f, 1e-4);
    EXPECT_EQ(plan.passes, (std::vector<int>{55, 27, 0}));
    EXPECT_EQ(plan.constantDepth, 82);
    EXPECT_FLOAT_EQ(Bit_t::_tempMaxPass, 0.25f);

    cmd.value1 = 0.36f;
    cmd.value2 = 0.36f;
    EXPECT_FALSE(planVectorPasses(cmd, true, plan));
}

TEST_F(KtVector, CutThroughRunsItsPasses)
{
    Path path;
    path.point(100, 100).point(300, 100);
    KtProgram p = board();
    p.cmd(6);
    const int at = p.size();
    p.u32(0).u16(0x0300).s24(0).s24(0).u16(67).u16(25); // mode 67, 0.25 inch per pass
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.bytes.append(path.block());
    ASSERT_EQ(run(p), 0);
    // Three passes, each deeper, the last at 0.82 inch.
    std::vector<int32_t> depths;
    for (const Move& m : s_moves)
        if (m.p.y == ZeroPosition.y + carveOriginY + 100 * 6580 / 100 && m.p.z > ZeroPosition.z
            && (depths.empty() || depths.back() != m.p.z))
            depths.push_back(m.p.z - ZeroPosition.z);
    ASSERT_FALSE(depths.empty());
    EXPECT_NEAR(depths.back(), 0.82 * 6580, 2);
}

TEST_F(KtVector, ACutThroughWithTabsKeepsABandAlongTheFrontEdge)
{
    // Straight toward the front edge, from 4 inches in to the edge itself.
    Path path;
    path.point(100, 400).point(100, 0);
    KtProgram p = board();
    p.cmd(6);
    const int at = p.size();
    // Tabs on (flag 0x04); tab word 67: three tabs, size class 1 (1/8 inch).
    p.u32(0).u16(0x0304).s24(0).s24(0).u16(67).u16(25);
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.bytes.append(path.block());
    ASSERT_EQ(run(p), 0);

    // Worked by hand: 6580 counts per inch on every axis, the 1/8-inch bit;
    // the line 0.3 + 0.0625 inch in from the front edge, a band of half the
    // 1/8-inch tab before it; the tab's top 1/8 inch above the bottom of the
    // 0.75-inch board.
    const int32_t edge = ZeroPosition.y + carveOriginY;
    const int32_t line = edge + int32_t(0.3625f * 6580);
    const int32_t band = int32_t(0.125f * 6580) / 2;
    const int32_t tabTop = int32_t(0.75f * 6580) - int32_t(0.125f * 6580);
    int32_t deepestInside = 0, deepestAtEdge = 0, deepestInBand = 0;
    int atEdge = 0;
    for (const Move& m : s_moves) {
        const int32_t depth = m.p.z - ZeroPosition.z;
        if (m.p.y <= line) {
            deepestAtEdge = std::max(deepestAtEdge, depth);
            ++atEdge;
        } else if (m.p.y < line + band) {
            deepestInBand = std::max(deepestInBand, depth);
        } else if (m.p.y > edge + 3 * 6580) {
            deepestInside = std::max(deepestInside, depth);
        }
    }
    // Far from the edge the last pass goes through the 0.75-inch board.
    EXPECT_GT(deepestInside, int32_t(0.75f * 6580));
    // Between the line and the edge the cut stays at the tab's top, and in
    // the band before the line it has risen part of the way.
    ASSERT_GT(atEdge, 0);
    EXPECT_EQ(deepestAtEdge, tabTop);
    EXPECT_LT(deepestInBand, deepestInside);
    EXPECT_GT(deepestInBand, tabTop);
}

TEST_F(KtVector, WithoutTabsTheCutGoesThroughToTheFrontEdge)
{
    Path path;
    path.point(100, 400).point(100, 0);
    KtProgram p = board();
    p.cmd(6);
    const int at = p.size();
    p.u32(0).u16(0x0300).s24(0).s24(0).u16(67).u16(25);
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.bytes.append(path.block());
    ASSERT_EQ(run(p), 0);
    int32_t deepestAtEdge = 0;
    for (const Move& m : s_moves)
        if (m.p.y <= ZeroPosition.y + carveOriginY + int32_t(0.3625f * 6580))
            deepestAtEdge = std::max(deepestAtEdge, m.p.z - ZeroPosition.z);
    EXPECT_NEAR(deepestAtEdge, 0.82 * 6580, 2);
}

TEST_F(KtVector, ControlPointsReadYThenX)
{
    // A curve whose control point lies 300,000 units out along X (X × 16
    // above 2^22): read in this order the path goes out and back, about
    // 1.5 × 300,000 units each way.
    Path path;
    path.point(0, 0, 10).control(300000 * 16, 0).control(300000 * 16, 0).point(0, 100, 10);
    const QByteArray block = path.block();
    s_moves.clear();
    FileUtil f(reinterpret_cast<const uint8_t*>(block.constData()), int32_t(block.size()));
    f.open();
    VectorPassArgs a;
    a.upi = 1000;
    a.flags = PASS_MEASURE;
    a.passDepth = 0;
    int64_t travelled = 0;
    int64_t inside = 0;
    ASSERT_EQ(CarveVectorPattern(f, a, &travelled, &inside), 0);
    const double expected = 2 * 0.75 * 300000 * 38450.0 / 1000;
    EXPECT_NEAR(double(travelled), expected, expected * 0.02);
    EXPECT_TRUE(s_moves.empty());
}

TEST_F(KtVector, StraightLinesTakeTimeByLength)
{
    auto setpoints = [&](int inches) {
        Path path;
        path.point(100, 100, 20).point(100 + 100 * inches, 100, 20);
        KtProgram p = board();
        withVector(p, path, 20);
        EXPECT_EQ(run(p), 0);
        MotionFlush();
        return totPointsVector;
    };
    const int32_t two = setpoints(2);
    const int32_t v = int32_t(velArray[20]);
    const int32_t four = setpoints(4);
    ASSERT_GT(v, 0);
    // 2 inches more: 76,900 counts at the planner's whole counts per tick
    // for the feed, 38450 × v / 262295.
    EXPECT_NEAR(four - two, 76900.0 / double(std::lround(38450.0 * v / 262295.0)), 2.0);
    em_status s{};
    emulator_status(&s);
    EXPECT_EQ(totPointsRaster, 0);
    EXPECT_NEAR(s.time, 45.0 * bitChanges + totPointsVector * 0.000976 * 1.08, 1e-3);
}

TEST_F(KtVector, CurveIsRoutedThroughItsSteps)
{
    // A quarter-circle-like curve from (1, 1) to (2, 2) inches:
    // its intermediate points lie between the ends and bend toward the
    // control points, and none is faster than the end point's feed.
    Path path;
    path.point(100, 100, 20).control(100 * 16 + 55 * 16, 100 * 16).control(200 * 16, 145 * 16).point(200, 200, 20);
    KtProgram p = board();
    withVector(p, path, 20);
    ASSERT_EQ(run(p), 0);
    const int32_t x0 = ZeroPosition.x + carveOriginX;
    const int32_t y0 = ZeroPosition.y + carveOriginY;
    const int32_t ax = x0 - 38450, ay = y0 + 6580, bx = x0 - 2 * 38450, by = y0 + 2 * 6580;
    int between = 0;
    float fastest = 0.0f;
    for (const Move& m : s_moves) {
        if (m.p.z <= ZeroPosition.z || m.p.x >= ax || m.p.x <= bx)
            continue;
        ++between;
        EXPECT_GE(m.p.y, ay);
        EXPECT_LT(m.p.y, by);
        // Bent toward the controls, which lie ahead in x and behind in y:
        // the curve has gone further along x than along y.
        const double t = double(ax - m.p.x) / (ax - bx);
        EXPECT_LT(double(m.p.y - ay) / (by - ay), t + 1e-9);
        fastest = std::max(fastest, m.feed);
    }
    EXPECT_GT(between, 10);
    EXPECT_LE(fastest * 256.0f, float(velArray[20]) + 0.5f);
}

} // namespace ktvectortests
