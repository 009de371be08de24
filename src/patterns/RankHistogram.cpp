#include "patterns/RankHistogram.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t words0 = RankHistogram::capacity / 64;
constexpr uint32_t words1 = words0 / 64;

} // namespace

RankHistogram::RankHistogram() : counts(capacity, 0), level0(words0, 0) {}

void RankHistogram::clear(uint32_t used)
{
    used = std::min(used, capacity);
    std::fill(counts.begin(), counts.begin() + used, uint16_t(0));
    std::fill(level0.begin(), level0.begin() + (used + 63) / 64, uint64_t(0));
    std::memset(level1, 0, sizeof(level1));
    level2 = 0;
    cursor = 0;
    below = 0;
}

uint32_t RankHistogram::firstFrom(uint32_t i) const
{
    uint32_t w0 = i / 64;
    if (const uint64_t bits = level0[w0] & (~uint64_t(0) << (i % 64)))
        return w0 * 64 + uint32_t(std::countr_zero(bits));
    // The next occupied word of level 0, found through level 1 and 2.
    ++w0;
    uint32_t w1 = w0 / 64;
    uint64_t bits1 = w0 < words0 ? level1[w1] & (~uint64_t(0) << (w0 % 64)) : 0;
    if (!bits1) {
        ++w1;
        const uint64_t bits2 = w1 < words1 ? level2 & (~uint64_t(0) << w1) : 0;
        if (!bits2)
            return UINT32_MAX;
        w1 = uint32_t(std::countr_zero(bits2));
        bits1 = level1[w1];
    }
    w0 = w1 * 64 + uint32_t(std::countr_zero(bits1));
    return w0 * 64 + uint32_t(std::countr_zero(level0[w0]));
}

uint32_t RankHistogram::lastUpTo(uint32_t i) const
{
    uint32_t w0 = i / 64;
    const int shift = 63 - int(i % 64);
    if (const uint64_t bits = (level0[w0] << shift) >> shift)
        return w0 * 64 + 63 - uint32_t(std::countl_zero(bits));
    if (w0 == 0)
        return UINT32_MAX;
    --w0;
    uint32_t w1 = w0 / 64;
    const int shift1 = 63 - int(w0 % 64);
    uint64_t bits1 = (level1[w1] << shift1) >> shift1;
    if (!bits1) {
        if (w1 == 0)
            return UINT32_MAX;
        --w1;
        const int shift2 = 63 - int(w1);
        const uint64_t bits2 = (level2 << shift2) >> shift2;
        if (!bits2)
            return UINT32_MAX;
        w1 = 63 - uint32_t(std::countl_zero(bits2));
        bits1 = level1[w1];
    }
    w0 = w1 * 64 + 63 - uint32_t(std::countl_zero(bits1));
    return w0 * 64 + 63 - uint32_t(std::countl_zero(level0[w0]));
}

uint32_t RankHistogram::previous(uint32_t bin) const
{
    return lastUpTo(bin - 1);
}

uint32_t RankHistogram::select(uint32_t k)
{
    while (below > k) {
        cursor = lastUpTo(cursor - 1);
        below -= counts[cursor];
    }
    while (below + counts[cursor] <= k) {
        below += counts[cursor];
        cursor = firstFrom(cursor + 1);
    }
    return cursor;
}
