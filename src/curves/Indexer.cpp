// Grid neighbours for the region masks and the compiler's region code.
#include "curves/Indexer.h"

#include "geometry/Fatal.h"

int Indexer::neighborOf(int index, Neighbors direction) const
{
    static constexpr int dc[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static constexpr int dr[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    if (int(direction) < 0 || int(direction) > 7)
        tykFatal("Bad Neighbor!");
    // A zero width stops here, before the divisions below.
    if (index < 0 || width <= 0 || index >= width * height)
        return -1;
    const int c = index % width + dc[direction];
    const int r = index / width + dr[direction];
    // Column and row are checked apart: on a 4 by 3 grid the right neighbour of 7 has column 4 and
    // gives -1, not 8, the first cell of the next row.
    if (c < 0 || c >= width || r < 0 || r >= height)
        return -1;
    return r * width + c;
}

Indexer::Neighbors Indexer::oppositeNeighborOf(Neighbors direction) const
{
    // In the order of the enum, so each entry undoes the step that neighborOf takes for its index.
    static constexpr Neighbors opposite[8] = {Right,       Left,       Bottom,   Top,
                                              BottomRight, BottomLeft, TopRight, TopLeft};
    if (int(direction) < 0 || int(direction) > 7)
        tykFatal("Bad Neighbor!");
    return opposite[direction];
}

// A negative b must not match, because -1 is also neighborOf's answer off the grid.
bool Indexer::areNeighbors(int a, int b) const
{
    for (int d = 0; d < 8; ++d)
        if (b >= 0 && neighborOf(a, Neighbors(d)) == b)
            return true;
    return false;
}

bool Indexer::areHorizontalNeighbors(int a, int b) const
{
    return a >= 0 && (leftOf(b) == a || rightOf(b) == a);
}

bool Indexer::areVerticalNeighbors(int a, int b) const
{
    return a >= 0 && (topOf(b) == a || bottomOf(b) == a);
}

bool Indexer::areDiagonalNeighbors(int a, int b) const
{
    return a >= 0 &&
           (topLeftOf(b) == a || topRightOf(b) == a || bottomLeftOf(b) == a || bottomRightOf(b) == a);
}

TykMath::Vector2d Indexer::toNeighbor(int a, int b) const
{
    if (!areNeighbors(a, b))
        return {0, 0};
    // Columns grow to the right and rows downwards: with width 4, from 5 to 10 gives (1, 1).
    return {double(b % width - a % width), double(b / width - a / width)};
}
