// Grid neighbours: the eight directions at the edges and corners of a grid,
// opposites, neighbour tests and steps.
#include "curves/Indexer.h"

#include <gtest/gtest.h>

TEST(Indexer, NeighboursOnASmallGrid)
{
    // 0 1 2
    // 3 4 5
    // 6 7 8
    const Indexer g(3, 3);
    struct Case {
        int index;
        Indexer::Neighbors direction;
        int expected;
    };
    // Cells count along the rows, and -1 means no cell lies that way. Plain index arithmetic would
    // miss the edges: left of 3 would be 2, the end of the row above, and left of 9 would be 8, a
    // real cell, although 9 itself is outside the grid.
    const Case cases[] = {
        {4, Indexer::TopLeft, 0},      {0, Indexer::Top, -1},         {2, Indexer::Right, -1},
        {8, Indexer::BottomRight, -1}, {4, Indexer::Left, 3},         {4, Indexer::Right, 5},
        {4, Indexer::Top, 1},          {4, Indexer::Bottom, 7},       {4, Indexer::TopRight, 2},
        {4, Indexer::BottomLeft, 6},   {4, Indexer::BottomRight, 8},  {3, Indexer::Left, -1},
        {3, Indexer::TopLeft, -1},     {5, Indexer::BottomRight, -1}, {6, Indexer::Bottom, -1},
        {6, Indexer::TopRight, 4},     {9, Indexer::Left, -1},        {2, Indexer::BottomLeft, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.neighborOf(c.index, c.direction), c.expected) << c.index << " dir " << int(c.direction);
    EXPECT_EQ(g.leftOf(1), 0);
    EXPECT_EQ(g.bottomOf(5), 8);
}

TEST(Indexer, OppositesSwapInPairs)
{
    const Indexer g(3, 3);
    // Indexed by the enumerator's value, so the pairs are 0-1, 2-3, 4-7 and 5-6. Reordering the
    // enumerators breaks this table.
    const int expected[8] = {1, 0, 3, 2, 7, 6, 5, 4};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(int(g.oppositeNeighborOf(Indexer::Neighbors(d))), expected[d]);
    EXPECT_EQ(g.oppositeNeighborOf(Indexer::Neighbors(5)), Indexer::BottomLeft);
}

TEST(Indexer, NeighbourTestsAndSteps)
{
    // Four wide and three high, so 5 sits in column 1, row 1, and 10 in column 2, row 2.
    const Indexer g(4, 3);
    EXPECT_TRUE(g.areNeighbors(5, 0));
    EXPECT_TRUE(g.areNeighbors(5, 10));
    EXPECT_FALSE(g.areNeighbors(3, 4)); // the end of one row and the start of the next
    EXPECT_FALSE(g.areNeighbors(5, 5));
    EXPECT_TRUE(g.areHorizontalNeighbors(4, 5));
    EXPECT_FALSE(g.areHorizontalNeighbors(3, 4));
    EXPECT_TRUE(g.areVerticalNeighbors(1, 5));
    EXPECT_FALSE(g.areVerticalNeighbors(1, 6));
    EXPECT_TRUE(g.areDiagonalNeighbors(0, 5));
    EXPECT_FALSE(g.areDiagonalNeighbors(4, 5));
    // A step is target minus origin, with y growing downwards.
    EXPECT_EQ(g.toNeighbor(5, 0).x, -1);
    EXPECT_EQ(g.toNeighbor(5, 0).y, -1);
    EXPECT_EQ(g.toNeighbor(5, 8).x, -1);
    EXPECT_EQ(g.toNeighbor(5, 8).y, 1);
    EXPECT_EQ(g.toNeighbor(5, 9).x, 0);
    EXPECT_EQ(g.toNeighbor(5, 9).y, 1);
    // Cell 7 is three columns away from 0, so there is no single step and the result is zero in
    // both axes.
    EXPECT_EQ(g.toNeighbor(0, 7).x, 0);
    EXPECT_EQ(g.toNeighbor(0, 7).y, 0);
}

TEST(IndexerDeathTest, ABadDirectionStopsTheProgram)
{
    const Indexer g(3, 3);
    // The values 8 and -1 lie just outside the valid range 0 to 7. The death check runs each call
    // in a child process, so the stop does not end the test run.
    EXPECT_DEATH(g.neighborOf(4, Indexer::Neighbors(8)), "Bad Neighbor!");
    EXPECT_DEATH(g.oppositeNeighborOf(Indexer::Neighbors(-1)), "Bad Neighbor!");
}
