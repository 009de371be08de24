// The bounds every profile fill keeps to: a fill allocates only for a grid
// it has checked, whatever sizes a damaged record carries.
#pragma once

namespace ShapeLimits {

// The most cells a fill's working grid may have: 2^27 (1 GiB of doubles).
constexpr long long MaxCells = 1LL << 27;

inline bool fits(long long width, long long height)
{
    return width > 0 && height > 0 && width <= MaxCells && height <= MaxCells && width * height <= MaxCells;
}

// The reduction level of a step: floor(log2 step).
inline int level(int step)
{
    int n = 0;
    while (step > 1) {
        step >>= 1;
        ++n;
    }
    return n;
}

} // namespace ShapeLimits
