// The older-line machine's calibration: counts per inch of each axis and the
// backlash values. The emulation always runs with the built-in defaults.
#pragma once

#include <cstdint>

namespace KT {

// The calibration as a machine stores it.
struct StoredConfig {
    int32_t xEncPerInch;
    int32_t yEncPerInch;
    int32_t zEncPerInch;
    int32_t yBacklash; // counts
    int32_t zBacklash; // counts
    bool backlashQueue;
};

// The calibration in force, with the reciprocals the firmware multiplies by.
struct Config {
    int32_t xEncPerInch = 0;
    int32_t yEncPerInch = 0;
    int32_t zEncPerInch = 0;
    float xInchPerEnc = 0.0f;
    float yInchPerEnc = 0.0f;
    float zInchPerEnc = 0.0f;
    int32_t yBacklash = 0;
    int32_t zBacklash = 0;
    bool backlashQueue = false;
};

extern Config config;

// Longest travel the firmware converts to counts, either way: a length of
// about 1700 inches on X, far beyond any board, yet small enough that a
// board size from a damaged program can neither overflow the position
// arithmetic nor keep the planner busy for long.
constexpr int32_t kMaxCounts = 1 << 26;

// Inches to counts on an axis (0 X, 1 Y, 2 Z), truncated toward zero and
// held to ±kMaxCounts.
int32_t inchesToCounts(int axis, float inches);
// A count held to ±kMaxCounts.
inline int32_t clampCounts(int64_t counts)
{
    return int32_t(counts > kMaxCounts ? kMaxCounts : counts < -kMaxCounts ? -kMaxCounts : counts);
}

// The built-in default calibration.
StoredConfig defaultStoredConfig();

// Copies a stored calibration into `config` and computes the reciprocals;
// false for a record with a count per inch that is not positive.
bool Stored2Config(const StoredConfig& record);

// Loads the built-in default calibration; `quiet` shows nothing (the
// emulation has no display to show it on).
void LoadConfig(bool quiet);

} // namespace KT
