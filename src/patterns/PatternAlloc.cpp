// Grid allocation of relief patterns.
#include "patterns/PatternAlloc.h"

#include "core/LogStream.h"
#include "core/MemoryStatus.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

float* allocGrid(int w, int h, const char* tag, bool zeroed)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    const long long cells = static_cast<long long>(w) * h;
    if (tooManyPatternCells(w, h)) {
        logPrintf("%s: %d x %d is %lld cells -- more than a pattern can index; refused\n", tag, w, h, cells);
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(cells) * sizeof(float);
    auto* grid = static_cast<float*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!grid) {
        logPrintf("%s: out of memory for %d x %d (%lld MB)\n", tag, w, h, cells * 4 / (1 << 20));
        logMemory("pattern allocation failed");
        return grid;
    }
#if defined(MADV_HUGEPAGE)
    // A large grid is written through once at full speed; on 4 KiB pages the
    // faults cost more than the writing. Huge pages where the system offers
    // them on request; without them the grid is the same, only slower.
    constexpr size_t hugeFrom = size_t(8) << 20;
    if (bytes >= hugeFrom) {
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(grid) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(grid) + bytes) & ~(page - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return grid;
}

} // namespace

float* allocPatternData(int w, int h, const char* tag)
{
    return allocGrid(w, h, tag, false);
}

float* allocZeroedPatternData(int w, int h, const char* tag)
{
    return allocGrid(w, h, tag, true);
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
