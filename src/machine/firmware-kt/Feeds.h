// Feed velocities of the older-line firmware's cuts, in 1/256 inch per second:
// the raster rule by depth and depth change, the vector rule by the volume the
// bit removes, and the per-depth vector table built from the current bit.
#pragma once

#include <cstdint>

namespace KT {

extern const int32_t cutVelTable[8];
extern const int32_t cleanVelTable[6];
extern const int32_t variableVelTable[5];

// The current bit's velocity code picks the entries; an index past a table
// takes its last entry.
int32_t cutVelocity(uint16_t code);
int32_t cleanVelocity(uint16_t code);
int32_t variableVelocity(uint16_t code, int quality);

// Raster feed for a move from depth `from` to depth `to` (1/256 inch) at the
// current quality with the current bit.
int32_t bitRstrVel(bool slow, int32_t from, int32_t to);
// Vector feed for a cut removing `volume` with the current bit.
int32_t bitVectVel(float volume);

// Vector velocity by depth: entry i belongs to a cut i / stepsPerInch deep.
extern int64_t velArray[128];
// Fills velArray for the current bit; does nothing when bit, floor and cap
// are those it was last built for.
void calcVelArray(int stepsPerInch, long floor, long cap);

// Forgets what velArray was built for.
void resetFeeds();

} // namespace KT
