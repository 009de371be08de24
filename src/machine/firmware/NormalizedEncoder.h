// Rescales per-axis encoder counts to the finest axis resolution, so the
// motion planner works in equal units on every axis.
#pragma once

#include "machine/stream/Point.h"

class NormalizedEncoder {
public:
    static void init(const HB2::Point<float>& encodersPerInch);
    // Truncated toward zero; a component past the int range saturates and
    // marks the run fatal (Debug::fatal).
    static HB2::Point<int> machineToNormalized(const HB2::Point<int>& counts);
    static HB2::Point<int> normalizedToMachine(const HB2::Point<int>& counts);
    static HB2::Point<float> normalizedLimits(const HB2::Point<float>& limits);

    static inline HB2::Point<float> s_machineEncodersPerInch;
    static inline float s_maxEncodersPerInch = 0;
    // The per-axis factors of the two conversions, made by init() (the
    // planner converts every point).
    static inline HB2::Point<float> s_toNormalized;
    static inline HB2::Point<float> s_toMachine;
};
