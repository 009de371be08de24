// Float-to-count conversions of the motion code that cannot overflow. A
// program's sizes, coordinates and feeds arrive as floats; a value that is
// no number or lies past what the counters hold is refused, never cast.
#pragma once

#include <climits>

namespace CountCast {

// Truncated toward zero into `out`; false (out untouched) for NaN, an
// infinity or a value past the int range. 2^31 is exact as a float, and
// every float in [-2^31, 2^31) truncates into an int.
inline bool toInt(float value, int& out)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return false;
    out = int(value);
    return true;
}

// The same, saturated: NaN gives 0, a value past the range the nearest
// end. For conversions whose inputs the callers have bounded already;
// `fitted` reports whether the value fitted.
inline int toIntSaturated(float value, bool* fitted = nullptr)
{
    int out = 0;
    const bool ok = toInt(value, out);
    if (!ok)
        out = value > 0 ? INT_MAX : value < 0 ? INT_MIN : 0;
    if (fitted)
        *fitted = ok;
    return out;
}

} // namespace CountCast
