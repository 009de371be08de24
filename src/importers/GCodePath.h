// One cutting path read back from G-code: where it starts, its pieces in
// cutting order, how deep it goes, the tool that cut it, its box in board
// inches and the hash by which repeated passes over it are recognised.
#pragma once

#include "importers/GCodeSegment.h"

#include <cstdint>
#include <vector>

struct GCodePath {
    // The last segment ends within 0.0001 in of the start in X and in Y.
    bool closed = false;
    // No segments, but into the material: a drilled hole at the start point.
    bool plunge = false;
    double maxDepth = 0; // deepest point below the stock top, never negative
    int32_t tool = -1;   // the tool of the move that opened the path; -1 when none was named
    double startX = 0, startY = 0;
    std::vector<GCodeSegment> segments;
    // The start point, every segment end and the axis-extreme points of every
    // arc's sweep: what the path covers, for the board size and the margin.
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    uint64_t fingerprint = 0; // of the outline's shape and position, see GCodeVectorSink

    void include(double x, double y)
    {
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
};
