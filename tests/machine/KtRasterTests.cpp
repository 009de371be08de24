// Older-line raster carving: the pattern row decoder and reliefs carved from
// small programs, checked through the moves the firmware queues.
#include "KtProgram.h"

#include "machine/firmware-kt/Bit.h"
#include "machine/firmware-kt/BoardSetup.h"
#include "machine/firmware-kt/Config.h"
#include "machine/firmware-kt/CommandType.h"
#include "machine/firmware-kt/Emulator.h"
#include "machine/firmware-kt/FileUtil.h"
#include "machine/firmware-kt/ProjectMenu.h"
#include "machine/firmware-kt/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace ktrastertests {

using namespace KT;

namespace {

struct Move {
    Point p;
    float feed;
};
std::vector<Move> s_moves; // moves queued while a raster command runs

void recordMove(int32_t x, int32_t y, int32_t z, float feed)
{
    if (MWMCommand == CMD_RASTER)
        s_moves.push_back(Move{Point{x, y, z}, feed});
}

constexpr int32_t kSurfaceZ = 2500; // program zero's Z on the test board
constexpr int32_t kZc = 6580;       // Z counts per inch

class KtRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        emulator_quality(0); // the program's quality holds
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

// A 12 x 8 x 0.75 inch board at 1000 units per inch, loaded, with one carving
// bit entry of radius r (inches), at the given quality: the 1/8-inch carving
// bit, or for radius 1/8 the 1/4-inch ball nose.
KtProgram board(uint8_t quality, double r = 0.0625)
{
    const bool ball = r > 0.1;
    KtProgram p;
    p.info(8).quality(quality).board(1000, 0.75, 8, 12, 0x0011);
    p.cmd(11).u8(1);
    p.cmd(12).u8(0).u16(uint32_t(r * 2000)).u32(ball ? 8 : 1).u16(ball ? 9 : 1).u16(uint32_t(r * 1600)).u16(uint32_t(r * 2400)).u16(750);
    p.load();
    return p;
}

// Finishes a program with one raster command of the given pattern.
KtProgram& withRaster(KtProgram& p, double sizeX, double sizeY, double depth, uint16_t columns, uint16_t maxHeight,
                      const std::vector<std::vector<uint16_t>>& rows)
{
    const int at = p.raster(1000, 1000, int32_t(sizeX * 1000), int32_t(sizeY * 1000), uint16_t(depth * 1000 + 0.5));
    p.end();
    p.patch32(at, uint32_t(p.size()));
    p.pattern(columns, maxHeight, rows);
    return p;
}

std::vector<std::vector<uint16_t>> flat(int columns, int rows, uint16_t level)
{
    return std::vector<std::vector<uint16_t>>(size_t(rows), std::vector<uint16_t>(size_t(columns), level));
}

// Cutting moves (below the surface) grouped by line X, in the order cut.
std::vector<std::pair<int32_t, std::vector<Point>>> lines()
{
    std::vector<std::pair<int32_t, std::vector<Point>>> out;
    for (const Move& m : s_moves) {
        if (m.p.z <= kSurfaceZ)
            continue;
        if (out.empty() || out.back().first != m.p.x)
            out.push_back({m.p.x, {}});
        out.back().second.push_back(m.p);
    }
    return out;
}

int decode(const QByteArray& bytes, int count, std::vector<uint16_t>& raw)
{
    FileUtil f(reinterpret_cast<const uint8_t*>(bytes.constData()), int32_t(bytes.size()));
    f.open();
    pattern.reset();
    std::vector<int16_t> out(size_t(count) + 1, -1);
    const int r = decodeRow(f, count, out.data(), 100, 100, &raw);
    EXPECT_EQ(out[size_t(count)], -1) << "wrote past the row";
    return r;
}

} // namespace

