/*
 * Checks the tracing of raster blobs into closed paths. The grids are stored row by row, with cell
 * (x, y) at y * width + x. mooreTrace2 writes its marks into the caller's grid, so one test reads
 * them back and another copies the grid before tracing it twice.
 */
#include "geometry/MooreTrace.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> points(const Path* p)
{
    std::vector<std::pair<int, int>> out;
    for (const Path::GridPoint& g : p->gridPoints())
        out.emplace_back(g.x, g.y);
    return out;
}

} // namespace

TEST(MooreTrace, SingleCellWithRadiusZeroGivesNothing)
{
    std::vector<unsigned short> grid(5 * 5, 0);
    grid[2 * 5 + 2] = MooreForeground;
    // A lone cell has no neighbour to step to, so at radius 0 there is no path.
    EXPECT_TRUE(mooreTrace2(grid.data(), 5, 5, 0, 0, 0, -1).isEmpty());
}

TEST(MooreTrace, BlockAtCornerGivesOneClosedPath)
{
    std::vector<unsigned short> grid(6 * 6, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            grid[y * 6 + x] = MooreForeground;
    const PathList paths = mooreTrace2(grid.data(), 6, 6, 0, 0, 0, -1);
    ASSERT_EQ(paths.count(), 1);
    // The walk begins at the top left cell, goes round the eight outer cells and repeats the start
    // to close. The block touches the grid's edge, so the search for neighbours also has to cope
    // with positions outside the grid.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
                                                    {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(points(paths[0]), expected);
    // The outline cells keep their path mark; the inner cell does not.
    EXPECT_TRUE(grid[0] & MoorePath);
    EXPECT_FALSE(grid[1 * 6 + 1] & MoorePath);
}

TEST(MooreTrace, FloatRasterIsOffsetAndShiftedByMargin)
{
    std::vector<float> values(4 * 4, 0.0f);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            values[y * 4 + x] = 0.5f;
    // Radius 1: the curve one cell around the block; the margin shifts by 1.
    const PathList paths = mooreTrace(values.data(), 4, 4, 1, 100, 200, -1);
    ASSERT_EQ(paths.count(), 1);
    const Path* p = paths[0];
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(p->minX(), 100 + 1);
    EXPECT_EQ(p->maxX(), 100 + 4);
    EXPECT_EQ(p->minY(), 200 + 1);
    EXPECT_EQ(p->maxY(), 200 + 4);
}

TEST(MooreTrace, LimitStopsAfterFirstPath)
{
    // The blocks take columns 0 to 2 and 6 to 8; the empty columns between keep them from being
    // traced as one.
    std::vector<unsigned short> grid(10 * 4, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            grid[y * 10 + x] = MooreForeground;
            grid[y * 10 + x + 6] = MooreForeground;
        }
    }
    std::vector<unsigned short> copy = grid;
    EXPECT_EQ(mooreTrace2(grid.data(), 10, 4, 0, 0, 0, -1).count(), 2);
    // A limit of -1 traces both blocks and 1 stops after the first; 0 returns no path, so it does
    // not mean unlimited.
    EXPECT_EQ(mooreTrace2(copy.data(), 10, 4, 0, 0, 0, 1).count(), 1);
    std::vector<float> values(grid.begin(), grid.end());
    EXPECT_TRUE(mooreTrace2(values.data(), 10, 4, 0, 0, 0, 0).isEmpty());
}
