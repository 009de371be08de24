// One servo tick (one millisecond) of planned motion, as the motion planner
// hands it to the servo loop.
#pragma once

#include "machine/stream/Point.h"

#include <cstdint>

struct ServoPoint {
    // The machine comes to rest on this point.
    static constexpr uint16_t FLAG_STOP = 0x1000;
    // A pause holds on this point.
    static constexpr uint16_t FLAG_PAUSE = 0x2000;

    HB2::Point<int> pos; // machine encoder counts
    float velocity = 0;
    float power = 0; // laser power
    uint16_t flags = 0;
};
