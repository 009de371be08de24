/*
 * Finds the k-th smallest value of a sliding window from a count per bin. Two levels of bitmaps
 * let a search skip empty stretches, and select() walks a cursor over occupied bins while `below`
 * holds the number of values under it. Upper-level bits can be stale, so a search checks the word
 * itself before trusting one and clears it if the word is empty.
 */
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
    cursor = 0;
    below = 0;
}

uint32_t RankHistogram::firstFrom(uint32_t i)
{
    uint32_t w0 = i / 64;
    if (const uint64_t bits = level0[w0] & (~uint64_t(0) << (i % 64)))
        return w0 * 64 + uint32_t(std::countr_zero(bits));
    // The next occupied word of level 0, found through level 1.
    ++w0;
    uint32_t w1 = w0 / 64;
    // Past the last word w0 is 1024 and w1 is 16, so no bits are read and the loop ends with
    // UINT32_MAX.
    uint64_t bits1 = w0 < words0 ? level1[w1] & (~uint64_t(0) << (w0 % 64)) : 0;
    for (;;) {
        while (!bits1) {
            if (++w1 >= words1)
                return UINT32_MAX;
            bits1 = level1[w1];
        }
        w0 = w1 * 64 + uint32_t(std::countr_zero(bits1));
        if (level0[w0])
            return w0 * 64 + uint32_t(std::countr_zero(level0[w0]));
        // A word emptied since its bit was set.
        level1[w1] &= ~bit(w0);
        bits1 &= bits1 - 1;
    }
}

uint32_t RankHistogram::lastUpTo(uint32_t i)
{
    uint32_t w0 = i / 64;
    // Shifting up and back drops the bits above i: i = 5 shifts by 58 and keeps bits 0 to 5.
    const int shift = 63 - int(i % 64);
    if (const uint64_t bits = (level0[w0] << shift) >> shift)
        return w0 * 64 + 63 - uint32_t(std::countl_zero(bits));
    if (w0 == 0)
        return UINT32_MAX;
    --w0;
    uint32_t w1 = w0 / 64;
    const int shift1 = 63 - int(w0 % 64);
    uint64_t bits1 = (level1[w1] << shift1) >> shift1;
    for (;;) {
        while (!bits1) {
            if (w1 == 0)
                return UINT32_MAX;
            bits1 = level1[--w1];
        }
        w0 = w1 * 64 + 63 - uint32_t(std::countl_zero(bits1));
        if (level0[w0])
            return w0 * 64 + 63 - uint32_t(std::countl_zero(level0[w0]));
        level1[w1] &= ~bit(w0);
        bits1 &= ~bit(w0);
    }
}

uint32_t RankHistogram::previous(uint32_t bin)
{
    return lastUpTo(bin - 1);
}

uint32_t RankHistogram::select(uint32_t k)
{
    while (below > k) {
        cursor = lastUpTo(cursor - 1);
        below -= counts[cursor];
    }
    // With counts 2, 0, 3 and k = 2, starting at bin 0, below becomes 2 and the cursor jumps to
    // bin 2, where 2 + 3 > 2 ends the walk.
    while (below + counts[cursor] <= k) {
        below += counts[cursor];
        cursor = firstFrom(cursor + 1);
    }
    return cursor;
}
