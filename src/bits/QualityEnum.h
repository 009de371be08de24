// The carving qualities of a bit's feed schedules and of a compiled machine
// program: the value indexes a bit's four carve schedules directly.
#pragma once

enum QualityEnum : unsigned char {
    QUALITY_DRAFT = 0,
    QUALITY_GOOD = 1,
    QUALITY_BEST = 2,
    QUALITY_OPTIMAL = 3,
    QUALITY_DEFAULT = 4,
};

// The carve schedules a bit keeps: one per quality from Draft to Optimal.
constexpr int QUALITY_CARVE_COUNT = 4;
