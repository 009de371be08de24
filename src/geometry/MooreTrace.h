// Traces the outlines of marked raster cells, or the curves at a fixed
// distance around them, into raster paths by Moore-neighbour stepping.
#pragma once

#include "geometry/PathList.h"

// Bits of a tracing cell.
enum MooreCell : unsigned short {
    MooreForeground = 1,
    MooreBlocked = 2,
    MooreFirstLap = 4,
    MoorePath = 8,
};

// Cells whose value is not 0, on a copy with a margin of radius cells on every
// side (so points come out shifted by radius; ox, oy must allow for that).
// maxPaths 0 traces nothing; a negative limit never runs out.
PathList mooreTrace(const float* values, int w, int h, int radius, int ox, int oy, int maxPaths);
// Each value, truncated toward zero, taken as the cell's bits (no margin).
PathList mooreTrace2(float* values, int w, int h, int radius, int ox, int oy, int maxPaths);
// The caller's grid, traced in place: the lap and path bits stay set.
PathList mooreTrace2(unsigned short* cells, int w, int h, int radius, int ox, int oy, int maxPaths);
