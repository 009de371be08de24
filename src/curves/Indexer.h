// Neighbour arithmetic on a grid of cells stored row by row (row 0 on top):
// the index of a cell's neighbour in each of eight directions, -1 off the grid.
#pragma once

#include "geometry/Vector2d.h"

class Indexer {
public:
    enum Neighbors {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
        TopLeft = 4,
        TopRight = 5,
        BottomLeft = 6,
        BottomRight = 7,
    };

    Indexer(int w, int h) : width(w), height(h) {}

    // A direction outside the eight stops the program: callers only pass their own constants.
    int neighborOf(int index, Neighbors direction) const;
    int leftOf(int index) const { return neighborOf(index, Left); }
    int rightOf(int index) const { return neighborOf(index, Right); }
    int topOf(int index) const { return neighborOf(index, Top); }
    int bottomOf(int index) const { return neighborOf(index, Bottom); }
    int topLeftOf(int index) const { return neighborOf(index, TopLeft); }
    int topRightOf(int index) const { return neighborOf(index, TopRight); }
    int bottomLeftOf(int index) const { return neighborOf(index, BottomLeft); }
    int bottomRightOf(int index) const { return neighborOf(index, BottomRight); }
    Neighbors oppositeNeighborOf(Neighbors direction) const;

    bool areNeighbors(int a, int b) const;
    bool areHorizontalNeighbors(int a, int b) const;
    bool areVerticalNeighbors(int a, int b) const;
    bool areDiagonalNeighbors(int a, int b) const;
    // The step from a to b (column and row difference), (0, 0) when they are not neighbours.
    TykMath::Vector2d toNeighbor(int a, int b) const;

    int width;
    int height;
};
