// Raster carving of the older-line firmware: a relief pattern is carved in
// parallel lines across the board feed, each line swept back and forth until
// every sample on it is at depth, never taking more than about 1/8 inch at a
// time below what is already removed there.
#pragma once

#include "machine/firmware-kt/Point.h"

#include <cstdint>
#include <vector>

namespace KT {

class FileUtil;

// Results of the row reader besides 0 and the program's read results.
constexpr int kRasterCorrupt = 9; // a row or header that does not check out
constexpr int kRowOutside = 1;    // a row start outside the program

// Decodes one row of `count` samples from the pattern's read position into
// `out`, each raw sample scaled by depth / maxHeight; `raw`, when given,
// receives the raw samples. 0, kRasterCorrupt, or a read result.
int decodeRow(FileUtil& file, int count, int16_t* out, int32_t depth, uint16_t maxHeight,
              std::vector<uint16_t>* raw = nullptr);
// Reads one row, again from its start after a failure, three attempts in all.
int readRow(FileUtil& file, int count, int16_t* out, int32_t depth, uint16_t maxHeight);

// The stepover between lines in inches at a quality for a bit radius.
double rasterStepover(int quality, float radius);

// Carves the pattern whose data starts at the program's read position.
// origin: program zero (X, Y) and the base Z; start: the pattern's corner
// with its top Z; size: extents in counts and the depth.
int CarveRasterPattern(FileUtil& program, unsigned short flags, Point origin, Point start, Point size,
                       int thicknessCounts, long rotaryFactor);

// The depths the current and the previous line were cut to, in 64-count units.
extern std::vector<uint8_t> lineDepthMap;
extern std::vector<uint8_t> prevLineDepthMap;

// Everything of the raster carving back to power-up.
void resetRaster();

} // namespace KT
