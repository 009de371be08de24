// The curve rasteriser: connected chains of mask cells, valued and height grids, and the
// point-outside test.
#include "curves/SmMap.h"
#include "curves/SmCurve.h"
#include "platform/nurbs/CurveQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The mask of the walk started from the given length (the first step is its inverse).
std::vector<unsigned short> walkedFrom(const Spline& s, double length, int w, int h)
{
    std::vector<size_t> cells;
    SmMap().curveCells(&s, length, 0, 0, w, h, cells);
    std::vector<unsigned short> grid(size_t(w) * size_t(h), 0);
    for (size_t k : cells)
        grid[k] = 1;
    return grid;
}

Spline polyline(const std::vector<Vec3>& points)
{
    std::vector<double> knots = {0, 0};
    for (size_t i = 1; i + 1 < points.size(); ++i)
        knots.push_back(double(i));
    knots.push_back(double(points.size() - 1));
    knots.push_back(double(points.size() - 1));
    Spline s(1, points, knots);
    s.reparametrizeByArcLength();
    return s;
}

// A polyline's walk starts from its chords' sum, no longer from the curve
// kernel's measure (a few units in the last place apart): the cells are the
// same, on lines through cell corners and half-cells, long and short ones,
// and random ones.
TEST(SmMap, PolylineWalkFromItsOwnLengthMarksTheKernelsCells)
{
    const int w = 400, h = 400;
    std::vector<std::vector<Vec3>> lines = {
        {{0.5, 0.5}, {399.5, 399.5}},
        {{10, 0.5}, {390, 0.5}},
        {{0.5, 10}, {0.5, 390}},
        {{3, 7}, {380.25, 211.75}, {20.5, 399}},
        {{100, 100}, {100.3, 100.2}},
        {{0, 0}, {399, 1}, {0, 2}, {399, 3}},
        {{-50, 200}, {450, 210}},
    };
    std::mt19937 random(168);
    std::uniform_real_distribution<double> at(-20.0, 420.0);
    for (int k = 0; k < 300; ++k) {
        std::vector<Vec3> p;
        for (int i = 0; i < 2 + k % 4; ++i)
            p.push_back(k % 2 ? Vec3(std::round(at(random)), std::round(at(random)), 0)
                              : Vec3(at(random), at(random), 0));
        lines.push_back(p);
    }
    int lengthsApart = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Spline s = polyline(lines[n]);
        ASSERT_TRUE(s.isValid()) << n;
        const double own = SmMap::walkLength(&s);
        const double kernel = nurbs::CurveQueries::length(s, s.startParam(), s.endParam(), 0.1);
        lengthsApart += own != kernel ? 1 : 0;
        EXPECT_NEAR(own, kernel, 1e-9 * kernel) << n;
        EXPECT_EQ(walkedFrom(s, own, w, h), walkedFrom(s, kernel, w, h)) << n;
        std::vector<unsigned short> grid(size_t(w) * size_t(h), 0);
        SmMap().mapCurve(&s, grid.data(), 0, 0, w, h);
        EXPECT_EQ(grid, walkedFrom(s, own, w, h)) << n;
    }
    // The table does hold lengths the two measures give apart.
    EXPECT_GT(lengthsApart, 0);
}

// Other curves start from the kernel's measure, as before.
TEST(SmMap, CurveCellsAreTheCellsMapCurveMarks)
{
    const int w = 120, h = 120;
    SmCurve bezier, arc;
    bezier.makeBezier(2, 2, 0, 150, 5, 0, -40, 90, 0, 110, 117, 0);
    arc.makeArc(60, 60, 0, 45.5, 0.3, 2.9, false);
    for (const SmCurve* c : {&bezier, &arc}) {
        const Spline& s = *c->getCurve();
        EXPECT_EQ(SmMap::walkLength(&s), nurbs::CurveQueries::length(s, s.startParam(), s.endParam(), 0.1));
        std::vector<unsigned short> grid(size_t(w) * size_t(h), 0);
        SmMap().mapCurve(&s, grid.data(), 0, 0, w, h);
        EXPECT_EQ(grid, walkedFrom(s, SmMap::walkLength(&s), w, h));
        EXPECT_GT(std::count(grid.begin(), grid.end(), 1), 50);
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
