// A position of the older-line machine in encoder counts: x along the board
// feed, y across the carriage, z the head height growing down into the board.
#pragma once

#include <cstdint>

namespace KT {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    int32_t& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    int32_t operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace KT
