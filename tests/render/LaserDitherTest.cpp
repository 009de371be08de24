// Laser dithering: tone rasters against outputs worked out by hand, and the
// dither of a laser raster group in a face's z map with the levelling of a
// flat tone to the bit's power.
#include "render/LaserDither.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> dither(std::vector<float> values, int width, int kind)
{
    std::vector<unsigned char> out(values.size(), 9);
    ditherRaster(values.data(), width, int(values.size()) / width, kind, out.data());
    return out;
}

} // namespace

TEST(LaserDither, ARasterOfDotsComesBackUnchanged)
{
    const std::vector<float> dots = {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    const std::vector<unsigned char> expected(dots.begin(), dots.end());
    for (int kind : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(dither(dots, 5, kind), expected) << "kind " << kind;
}

TEST(LaserDither, OrderedKindsOnHalfToneLightHalfTheCells)
{
    const std::vector<float> half(16, 0.5f);
    // The cells whose table entry is 7 or less.
    const std::vector<unsigned char> bayer = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
    const std::vector<unsigned char> clustered = {0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(dither(half, 4, DitherBayer), bayer);
    EXPECT_EQ(dither(half, 4, DitherHalftone), clustered);
    // The tables repeat every four cells.
    const std::vector<unsigned char> wide = dither(std::vector<float>(8, 0.5f), 8, DitherBayer);
    EXPECT_EQ(wide, (std::vector<unsigned char>{1, 0, 1, 0, 1, 0, 1, 0}));
}

TEST(LaserDither, ErrorDiffusionAgainstHandWorkedRasters)
{
    struct Row {
        const char* label;
        int kind;
        int width;
        std::vector<float> values;
        std::vector<unsigned char> dots;
    };
    const Row rows[] = {
        // 0.6 on (-0.4 on), 0.6 - 0.175 = 0.425 off, 0.6 + 0.186 on.
        {"Floyd-Steinberg, one row", DitherFloydSteinberg, 3, {0.6f, 0.6f, 0.6f}, {1, 0, 1}},
        // 0.6 on, both next cells get -0.05; 0.55 on, 0.55 - 0.056 off.
        {"Atkinson, one row", DitherAtkinson, 3, {0.6f, 0.6f, 0.6f}, {1, 1, 0}},
        // 0.4 off; 0.4 + 0.175 on; 0.4 + 0.125 - 0.080 off; 0.4 + 0.025 - 0.133 + 0.195 off.
        {"Floyd-Steinberg, two rows", DitherFloydSteinberg, 2, {0.4f, 0.4f, 0.4f, 0.4f}, {0, 1, 0, 0}},
        // 0.3 off; 0.375 off; 0.3 + 0.075 + 0.047 off; 0.3 + 0.0375 + 0.094 + 0.105 on.
        {"Burkes, two rows", DitherBurkes, 2, {0.3f, 0.3f, 0.3f, 0.3f}, {0, 0, 0, 1}},
        {"plain threshold", DitherRaster, 4, {0.5f, 0.51f, 0.2f, 0.9f}, {0, 1, 0, 1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(dither(row.values, row.width, row.kind), row.dots) << row.label;
}

TEST(LaserDither, ErrorPastTheLastRowOrColumnIsDropped)
{
    // A column of one cell: nothing can go right, only down.
    std::vector<float> column = {0.4f, 0.4f};
    std::vector<unsigned char> out(2);
    ditherRaster(column.data(), 1, 2, DitherFloydSteinberg, out.data());
    EXPECT_FLOAT_EQ(column[1], 0.4f + 0.4f * 5 / 16);
    // A row of one cell: Stucki's rows below get nothing and nothing fails.
    std::vector<float> row = {0.3f, 0.3f, 0.3f};
    out.assign(row.size(), 0);
    ditherRaster(row.data(), 3, 1, DitherStucki, out.data());
    EXPECT_FLOAT_EQ(row[1], 0.3f + 0.3f * 8 / 42);
    EXPECT_FLOAT_EQ(row[2], 0.3f + 0.3f * 4 / 42 + row[1] * 8 / 42);
}

namespace {

// A laser relief of one carving over the first 16 x 16 cells of the back
// face (the front face outside a compile is painted, not dithered).
class GroupDither : public ::testing::Test {
protected:
    GroupDither()
    {
        bit.description.toolType = Bit::Laser;
        member = new Carving(&board, 3, Carving::PatternCarving);
        member->defaultCut->bit = &bit;
        member->currentCut = member->defaultCut;
        member->defaultCut->depth = 10;
        member->renderId = 1;
        board.ownerBound[3] = 3;
        fill(160);
    }

    void fill(float depth)
    {
        FaceGrid& g = board.grids[3];
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                g.z[qsizetype(r) * g.columns() + c] = depth;
                g.owner[qsizetype(r) * g.columns() + c] = 1;
            }
    }
    float z(int c, int r) const
    {
        const FaceGrid& g = board.grids[3];
        return g.z[qsizetype(r) * g.columns() + c];
    }
    LaserDither::Result run(int kind, int power)
    {
        member->dither = kind;
        bit.description.power = power;
        return LaserDither::ditherGroup(board, Board::Face3, 0, 0, 16, 16, {member}, &bit, 0);
    }

    Board board{128, 64, 64, 96, Board::Inches, "d", false, false, false, false};
    Bit bit;
    Carving* member = nullptr;
};

} // namespace

TEST_F(GroupDither, AFlatToneIsLevelledToTheBitsPower)
{
    LogCapture log;
    const LaserDither::Result r = run(DitherFloydSteinberg, 40);
    EXPECT_TRUE(r.flat);
    EXPECT_TRUE(board.laserFlatTone);
    EXPECT_EQ(r.count, 256);
    EXPECT_NEAR(double(r.lit) / r.count, 0.4, 0.03);
    EXPECT_TRUE(log.contains(QStringLiteral("asked for 40.0%")));
    EXPECT_TRUE(log.contains(QStringLiteral("levelling to the bit's 40% power")));
    // Every cell is the mark depth or 0; the cells past the group are left.
    for (int r2 = 0; r2 < 16; ++r2)
        for (int c = 0; c < 16; ++c)
            EXPECT_TRUE(z(c, r2) == 160 || z(c, r2) == 0) << c << "," << r2;
    EXPECT_EQ(z(16, 0), 0);
}

TEST_F(GroupDither, FullPowerRasterIsNotLevelled)
{
    LaserSettings full;
    full.op = LaserSettings::Raster;
    full.fullPowerRaster = true;
    member->setLaserSettings(full, false);
    const LaserDither::Result r = run(DitherFloydSteinberg, 40);
    EXPECT_FALSE(r.flat);
    EXPECT_EQ(r.lit, r.count);
}

TEST_F(GroupDither, FullPowerLightsEveryCellWithoutTheSolidWarning)
{
    LogCapture log;
    const LaserDither::Result r = run(DitherAtkinson, 100);
    EXPECT_TRUE(r.flat);
    EXPECT_EQ(r.lit, r.count);
    EXPECT_TRUE(log.contains(QStringLiteral("256 of 256 cell(s) lit (100.0%, asked for 100.0%)")));
    EXPECT_FALSE(log.contains(QStringLiteral("solid")));
}

TEST_F(GroupDither, BayerOnHalfDepthLightsEightOfSixteen)
{
    const LaserDither::Result r = run(DitherBayer, 50);
    EXPECT_EQ(r.lit, 128);
    for (int br = 0; br < 16; br += 4)
        for (int bc = 0; bc < 16; bc += 4) {
            int lit = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    lit += z(bc + j, br + i) > 0;
            EXPECT_EQ(lit, 8) << bc << "," << br;
        }
}

TEST_F(GroupDither, RasterKindKeepsTheReliefAsComposited)
{
    const LaserDither::Result r = run(DitherRaster, 40);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(z(3, 3), 160);
}

TEST_F(GroupDither, CellsOfOtherCarvingsAreLeftAlone)
{
    FaceGrid& g = board.grids[3];
    g.owner[0] = 2; // another carving's cell in the corner
    g.z[0] = 33;
    run(DitherFloydSteinberg, 40);
    EXPECT_EQ(z(0, 0), 33);
}
