// The program's one rounding rule for grids, pixels and fixed point: half away
// from zero (add 0.5 to a non-negative value, subtract it from a negative one,
// truncate).
#pragma once

namespace TykMath {

inline int roundHalfAway(double v)
{
    return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5);
}

} // namespace TykMath
