// The through-mask with its small-hole filter, the chamfer distance, the
// spike filter and the edge faces.
#include "render/EdgeRender.h"
#include "render/ThroughMask.h"

#include "bits/Bit.h"
#include "board/Board.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace throughmasktest {

namespace {

// Column and row are cells of the face's working grid, not board units, and neither is checked
// against the grid's size. The returned reference writes straight into the row-by-row height
// array.
float& z(Board& board, int face, int column, int row)
{
    FaceGrid& g = board.grids[face];
    return g.z[static_cast<qsizetype>(row) * g.columns() + column];
}

// Sizes are in units, 128 to the inch. Heights in the face grids are in sixteenths of a unit, so a
// thickness of 100 corresponds to a height of 1600.
std::unique_ptr<Board> thickBoard(int w, int h, int t)
{
    auto board = std::make_unique<Board>(128, w, h, t, Board::Inches, "t", false, false, false, false);
    // The cases write the faces by hand: a render started by a bit setting
    // would run on a worker over the same cells.
    ++board->renderDeferral;
    return board;
}

// The two depths are added and compared with the thickness: 800 + 800 = 1600 reaches 100 * 16 and
// both cells become -1, while 800 + 799 = 1599 leaves the front cell as it was.
TEST(ThroughMask, FrontAndBackTogetherReachingTheThicknessCutThrough)
{
    auto board = thickBoard(8, 8, 100);
    // e = 7: front row 2 faces back row 5.
    z(*board, 0, 3, 2) = 800;
    z(*board, 3, 3, 5) = 800;
    z(*board, 0, 4, 2) = 800;
    z(*board, 3, 4, 5) = 799;
    ThroughMask::applyThroughMask(*board, 1);
    EXPECT_FLOAT_EQ(z(*board, 0, 3, 2), -1);
    EXPECT_FLOAT_EQ(z(*board, 3, 3, 5), -1);
    EXPECT_FLOAT_EQ(z(*board, 0, 4, 2), 800);
}

// The filter depends on an environment variable, so it is cleared before and after each case;
// neither the caller's shell nor a case that stops early can switch the filter off for the next
// one. The bit is a fixture member and so outlives the board local to each case.
class HoleFilter : public ::testing::Test {
protected:
    HoleFilter() : bit(QStringLiteral("quarter"), Bit::Straight, 0.25f, 0, 0) {}
    void SetUp() override { unsetenv("HB_NO_HOLE_FILTER"); }
    void TearDown() override { unsetenv("HB_NO_HOLE_FILTER"); }
    Bit bit;
};

// 900 + 800 exceeds 1600, so the cell is proposed as a hole, but a single cell is far below the
// tool's 30.40 cells (95 % of 0.25 * 128 = 32). The front is pulled back to 799 and the back keeps
// 800, which together stop one sixteenth of a unit short of the thickness.
TEST_F(HoleFilter, ADroppedCellKeepsASixteenthOfMaterial)
{
    auto board = thickBoard(32, 32, 100);
    board->setPatternBit(&bit, false);
    FaceGrid& front = board->grids[0];
    std::fill(front.z.get(), front.z.get() + 32 * 32, 900.0f);
    // e = 31: front row 10 faces back row 21.
    z(*board, 3, 12, 21) = 800;
    LogCapture log;
    ThroughMask::applyThroughMask(*board, 1);
    EXPECT_FLOAT_EQ(z(*board, 0, 12, 10), 1600 - 1 - 800);
    EXPECT_FLOAT_EQ(z(*board, 3, 12, 21), 800);
    EXPECT_TRUE(log.contains("applyThroughMask: proposed depth=1 scrap=0, dropped=1 as smaller than the tool (dia "
                             "0.2500 in, 30.40 grid cells, ssf 1)"))
        << log.lines().join("\n").toStdString();
    board->setPatternBit(nullptr, false);
}

// A front height of -1 is enough to propose a cell, whatever the back holds, hence 2 * 20 = 40
// proposed cells. The slot is filled as one region: the single neighbour at 120 sets the height of
// all 40 cells, although the rest of the surroundings are at 300.
TEST_F(HoleFilter, NarrowSlotBecomesAPocketAtItsShallowestSurroundings)
{
    auto board = thickBoard(64, 64, 100);
    board->setPatternBit(&bit, false);
    FaceGrid& front = board->grids[0];
    std::fill(front.z.get(), front.z.get() + 64 * 64, 300.0f);
    // A slot two cells wide cut through from the front, 20 long.
    for (int row = 20; row < 40; ++row)
        for (int column = 30; column < 32; ++column)
            z(*board, 0, column, row) = -1;
    z(*board, 0, 29, 25) = 120;
    LogCapture log;
    ThroughMask::applyThroughMask(*board, 1);
    for (int row = 20; row < 40; ++row)
        for (int column = 30; column < 32; ++column)
            ASSERT_FLOAT_EQ(z(*board, 0, column, row), 120) << column << "," << row;
    EXPECT_TRUE(log.contains("applyThroughMask: proposed depth=40 scrap=0, dropped=40 as smaller than the tool (dia "
                             "0.2500 in, 30.40 grid cells, ssf 1)"))
        << log.lines().join("\n").toStdString();

    // The switch, even empty, keeps the slot through.
    setenv("HB_NO_HOLE_FILTER", "", 1);
    // The first pass filled the slot to 120, so it has to be cut again before the unfiltered pass.
    for (int row = 20; row < 40; ++row)
        for (int column = 30; column < 32; ++column)
            z(*board, 0, column, row) = -1;
    ThroughMask::applyThroughMask(*board, 1);
    EXPECT_FLOAT_EQ(z(*board, 0, 30, 25), -1);
    EXPECT_FLOAT_EQ(z(*board, 3, 30, 63 - 25), -1);
    board->setPatternBit(nullptr, false);
}

// The radius is half the diameter in units, and the smaller of the pattern and rough bits counts:
// 0.25 * 128 / 2 = 16, then 8 once the eighth-inch bit joins. With no bit, or only a laser, the
// result is 0.
TEST(ThroughMask, ToolRadiusIgnoresLaserBits)
{
    auto board = thickBoard(16, 16, 10);
    EXPECT_EQ(ThroughMask::minToolRadiusUnits(*board), 0);
    Bit laser(QStringLiteral("Cutting"), Bit::Straight, 0.01f, 0, 0);
    laser.description.toolType = Bit::Laser;
    board->setPatternBit(&laser, false);
    EXPECT_EQ(ThroughMask::minToolRadiusUnits(*board), 0);
    Bit eighth(QStringLiteral("eighth"), Bit::Straight, 0.125f, 0, 0);
    Bit quarter(QStringLiteral("quarter"), Bit::Straight, 0.25f, 0, 0);
    board->setRoughBit(&quarter, false);
    EXPECT_DOUBLE_EQ(ThroughMask::minToolRadiusUnits(*board), 16);
    board->setPatternBit(&eighth, false);
    EXPECT_DOUBLE_EQ(ThroughMask::minToolRadiusUnits(*board), 8);
    // The bits are declared after the board and are destroyed before it, so they are taken off
    // while they still exist.
    board->setPatternBit(nullptr, false);
    board->setRoughBit(nullptr, false);
}

// A straight step costs 5, a diagonal one 7 and a two-by-one step 11. The far corner, four across
// and two down, is therefore two long steps, 22.
TEST(ThroughMask, ChamferDistanceAgainstHandWorkedSteps)
{
    // Larger than any distance in these grids, and adding the longest step still fits 16 bits:
    // 65520 + 11 = 65531.
    constexpr quint16 F = 65520;
    std::vector<quint16> one = {0, F, F, F, F, F, F, F, F, F, F, F, F, F, F};
    ThroughMask::chamferDistance5711(one.data(), 5, 3);
    EXPECT_EQ(one, (std::vector<quint16>{0, 5, 10, 15, 20, 5, 7, 11, 16, 21, 10, 11, 14, 18, 22}));
    // With zeros at opposite corners each cell takes the nearer one. The fourth cell of the first
    // row gets 11 from the last cell, not 15 from the first, so distances must also travel
    // backwards through the array.
    std::vector<quint16> two = {0, F, F, F, F, F, F, F, F, F, F, F, F, F, 0};
    ThroughMask::chamferDistance5711(two.data(), 5, 3);
    EXPECT_EQ(two, (std::vector<quint16>{0, 5, 10, 11, 10, 5, 7, 11, 7, 5, 10, 11, 10, 5, 0}));
    // A cell's own smaller value stands.
    std::vector<quint16> capped = {0, F, 3};
    ThroughMask::chamferDistance5711(capped.data(), 3, 1);
    EXPECT_EQ(capped, (std::vector<quint16>{0, 5, 3}));
}

// A difference of 90 from the neighbours leaves the grid untouched, while one of 400 triggers the
// averaging.
TEST(ThroughMask, FilterSmoothsOnlyInnerSpikes)
{
    auto board = thickBoard(5, 5, 100);
    FaceGrid& g = board->grids[0];
    std::fill(g.z.get(), g.z.get() + 25, 500.0f);
    std::fill(g.owner.get(), g.owner.get() + 25, quint16(1));
    g.z[2 * 5 + 2] = 590;
    ThroughMask::filter(*board, 0);
    for (int i = 0; i < 25; ++i)
        ASSERT_FLOAT_EQ(g.z[i], i == 12 ? 590 : 500) << i;
    // A spike on the border stays; its inner neighbour takes its 5 x 5 mean.
    g.z[12] = 500;
    g.z[0] = 900;
    ThroughMask::filter(*board, 0);
    EXPECT_FLOAT_EQ(g.z[0], 900);
    // The 5 x 5 window is clipped at the border to 4 x 4 cells, which gives 525.
    EXPECT_FLOAT_EQ(g.z[1 * 5 + 1], (15 * 500 + 900) / 16);
    // This cell's window also contains the corner, but the cell does not touch it and so keeps its
    // height.
    EXPECT_FLOAT_EQ(g.z[1 * 5 + 2], 500);
    // At the corner the window shrinks to nine cells. It sees the 525 written by the filter just
    // before, and the integer division makes the expected value 547.
    EXPECT_EQ(ThroughMask::smoothedValue(*board, 0, 0, 0), (900 + 525 + 7 * 500) / 9);
}

// The index k runs through the thickness from the front in units. The front reaches 320 / 16 = 20
// and the back 160 / 16 = 10, so material (0) is left from k = 20 up to 96 - 10 = 86, exclusive;
// the rest is open (-1).
TEST(EdgeFaces, OrdinaryBoardSideOpensWhereEitherSideReachesIt)
{
    auto board = thickBoard(10, 10, 96);
    for (int column = 0; column < 10; ++column) {
        z(*board, 0, column, 0) = 320;
        z(*board, 3, column, 9) = 160;
    }
    z(*board, 0, 9 - 3, 0) = -1; // edge column 3 lies behind front column 6
    EdgeRender::renderEdge(*board, 1, 1, 0, 1, 9);
    for (int k = 0; k < 96; ++k) {
        const float expected = k < 20 ? -1 : k < 86 ? 0 : -1;
        ASSERT_FLOAT_EQ(z(*board, 1, 0, k), expected) << k;
        ASSERT_FLOAT_EQ(z(*board, 1, 3, k), -1) << k;
    }
}

// Same heights as on the ordinary board, but here k = 86 still counts as material, giving 67 solid
// cells instead of 66.
TEST(EdgeFaces, Co2CarMaterialAtTheEdge)
{
    Board board(128, 10, 10, 96, Board::Inches, "car", true, false, false, false);
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 10; ++row) {
            z(board, 0, column, row) = 320;
            z(board, 3, column, row) = 160;
        }
    EdgeRender::renderEdge(board, 1, 1, 0, 1, 9);
    for (int k = 0; k < 96; ++k)
        ASSERT_FLOAT_EQ(z(board, 1, 0, k), k >= 20 && k <= 86 ? 0 : -1) << k;
}

