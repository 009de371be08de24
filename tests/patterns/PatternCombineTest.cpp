// Placing two patterns into one blended grid, and tracing a pattern's shape
// back into outlines.
#include "ReliefGrid.h"

#include "geometry/PathList.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace patterncombinetest {

namespace {

using ReliefGrid::cells;
using ReliefGrid::make;

} // namespace

TEST(PatternCombine, PlainTypeAtFullStrengthReplaces)
{
    Pattern base = make(2, 2, {10, 20, 30, 0}, "base");
    Pattern over = make(2, 1, {300, 0}, "over");
    // The result is 4 x 3, with base at column 0, row 0 and over at column 1, row 1. There 300
    // replaces the 0 of base; at full strength it is kept whole and not cut to its low byte.
    Pattern c = base.combine(over, 4, 3, 0, 0, 1, 1, Blender::Normal, 1.0f);
    EXPECT_EQ(c.name, "base");
    EXPECT_EQ(cells(c), (std::vector<float>{
                            10,
                            20,
                            0,
                            0, //
                            30,
                            300,
                            0,
                            0, //
                            0,
                            0,
                            0,
                            0,
                        }));
    EXPECT_EQ(c.body->depth, 300);
}

TEST(PatternCombine, BlendingWorksOnTheLowEightBits)
{
    // 356 and 612 carry 100 and 100 in their low bytes; factor 0.5 of the
    // plain mode gives trunc(100 * 0.5 + 0.5 * 100).
    Pattern base = make(1, 1, {356});
    Pattern over = make(1, 1, {612});
    Pattern half = base.combine(over, 1, 1, 0, 0, 0, 0, Blender::Normal, 0.5f);
    EXPECT_EQ(half.body->grid[0], 100);
    // The depth is that of the higher source, not of the blended cell, which is only 100.
    EXPECT_EQ(half.body->depth, 612);

    // Both heights are below 256, so taking the low byte leaves them alone and the result must
    // equal what the blender gives for 50 and 60.
    Pattern added = make(1, 1, {50}).combine(make(1, 1, {60}), 1, 1, 0, 0, 0, 0, Blender::Add, 1.0f);
    EXPECT_EQ(added.body->grid[0], Blender::blendPixel(50, 60, Blender::Add, 1.0f));
}

TEST(PatternCombine, CellsOutsideAreSkippedAndEmptyResultHasDepthOne)
{
    Pattern base = make(2, 2, {5, 6, 7, 8});
    // Shifted by -1 in both directions, only the last cell of the first copy, 8, stays inside and
    // lands at 0,0. The second copy, shifted by +1, leaves only its first cell, 5, at 1,1.
    Pattern c = base.combine(base, 2, 2, -1, -1, 1, 1, Blender::Normal, 1.0f);
    EXPECT_EQ(cells(c), (std::vector<float>{8, 0, 0, 5}));
    EXPECT_EQ(c.body->depth, 8);

    // Two patterns without bodies still give a grid of the requested size. Its depth is 1 rather
    // than 0.
    Pattern none = Pattern("a").combine(Pattern("b"), 3, 3, 0, 0, 0, 0, Blender::Normal, 1.0f);
    ASSERT_NE(none.body, nullptr);
    EXPECT_EQ(none.body->depth, 1);
    EXPECT_EQ(none.body->gridWidth, 3);
}

TEST(PatternCombine, VectorBodiesAreNotCombined)
{
    Pattern base = make(2, 2, {1, 1, 1, 1});
    Pattern outline = make(2, 2, {1, 1, 1, 1});
    outline.body->renderMode = Pattern::Centerline;
    // One vector body on either side is enough to stop the blend. The caller then gets the body of
    // the pattern it called, shared and at its old size, not a 4 x 4 grid.
    EXPECT_EQ(base.combine(outline, 4, 4, 0, 0, 0, 0, Blender::Normal, 1).body, base.body);
    EXPECT_EQ(outline.combine(base, 4, 4, 0, 0, 0, 0, Blender::Normal, 1).body, outline.body);
}

TEST(PatternTrace, OutlineOfABlockWithMarginAndOffset)
{
    std::vector<float> v(25, 0.0f);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            v[size_t(x + 5 * y)] = 9;
    Pattern p = make(5, 5, v);
    PathList plain = p.trace(0, 0, 0);
    ASSERT_EQ(plain.count(), 1);
    const Path* outline = plain.at(0);
    EXPECT_TRUE(outline->isClosed());
    // Eight is the number of cells on the rim of the block; its perimeter counted in cell sides
    // would be 12.
    EXPECT_EQ(outline->stepCount(), 8) << "around the 3 x 3 block";

    PathList grown = p.trace(2, 0, 0);
    PathList moved = p.trace(2, 10, 20);
    ASSERT_EQ(grown.count(), 1);
    ASSERT_EQ(moved.count(), 1);
    // The offset is compared between two traces with the same margin, so the check does not depend
    // on where the margin puts the starting point.
    EXPECT_EQ(moved.at(0)->startX(), grown.at(0)->startX() + 10);
    EXPECT_EQ(moved.at(0)->startY(), grown.at(0)->startY() + 20);
    EXPECT_EQ(moved.at(0)->stepCount(), grown.at(0)->stepCount());

    EXPECT_TRUE(Pattern("none").trace(1, 0, 0).isEmpty());
    // A grid of zeros has no shape to follow, so it gives an empty list just as a missing body
    // does.
    EXPECT_TRUE(make(3, 3, std::vector<float>(9, 0.0f)).trace(1, 0, 0).isEmpty());
}

TEST(PatternTrace, ReducedBodyIsExpandedFirst)
{
    std::vector<float> reduced(4, 3.0f);
    Pattern p = Pattern::makeReduced("r", 4, 4, reduced.data(), 1, 3);
    PathList paths = p.trace(1, 0, 0);
    // The expansion happens in the source itself, so p stays at full resolution after the trace.
    EXPECT_EQ(p.body->reduceShift, 0);
    EXPECT_EQ(paths.count(), 1);
}

} // namespace patterncombinetest
