// The curve rasteriser: connected chains of mask cells, valued and height grids, and the
// point-outside test.
#include "curves/SmMap.h"
#include "curves/SmCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace smmaptest {

using nurbs::Spline;
using nurbs::Vec3;

TEST(SmMap, HorizontalLineMarksItsCells)
{
    std::vector<unsigned short> grid(20 * 3, 0);
    Spline l = Spline::line({0.4, 0}, {10.4, 0});
    SmMap().mapCurve(&l, grid.data(), 0, 0, 20, 3);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(grid[size_t(i)], i <= 10 ? 1 : 0) << i;
    for (size_t i = 20; i < grid.size(); ++i)
        EXPECT_EQ(grid[i], 0);
}

TEST(SmMap, MarkedCellsFormAnEightConnectedChain)
{
    const int w = 60, h = 60;
    std::vector<unsigned short> grid(w * h, 0);
    SmCurve c;
    c.makeBezier(2, 2, 0, 80, 5, 0, -20, 50, 0, 55, 57, 0);
    SmMap().mapCurve(c.getCurve(), grid.data(), 0, 0, w, h);
    // Walk the curve densely: every sample's cell is marked or next to a marked cell.
    for (int k = 0; k <= 5000; ++k) {
        double x, y;
        c.evaluatePt(c.startParam() + (c.endParam() - c.startParam()) * k / 5000, x, y);
        int i = SmMap::roundCell(x), j = SmMap::roundCell(y);
        int near = 0;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di)
                near += grid[size_t((j + dj) * w + i + di)];
        ASSERT_GT(near, 0) << i << "," << j;
    }
    EXPECT_EQ(grid[size_t(2 * w + 2)], 1);
    EXPECT_EQ(grid[size_t(57 * w + 55)], 1);
    // No marked cell is isolated.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!grid[size_t(j * w + i)])
                continue;
            int around = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    if ((di || dj) && i + di >= 0 && i + di < w && j + dj >= 0 && j + dj < h)
                        around += grid[size_t((j + dj) * w + i + di)];
            EXPECT_GE(around, 1);
        }
}

TEST(SmMap, OnlyCellsInsideTheWindowAreMarked)
{
    const int w = 10, h = 10;
    std::vector<unsigned short> grid(w * h, 0);
    // Leaves the window through the right side and comes back.
    SmCurve c;
    c.makeArc(9, 5, 0, 3, -M_PI / 2, M_PI / 2, false);
    SmMap().mapCurve(c.getCurve(), grid.data(), 0, 0, w, h);
    int marked = 0;
    for (unsigned short v : grid)
        marked += v;
    EXPECT_GT(marked, 0);
    EXPECT_EQ(grid[size_t(2 * w + 9)], 1);
    EXPECT_EQ(grid[size_t(8 * w + 9)], 1);
}

TEST(SmMap, ValuedGridKeepsTheLarger)
{
    const int w = 10, h = 1;
    std::vector<double> grid(w, -1.0);
    grid[3] = 3.0;
    double* g = grid.data();
    Spline l = Spline::line({0, 0}, {9, 0});
    SmMap().mapCurve(&l, -2.0, g, 0, 0, w, h);
    EXPECT_EQ(grid[0], -2.0); // an empty cell takes any value, a negative one too
    EXPECT_EQ(grid[3], 3.0);
    SmMap().mapCurve(&l, 2.0, g, 0, 0, w, h);
    EXPECT_EQ(grid[3], 3.0);
    EXPECT_EQ(grid[4], 2.0);
}

TEST(SmMap, HeightGridTakesRoundedHeights)
{
    const int w = 12, h = 1;
    std::vector<double> grid(w, 0.0);
    double* g = grid.data();
    Spline l = Spline::line({0, 0, 0}, {10, 0, 5});
    SmMap().mapCurve(&l, g, 0, 0, w, h);
    EXPECT_EQ(grid[0], 0.0);
    EXPECT_EQ(grid[10], 5.0);
    EXPECT_EQ(std::round(grid[5]), grid[5]);
}

TEST(SmMap, PointOutsideByEvenOdd)
{
    Spline sq(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {0, 0, 1, 2, 3, 4, 4});
    EXPECT_FALSE(SmMap::isOutside(&sq, {5, 5}));
    EXPECT_TRUE(SmMap::isOutside(&sq, {15, 5}));
    EXPECT_TRUE(SmMap::isOutside(&sq, {-1, 5}));
    // Level with the lower ends of the vertical edges: they do not count.
    EXPECT_TRUE(SmMap::isOutside(&sq, {5, 0}));
    // Level with their upper ends: they count.
    EXPECT_FALSE(SmMap::isOutside(&sq, {5, 10}));
    EXPECT_TRUE(SmMap::isOutside(nullptr, {5, 5}));
}

} // namespace smmaptest