// The subsample factor divides the cell counts but not the heights, so the limits 20 and 86 stay
// in units. At factor 4, row 5 (k = 20) is the first solid one and row 21 (k = 84) the last.
TEST(EdgeFaces, WorkingResolutionStaysInsideTheGrids)
{
    for (int factor : {2, 4}) {
        auto board = thickBoard(64, 64, 96);
        ASSERT_TRUE(board->setResolutionSubsampleFactor(factor, false));
        FaceGrid& front = board->grids[0];
        FaceGrid& back = board->grids[3];
        std::fill(front.z.get(), front.z.get() + front.columns() * front.rows(), 320.0f);
        std::fill(back.z.get(), back.z.get() + back.columns() * back.rows(), 160.0f);
        EdgeRender::renderEdges(*board);
        for (int edge : {1, 2, 4, 5}) {
            FaceGrid& g = board->grids[edge];
            ASSERT_EQ(g.rows(), 96 / factor);
            for (int kr = 0; kr < g.rows(); ++kr) {
                const int k = kr * factor;
                const float expected = k < 20 ? -1 : k < 86 ? 0 : -1;
                // The last column is read because an index still in units would run past the grid
                // there.
                ASSERT_FLOAT_EQ(g.z[static_cast<qsizetype>(kr) * g.columns() + g.columns() - 1], expected)
                    << factor << " " << edge << " " << k;
            }
        }
    }
}

} // namespace