TEST(KtRasterRows, HandMadeRows)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int count;
        int result;
        std::vector<uint16_t> samples;
    };
    const Case cases[] = {
        // 3, then a change of −2; XOR 0x500A^3^1, rotating 0x3C3C -> 0x787B -> 0xF0F7.
        {"deltas", QByteArray::fromHex("037E5008F0F7"), 2, 0, {3, 1}},
        // 0x123 as a 12-bit sample.
        {"absolute", QByteArray::fromHex("C1235129795B"), 1, 0, {0x123}},
        // 5, then 0x80 repeats it twice.
        {"repeat", QByteArray::fromHex("0580500FE1FA"), 3, 0, {5, 5, 5}},
        {"wrong xor check", QByteArray::fromHex("037E5009F0F7"), 2, kRasterCorrupt, {3, 1}},
        {"wrong rotating check", QByteArray::fromHex("037E5008F0F6"), 2, kRasterCorrupt, {3, 1}},
        // The repeat covers three samples of a two-sample row.
        {"repeat past the row", QByteArray::fromHex("0580500AE1FF"), 2, kRasterCorrupt, {5, 5}},
        {"row cut short", QByteArray::fromHex("037E50"), 2, FileUtil::kShort, {3, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> raw;
        EXPECT_EQ(decode(c.bytes, c.count, raw), c.result) << c.what;
        if (c.result != FileUtil::kShort) {
            EXPECT_EQ(raw, c.samples) << c.what;
        }
    }
}

TEST(KtRasterRows, TwoHundredEqualLevels)
{
    // As the program writer encodes them: one change, three full runs and a run of four.
    KtProgram row;
    row.raw({0x05, 0xBF, 0xBF, 0xBF, 0x82});
    row.rowChecks(std::vector<uint16_t>(200, 5));
    std::vector<uint16_t> raw;
    EXPECT_EQ(decode(row.bytes, 200, raw), 0);
    EXPECT_EQ(raw, std::vector<uint16_t>(200, 5));
}

TEST(KtRasterRows, SamplesScaleToThePatternDepth)
{
    KtProgram row;
    row.raw({0xC0, 0x64, 0x4E}); // 100, then 100 − 50
    row.rowChecks({100, 50});
    FileUtil f(row.data(), row.size());
    f.open();
    pattern.reset();
    int16_t out[2] = {0, 0};
    ASSERT_EQ(decodeRow(f, 2, out, 3290, 100), 0);
    EXPECT_EQ(out[0], 3290);
    EXPECT_EQ(out[1], 1645);
}

TEST_F(KtRaster, UnitsPerInchZeroMovesNothing)
{
    raster_cmd_type cmd;
    cmd.upi = 0;
    cmd.depth = 100;
    s_moves.clear();
    MWMCommand = CMD_RASTER;
    EXPECT_EQ(ProjectMenu::execRaster(cmd), 23);
    EXPECT_TRUE(s_moves.empty());
}

TEST_F(KtRaster, TooDeep)
{
    KtProgram p = board(2);
    withRaster(p, 1, 1, 2.3, 2, 10, flat(2, 2, 10));
    EXPECT_EQ(run(p), 24);
    EXPECT_EQ(s_moves.size(), 2u); // only the runner's return home
}

TEST_F(KtRaster, PatternsThatCannotBeCarvedAreRefused)
{
    struct Case {
        const char* what;
        double sizeX;
        uint16_t columns;
        uint16_t maxHeight;
        int rows;
    };
    const Case cases[] = {
        {"no columns", 1, 0, 10, 2},
        {"no rows", 1, 2, 10, 0},
        {"maximum height 0", 1, 2, 0, 2},
        {"no extent", 0, 2, 10, 2},
        {"far larger than the board", 40, 2, 10, 2},
    };
    for (const Case& c : cases) {
        KtProgram p = board(2);
        withRaster(p, c.sizeX, 1, 0.1, c.columns, c.maxHeight, flat(c.columns, c.rows, 5));
        EXPECT_EQ(run(p), kRasterCorrupt) << c.what;
        EXPECT_EQ(s_moves.size(), 2u) << c.what; // only the runner's return home
    }
}

TEST_F(KtRaster, BadRowEndsTheRasterAfterThreeReads)
{
    KtProgram p = board(2);
    withRaster(p, 1, 1, 0.1, 2, 10, flat(2, 2, 5));
    p.bytes[p.size() - 1] = char(p.bytes[p.size() - 1] ^ 1); // the last row's rotating check
    EXPECT_EQ(run(p), kRasterCorrupt);
}

TEST_F(KtRaster, AllZeroPatternOnlyApproachesAndRises)
{
    KtProgram p = board(2);
    withRaster(p, 1, 1, 0.1, 4, 10, flat(4, 4, 0));
    ASSERT_EQ(run(p), 0);
    ASSERT_EQ(s_moves.size(), 4u);
    const int32_t startX = s_moves[2].p.x;
    EXPECT_EQ(s_moves[0].p.z, 0);
    EXPECT_EQ(s_moves[1].p.x, startX + config.xEncPerInch); // the side the lines travel away from
    EXPECT_EQ(s_moves[2].p.z, 0);
    EXPECT_EQ(s_moves[3].p.z, kSurfaceZ - kZc / 10); // the clearance
}

TEST_F(KtRaster, StepoverByQualityAndBit)
{
    struct Case {
        uint8_t quality;
        double radius;
        int32_t step; // counts of X
    };
    const Case cases[] = {
        {4, 0.0625, int32_t(0.00390625 * 38450)},
        {4, 0.125, int32_t(0.0056818 * 38450)},
        {1, 0.0625, int32_t(0.0104167 * 38450)},
        {1, 0.125, int32_t(0.0234375 * 38450)},
    };
    for (const Case& c : cases) {
        KtProgram p = board(c.quality, c.radius);
        withRaster(p, 0.1, 0.1, 0.02, 2, 10, flat(2, 2, 10));
        ASSERT_EQ(run(p), 0);
        EXPECT_EQ(currBit.id, c.radius > 0.1 ? 19 : 2);
        const auto l = lines();
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0].first - l[1].first, c.step) << int(c.quality) << " " << c.radius;
    }
}

