/*
 * Holds the one calibration in force and converts inches to axis counts with it. Until a record
 * has been accepted the counts per inch are zero, and inchesToCounts answers 0.
 */
#include "machine/firmware-kt/Config.h"

#include <cmath>

namespace KT {

Config config;

StoredConfig defaultStoredConfig()
{
    return StoredConfig{38450, 6580, 6580, 60, 0, true};
}

bool Stored2Config(const StoredConfig& record)
{
    // Tested before anything is written, so a refused record leaves the calibration in force as it
    // was and no reciprocal divides by zero.
    if (record.xEncPerInch <= 0 || record.yEncPerInch <= 0 || record.zEncPerInch <= 0)
        return false;
    config.xEncPerInch = record.xEncPerInch;
    config.yEncPerInch = record.yEncPerInch;
    config.zEncPerInch = record.zEncPerInch;
    config.xInchPerEnc = 1.0f / float(record.xEncPerInch);
    config.yInchPerEnc = 1.0f / float(record.yEncPerInch);
    config.zInchPerEnc = 1.0f / float(record.zEncPerInch);
    config.yBacklash = record.yBacklash;
    config.zBacklash = record.zBacklash;
    config.backlashQueue = record.backlashQueue;
    return true;
}

int32_t inchesToCounts(int axis, float inches)
{
    const int32_t perInch = axis == 0 ? config.xEncPerInch : axis == 1 ? config.yEncPerInch : config.zEncPerInch;
    const float counts = float(perInch) * inches;
    // NaN passes both range tests below and its cast would be undefined. An ordinary 0.5 inch on X
    // gives 19225 counts.
    if (std::isnan(counts))
        return 0;
    if (counts >= float(kMaxCounts))
        return kMaxCounts;
    if (counts <= -float(kMaxCounts))
        return -kMaxCounts;
    return int32_t(counts);
}

void LoadConfig(bool quiet)
{
    (void)quiet; // nothing is shown either way: there is no display
    Stored2Config(defaultStoredConfig());
}

} // namespace KT
