// Derived patterns that change size or heights: scaling and its resampler,
// resolution caps, inversion, edge flooring, tilt, the half cylinder and the
// in-place setters.
#include "ReliefGrid.h"
#include "RenderCacheScope.h"

#include "patterns/Pattern.h"
#include "patterns/PatternStop.h"
#include "patterns/ScaleResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace patternscaletest {

namespace {

using ReliefGrid::at;
using ReliefGrid::cells;
using ReliefGrid::filled;
using ReliefGrid::make;

} // namespace

TEST(PatternScale, SameSizeResamplesToWholeNumbers)
{
    RenderCacheScope scope;
    Pattern p = make(3, 2, {1.7f, 0, 3, 4.2f, 5, 6.9f}, "named");
    p.body->rise = 0.4f;
    Pattern s = p.scaleToSize(3, 2);
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_NE(s.body, p.body);
    EXPECT_EQ(cells(s), (std::vector<float>{1, 0, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(s.body->rise, 0.4f);
    EXPECT_EQ(p.scaleToSize(3, 2).body, s.body) << "cached";
}

TEST(PatternScale, RiseFollowsTheAreaAndEmptySizesGiveNoGrid)
{
    Pattern p = filled(4, 4, 100);
    p.body->rise = 0.5f;
    p.body->depth = 100;
    p.body->resolution = 64;
    Pattern s = p.scale2(8, 8, false);
    EXPECT_FLOAT_EQ(s.body->rise, 1.0f);
    EXPECT_EQ(s.body->depth, 100);
    EXPECT_EQ(s.body->resolution, 64);
    for (float v : cells(s))
        EXPECT_EQ(v, 100);

    Pattern none = p.scale2(0, 5, false);
    ASSERT_NE(none.body, nullptr);
    EXPECT_EQ(none.body->grid, nullptr);
    EXPECT_EQ(none.width(), 0);

    Pattern flat("flat");
    flat.body = new Pattern::Data(0, 0, nullptr, false);
    flat.body->rise = 0.2f;
    EXPECT_FLOAT_EQ(flat.scale2(4, 4, false).body->rise, 0.2f) << "no area to divide by";
    EXPECT_EQ(Pattern("x").scale2(4, 4, false).body, nullptr);
}

// Laid on the board, a relief keeps its height in inches whatever the cells
// per inch: a 1 in pattern of 64 cells (rise 0.5 in) placed 1 in wide on 16,
// 64 or 256 cells an inch, and 2 in wide, where the design scaling doubles it.
TEST(PatternScale, PlacedReliefKeepsItsHeightInInches)
{
    RenderCacheScope scope;
    struct Row {
        const char* label;
        int cells;
        double cellsPerInch;
        float rise;
        bool same; // the pattern itself
    } rows[] = {
        {"its own resolution, its own size", 64, 64, 0.5f, true},
        {"reduced 4:1", 16, 16, 0.5f, false},
        {"enlarged 1:4", 256, 256, 0.5f, false},
        {"twice the size, reduced", 32, 16, 1.0f, false},
        {"twice the size at its own resolution", 128, 64, 1.0f, false},
        {"a resolution within one of its own", 64, 64.4, 0.5f, true},
    };
    Pattern p = filled(64, 64, 100);
    p.body->rise = 0.5f;
    p.body->depth = 100;
    p.body->resolution = 64;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Pattern placed = p.placeToSize(row.cells, row.cells, row.cellsPerInch);
        ASSERT_NE(placed.body, nullptr);
        EXPECT_EQ(placed.body == p.body, row.same);
        EXPECT_EQ(placed.width(), row.cells);
        EXPECT_FLOAT_EQ(placed.body->rise, row.rise);
        for (float v : cells(placed))
            EXPECT_EQ(v, 100);
    }
    // At its own resolution it is the design scaling, shared from its cache.
    EXPECT_EQ(p.placeToSize(128, 128, 64).body, p.scaleToSize(128, 128).body);
}

TEST(PatternScale, LoneCellSpreadsOnlyWhereItsWeightReachesHalf)
{
    // Doubling: destination cell k samples source cell k / 2. Cell (1, 1) of
    // the source is met at full weight at (2, 2), at half weight beside it,
    // and at a quarter on the diagonals, where the cell stays empty.
    std::vector<float> v(9, 0.0f);
    v[4] = 1000;
    Pattern s = make(3, 3, v).scale2(6, 6, false);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool plus = (x == 2 && y >= 1 && y <= 3) || (y == 2 && x >= 1 && x <= 3);
            EXPECT_EQ(at(s, x, y), plus ? 1000.0f : 0.0f) << x << "," << y;
        }
}

TEST(PatternScale, BinaryThreshold)
{
    Pattern s = make(3, 1, {0, 524287, 524288}).scale2(3, 1, true);
    EXPECT_EQ(cells(s), (std::vector<float>{0, 1, 1048576}));
}

TEST(ScaleResampler, OlderRuleLetsAFilledNeighbourStandInForAnEmptyOne)
{
    // Halving a 4 x 1 row samples columns 0 and 2 exactly; a 2 x 2 grid
    // stretched to 3 x 3 samples in between.
    const std::vector<float> src = {10, 0, 30, 40};
    std::vector<float> newer(9), older(9);
    ScaleResampler::resample(src.data(), 2, 2, newer.data(), 3, 3, false, false);
    ScaleResampler::resample(src.data(), 2, 2, older.data(), 3, 3, false, true);
    // Cell (1, 0): fx = 2/3 towards an empty cell. The newer rule finds a
    // third of the weight filled and leaves the cell empty; the older one
    // lets the cell below (40) stand in for the empty one.
    EXPECT_EQ(newer[1], 0);
    EXPECT_EQ(older[1], 30);
    // Cell (0, 1): fy = 2/3 down from 10 to 30 in the first column.
    EXPECT_EQ(newer[3], std::trunc(10 + 20 * (2.0f / 3) + 0.5f));
    EXPECT_EQ(older[3], std::trunc(10 + 20 * (2.0f / 3) + 0.5f));
    EXPECT_EQ(older[8], 40) << "last cell is taken as it is";
}

TEST(PatternScale, CapResolutionAveragesTheFilledCellsOfEachBlock)
{
    std::vector<float> v(256 * 128, 0.0f);
    // Block (0, 0): four cells; block (1, 0): two; block (2, 0): one.
    v[0] = 10, v[1] = 20, v[256] = 30, v[257] = 40;
    v[2] = 100, v[258] = 300;
    v[4] = 7;
    Pattern p = make(256, 128, v, "cap");
    p.body->resolution = 256;
    p.body->depth = 300;
    p.body->rise = 0.6f;
    p.body->fullDepth = true;
    p.body->conform = false;
    Pattern c = p.capResolution(128);
    ASSERT_EQ(c.body->gridWidth, 128);
    ASSERT_EQ(c.body->gridHeight, 64);
    EXPECT_EQ(c.name, "cap");
    EXPECT_EQ(c.body->resolution, 128);
    EXPECT_EQ(c.body->depth, 300);
    EXPECT_FLOAT_EQ(c.body->rise, 0.6f);
    EXPECT_TRUE(c.body->fullDepth);
    EXPECT_FALSE(c.body->conform);
    EXPECT_FLOAT_EQ(at(c, 0, 0), 25);
    EXPECT_FLOAT_EQ(at(c, 1, 0), 200);
    EXPECT_FLOAT_EQ(at(c, 2, 0), 0);

    EXPECT_EQ(p.capResolution(256).body, p.body);
    EXPECT_EQ(p.capResolution(300).body, p.body);
    EXPECT_EQ(p.capResolution(0).body, p.body);
    EXPECT_EQ(p.capResolution(1).body->gridWidth, 1);
}

TEST(PatternInvert, FlipsTheScaleAndIsCached)
{
    RenderCacheScope scope;
    Pattern p = make(3, 1, {1, 0, 1048576}, "inv");
    p.body->depth = 1048576;
    Pattern i = p.invert();
    EXPECT_EQ(cells(i), (std::vector<float>{1048576, 0, 1}));
    EXPECT_TRUE(i.name.isEmpty());
    EXPECT_EQ(p.invert().body, i.body);
    EXPECT_EQ(Pattern("x").invert().body, nullptr);
}

TEST(PatternEdges, FloorAndRoundLowerTheRim)
{
    std::vector<float> v(25, 0.0f);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            v[size_t(x + 5 * y)] = 100;
    for (int kind = 0; kind < 2; ++kind) {
        Pattern p = make(5, 5, v);
        Pattern f = kind == 0 ? p.floorEdges() : p.roundEdges();
        EXPECT_NE(f.body, p.body);
        int ones = 0;
        for (float c : cells(f))
            ones += c == 1;
        EXPECT_EQ(ones, 8);
        EXPECT_EQ(at(f, 2, 2), 100);
        EXPECT_EQ(at(f, 0, 0), 0);
        EXPECT_EQ(at(p, 1, 1), 100) << "source untouched";
    }
    // On a grid filled to its border every border cell is rim.
    Pattern f = filled(3, 3, 100).floorEdges();
    EXPECT_EQ(cells(f), (std::vector<float>{1, 1, 1, 1, 100, 1, 1, 1, 1}));
}

TEST(PatternEdges, FloorStopsWhenItsThreadAsks)
{
    std::vector<float> v(40 * 30, 0.0f);
    for (int y = 2; y < 28; ++y)
        for (int x = 3; x < 37; ++x)
            v[size_t(x + 40 * y)] = 50;
    Pattern p = make(40, 30, v);
    const std::vector<float> floored = cells(p.floorEdges());
    // Asked and never told to stop: the same floor.
    int asked = 0;
    const std::function<bool()> never = [&] {
        ++asked;
        return false;
    };
    {
        PatternStop::Scope scope(&never);
        EXPECT_EQ(cells(p.floorEdges()), floored);
    }
    // At least once a row while copying and once a row while flooring.
    EXPECT_GE(asked, 2 * 30);
    // Told to stop in the copy or in the floor: no row more is worked.
    for (int at : {0, 10, 35, asked - 1}) {
        int n = 0;
        const std::function<bool()> stop = [&] { return n++ >= at; };
        PatternStop::Scope scope(&stop);
        p.floorEdges();
        EXPECT_LE(n - (at + 1), 2) << "stopped at question " << at;
    }
    // Out of the scope nobody asks.
    EXPECT_FALSE(PatternStop::requested());
    EXPECT_EQ(cells(p), v) << "source untouched";
}

TEST(PatternEdges, RoundLeavesReducedSourceAndRaisesDepth)
{
    std::vector<float> reduced(4, 50.0f);
    Pattern p = Pattern::makeReduced("r", 4, 4, reduced.data(), 1, 50);
    p.body->depth = 0;
    Pattern r = p.roundEdges();
    EXPECT_EQ(p.body->reduceShift, 1);
    EXPECT_EQ(r.body->reduceShift, 0);
    EXPECT_EQ(r.body->depth, 1);
    EXPECT_EQ(cells(r), (std::vector<float>{1, 1, 1, 1, 1, 50, 50, 1, 1, 50, 50, 1, 1, 1, 1, 1}));

    Pattern f = p.floorEdges();
    EXPECT_EQ(p.body->reduceShift, 0) << "floorEdges expands its source";
}

TEST(PatternTilt, FlatSourceGetsTheDropAsItsRise)
{
    Pattern p = filled(100, 50, 1000);
    p.body->resolution = 100;
    p.body->rise = 0.5f;
    p.body->depth = 1000;
    double depth = 0.25;
    Pattern t = p.tilt(45, 0, false, &depth);
    EXPECT_NE(t.body, p.body);
    EXPECT_EQ(t.body->depth, 1048576);
    EXPECT_NEAR(t.body->rise, 1.0, 1e-6); // tan 45 * 100 cells / 100 per inch
    EXPECT_EQ(depth, 0.25) << "a flat source keeps the depth";
    // Falling to the right: the left column is highest.
    EXPECT_FLOAT_EQ(at(t, 0, 0), 1048576.5f);
    EXPECT_FLOAT_EQ(at(t, 99, 0), 1.5f);
    EXPECT_GT(at(t, 10, 7), at(t, 11, 7));
}

TEST(PatternTilt, SlopedSourceKeepsDepthPerHeightUnit)
{
    // Heights 100 and 300 in two columns, tilted so the tilt adds 200 more.
    Pattern p = make(2, 1, {100, 300});
    p.body->depth = 1000;
    p.body->rise = 1.0f;
    p.body->resolution = 10;
    double depth = 0.5;
    // f = 1000 / 1 / 10 = 100 units per cell; tan = -2 raises the right
    // column by 2 * 100 relative to the left (pivot at the centre).
    Pattern t = p.tilt(-std::atan(2.0) * 180 / std::numbers::pi, 0, false, &depth);
    EXPECT_FLOAT_EQ(t.body->rise, 1.0f);
    EXPECT_NEAR(depth, 0.5 * 400 / 200, 1e-9);
    EXPECT_FLOAT_EQ(at(t, 0, 0), 1.5f);
    EXPECT_FLOAT_EQ(at(t, 1, 0), 1048576.5f);

    double capped = 1000;
    p.tilt(-std::atan(2.0) * 180 / std::numbers::pi, 0, false, &capped);
    EXPECT_EQ(capped, 999);
}

TEST(PatternTilt, MaskFallThroughLowersEverythingAndDropsWhatFallsBelow)
{
    Pattern p = make(3, 1, {1000, 500, 500});
    p.body->depth = 1000;
    p.body->rise = 1.0f;
    p.body->resolution = 1;
    double depth = 0.7;
    // tan 45 = 1, f = 1000: pivot at the left edge, each column 1000 lower,
    // so the two right cells fall below the lowest source height.
    Pattern t = p.tilt(45, 0, true, &depth);
    EXPECT_EQ(depth, 0.7) << "the depth is kept with the mask";
    EXPECT_FLOAT_EQ(at(t, 0, 0), 1048576.5f);
    EXPECT_FLOAT_EQ(at(t, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(at(t, 2, 0), 0.5f);
}

TEST(PatternTilt, DegenerateRangesGiveDefinedHeights)
{
    struct Case {
        const char* what;
        Pattern p;
        double ax, ay;
        bool mask;
    } cases[] = {
        {"single cell", make(3, 3, {0, 0, 0, 0, 40, 0, 0, 0, 0}), 20, 10, false},
        {"flat, no angle", filled(4, 4, 300), 0, 0, false},
        {"flat, no angle, masked", filled(4, 4, 300), 0, 0, true},
        {"no rise", filled(4, 4, 300), 30, 0, false},
    };
    cases[3].p.body->rise = 0;
    for (Case& c : cases) {
        Pattern t = c.p.tilt(c.ax, c.ay, c.mask, nullptr);
        for (float v : cells(t)) {
            EXPECT_FALSE(std::isnan(v)) << c.what;
            EXPECT_TRUE(v == 0 || v == 1048576.5f) << c.what << ": " << v;
        }
    }
}

TEST(PatternHalfCylinder, AlongEitherAxis)
{
    std::unique_ptr<Pattern> a(Pattern::createHalfCylinder(1.0, 2.0, Pattern::AlongWidth));
    ASSERT_TRUE(a && a->body && a->body->grid);
    EXPECT_EQ(a->name, "halfCylinder");
    EXPECT_EQ(a->body->gridWidth, 256);
    EXPECT_EQ(a->body->gridHeight, 128);
    EXPECT_FLOAT_EQ(a->body->rise, 0.5f);
    EXPECT_EQ(a->body->depth, 1048576);
    EXPECT_EQ(a->body->resolution, 128);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(at(*a, x, 64), 1048576);
    EXPECT_EQ(at(*a, 0, 0), std::trunc(std::sqrt(0.25 - 0.25) * 1048575 / 0.5) + 1);
    EXPECT_LT(at(*a, 5, 10), at(*a, 5, 40));

    std::unique_ptr<Pattern> b(Pattern::createHalfCylinder(1.0, 2.0, Pattern::AlongHeight));
    ASSERT_TRUE(b && b->body->grid);
    EXPECT_EQ(b->body->gridWidth, 128);
    EXPECT_EQ(b->body->gridHeight, 256);
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 128; x += 9)
            ASSERT_EQ(at(*b, x, y), at(*a, y, x));

    EXPECT_EQ(Pattern::createHalfCylinder(1.0, 2.0, Pattern::Axis(2)), nullptr);
    std::unique_ptr<Pattern> flat(Pattern::createHalfCylinder(0, 2.0, Pattern::AlongWidth));
    ASSERT_TRUE(flat && flat->body);
    EXPECT_EQ(flat->body->grid, nullptr);
}

TEST(PatternSetters, SetZDetachesExpandsAndRaisesDepth)
{
    std::vector<float> reduced(4, 5.0f);
    Pattern p = Pattern::makeReduced("z", 4, 4, reduced.data(), 1, 5);
    Pattern shared(p);
    p.setZ(1, 2, 99);
    EXPECT_NE(p.body, shared.body);
    EXPECT_EQ(p.body->reduceShift, 0);
    EXPECT_EQ(at(p, 1, 2), 99);
    EXPECT_EQ(p.body->depth, 99);
    EXPECT_EQ(shared.body->grid[0], 5) << "the other holder keeps its heights";
    p.setZ(0, 3);
    EXPECT_EQ(at(p, 0, 0), 3);
    EXPECT_EQ(p.body->depth, 99);

    const std::vector<float> before = cells(p);
    p.setZ(4, 0, 7);
    p.setZ(0, 4, 7);
    p.setZ(-1, 7);
    p.setZ(16, 7);
    EXPECT_EQ(cells(p), before) << "cells outside the grid are not written";

    Pattern none("n");
    none.setZ(0, 0, 1);
    none.setRise(1);
    none.setDepth(1);
    EXPECT_EQ(none.body, nullptr);
}

TEST(PatternSetters, RiseAndDepthReachEveryHolder)
{
    Pattern p = filled(2, 2, 1);
    Pattern shared(p);
    p.setRise(0.8f);
    p.setDepth(77);
    EXPECT_EQ(shared.body, p.body);
    EXPECT_FLOAT_EQ(shared.body->rise, 0.8f);
    EXPECT_EQ(shared.body->depth, 77);
}

} // namespace patternscaletest
