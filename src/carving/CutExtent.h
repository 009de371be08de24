// What a compiled cut-out gathers while walking its path: the box of the path
// and the depth bounds the face and the opposite face hold under the bit's
// disc around it, for the program builder's through cut.
#pragma once

#include "carving/CarvingBoard.h"

#include <vector>

struct CutExtent {
    // The disc of the radius (a cell is inside when i² + j² ≤ r²).
    CutExtent(CarvingBoard* board, int face, int radius);

    CarvingBoard* board;
    int face;
    // 3 for face 0, otherwise 0; stored upside down (row h - 1 - y).
    int opposite;
    int radius;
    int width;
    int height;
    // Depth bounds in sixteenths.
    float faceLow = 0;
    float faceHigh = 0;
    float oppositeLow = 0;
    float oppositeHigh = 0;
    // The path's box, whole units.
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    // The disc row by row: row j (index j + radius) spans i = -w .. w.
    std::vector<int> halfWidth;
    // Cells i = from .. to of row j about a disc's centre.
    struct DiscPiece {
        int row;
        int from;
        int to;
    };
    // For a disc one step from the one before (by dx, dy, each -1 .. 1;
    // index (dy + 1) * 3 + dx + 1): the cells of its rows that the one
    // before did not cover, in the order of the rows.
    std::vector<DiscPiece> stepPieces[9];
    bool firstCell = true;
    bool firstPoint = true;
    // The centre of the disc read last: the bounds are a minimum and a
    // maximum, so a cell under the previous disc need not be read again.
    bool hasLast = false;
    int lastX = 0;
    int lastY = 0;
    // The cells still to read as runs of the face's rows, the board reading
    // many at a time; the opposite face's (flipped) runs and the depths read
    // are made room for here.
    std::vector<CellRun> faceRuns;
    std::vector<CellRun> flippedRuns;
    std::vector<float> depths;
    // Per row, the index in faceRuns of its last two runs (-1: none): a run
    // that continues one of them joins it.
    std::vector<int> rowRuns;
    // Runs kept as the cells came, none joined: the bounds then take the
    // depths in the order of a cell-by-cell read, which only a NaN among
    // them tells apart.
    bool inOrder = false;
    // A NaN was met among joined runs: the bounds may differ from an
    // in-order read's.
    bool unordered = false;
};

// Grows the extent by the path cell (x, y): adds the cells of its disc that
// the previous cell's disc did not cover. The depth bounds take them in when
// they are read: in batches, and by readCutExtent.
void extendCutExtent(CutExtent& extent, int x, int y);
// Reads the cells added since the last read into the depth bounds.
void readCutExtent(CutExtent& extent);
