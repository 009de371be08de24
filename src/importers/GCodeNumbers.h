// Numbers of a G-code program made safe: decimal text to a finite double,
// and doubles to 32-bit integers only when they fit (a G-code word can hold
// any number of digits).
#pragma once

#include <cmath>
#include <cstdint>

namespace GCodeNumbers {

// The decimal text [sign] digits-and-points as a double: 0 for text that
// does not convert (two points, a sign alone) and for a value that is not
// finite.
double parse(const char* begin, const char* end);

// floor(v) as a 32-bit integer; false (and no change) when v is not finite
// or lies outside the 32-bit range.
inline bool floorToInt32(double v, int32_t* out)
{
    const double f = std::floor(v);
    if (!(f >= -2147483648.0 && f <= 2147483647.0))
        return false;
    *out = int32_t(f);
    return true;
}

// Rounded half up.
inline bool roundToInt32(double v, int32_t* out)
{
    return floorToInt32(v + 0.5, out);
}

// A 64-bit count as a 32-bit field, held at the largest value.
inline int32_t saturated(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

} // namespace GCodeNumbers