TEST_F(KtRaster, ShallowFlatBottomTakesOneSweepPerLine)
{
    // 0.05 inch over 1 x 1 inch at Good with a 1/8-inch bit.
    KtProgram p = board(2);
    withRaster(p, 1, 1, 0.05, 10, 100, flat(10, 10, 100));
    ASSERT_EQ(run(p), 0);
    const auto l = lines();
    EXPECT_EQ(l.size(), size_t(1 / 0.0078125) + 1);
    int previous = 0;
    for (const auto& [x, points] : l) {
        ASSERT_GE(points.size(), 2u);
        const int dir = points.back().y > points.front().y ? 1 : -1;
        for (size_t i = 1; i < points.size(); ++i)
            ASSERT_EQ(points[i].y > points[i - 1].y ? 1 : -1, dir) << "line at " << x << " turned";
        EXPECT_NE(dir, previous) << "lines alternate";
        previous = dir;
    }
    EXPECT_EQ(l[l.size() / 2].second[5].z, kSurfaceZ + int32_t(0.05f * kZc));
    EXPECT_GT(totPointsRaster, 0);
}

TEST_F(KtRaster, DeepReliefIsTakenDownInSweeps)
{
    KtProgram p = board(2);
    withRaster(p, 0.2, 0.5, 0.5, 10, 100, flat(10, 4, 100));
    ASSERT_EQ(run(p), 0);
    const auto l = lines();
    ASSERT_FALSE(l.empty());
    const int32_t full = int32_t(0.5f * kZc);
    const int32_t bite = kZc / 8 + 329 + 64;
    size_t mostVisits = 0;
    for (const auto& [x, points] : l) {
        std::map<int32_t, std::vector<int32_t>> visits;
        for (const Point& q : points)
            visits[q.y].push_back(q.z - kSurfaceZ);
        for (const auto& [y, depths] : visits) {
            mostVisits = std::max(mostVisits, depths.size());
            for (size_t i = 1; i < depths.size(); ++i) {
                ASSERT_GE(depths[i], depths[i - 1]);
                const int32_t last = visits[y].back();
                ASSERT_TRUE(depths[i] - depths[i - 1] <= bite || depths[i] == last)
                    << "a cut of " << depths[i] - depths[i - 1] << " counts at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(mostVisits, 1u);
    // The middle of the relief reaches its full depth.
    const auto& middle = l[l.size() / 2].second;
    int32_t deepest = 0;
    for (const Point& q : middle)
        deepest = std::max(deepest, q.z - kSurfaceZ);
    EXPECT_EQ(deepest, full);
}

} // namespace ktrastertests
