// Allocation of relief height grids, refused past what a pattern can index,
// and the clamps the relief code shares.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>

// Whether a grid of w x h cells is past what a pattern can index: every cell
// index must fit a signed 32-bit integer, so 2^31 cells or more.
inline bool tooManyPatternCells(long long w, long long h)
{
    return w * h >= (1LL << 31);
}

// Whether a coordinate of an outline lies within what a pattern can hold:
// the outline's box becomes the pattern's sides and, for raster text, the
// corners of its grid, all ints. A value past 2^29 or not finite is no
// outline a writer made.
inline bool withinOutlineReach(double v)
{
    return std::abs(v) < double(1 << 29);
}

// An uninitialised grid of w x h floats (free with std::free), or null: for a
// side of 0 or less, for 2^31 cells or more (logged), or when memory runs out
// (logged with a memory report). Never throws.
float* allocPatternData(int w, int h, const char* tag);

// The same, every cell 0. Large grids come as fresh pages the system hands
// out zeroed, so they are never cleared by hand: their first touch is their
// writer's, on whichever thread writes them.
float* allocZeroedPatternData(int w, int h, const char* tag);

// Releases with std::free what allocPatternData or malloc gave.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
// Owns a malloc'd float grid, such as allocPatternData gives.
using PatternGrid = std::unique_ptr<float, MallocFree>;

// The smaller of v and full scale (1048576).
float bounds(float v);
// low below low, high at or above high, else v.
int bounds(int v, int low, int high);
