// Grid allocation of relief patterns.
#include "patterns/PatternAlloc.h"

#include "core/LogStream.h"
#include "core/MemoryStatus.h"

#include <cstdlib>

float* allocPatternData(int w, int h, const char* tag)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    const long long cells = static_cast<long long>(w) * h;
    if (tooManyPatternCells(w, h)) {
        logPrintf("%s: %d x %d is %lld cells -- more than a pattern can index; refused\n", tag, w, h, cells);
        return nullptr;
    }
    auto* grid = static_cast<float*>(std::malloc(static_cast<size_t>(cells) * sizeof(float)));
    if (!grid) {
        logPrintf("%s: out of memory for %d x %d (%lld MB)\n", tag, w, h, cells * 4 / (1 << 20));
        logMemory("pattern allocation failed");
    }
    return grid;
}

float bounds(float v)
{
    return v < 1048576.0f ? v : 1048576.0f;
}

int bounds(int v, int low, int high)
{
    if (v < low)
        return low;
    if (v >= high)
        return high;
    return v;
}