namespace {

// Positions are given in units and turned into cells, so the same calls must hit the same border
// lines on the 32 x 16 grid and on the 8 x 4 one.
TEST(EdgeFaces, ExtrudeLineStaysOnTheWorkingGrid)
{
    for (int factor : {1, 4}) {
        auto board = thickBoard(32, 16, 10);
        ASSERT_TRUE(board->setResolutionSubsampleFactor(factor, false));
        FaceGrid& g = board->grids[0];
        // A nonzero owner makes it visible that raising a cell also resets its owner to 0.
        g.owner[0] = 3;
        // Side 4: column 0 (units) raised to 50.
        EdgeRender::extrudeLine(*board, 4, 0, 50);
        EXPECT_FLOAT_EQ(g.z[0], 50);
        EXPECT_EQ(g.owner[0], 0);
        EXPECT_FLOAT_EQ(g.z[static_cast<qsizetype>(g.rows() - 1) * g.columns()], 50);
        // Side 1 counts from the far column; side 5 from the last row.
        EdgeRender::extrudeLine(*board, 1, 0, 60);
        EXPECT_FLOAT_EQ(g.z[g.columns() - 1], 60);
        EdgeRender::extrudeLine(*board, 5, 0, 70);
        EXPECT_FLOAT_EQ(g.z[static_cast<qsizetype>(g.rows() - 1) * g.columns() + 1], 70);
        // A lower value changes nothing; lines off the face are ignored.
        EdgeRender::extrudeLine(*board, 4, 0, 10);
        EXPECT_FLOAT_EQ(g.z[0], 50);
        // 32 and 16 are the first positions past the width and the height. -1 needs its check in
        // units: divided by 4 it would truncate to 0 and land on a real line.
        EdgeRender::extrudeLine(*board, 4, 32, 99);
        EdgeRender::extrudeLine(*board, 0, -1, 99);
        EdgeRender::extrudeLine(*board, 5, 16, 99);
        for (int i = 0; i < g.columns() * g.rows(); ++i)
            ASSERT_NE(g.z[i], 99);
    }
}

} // namespace

} // namespace throughmasktest
