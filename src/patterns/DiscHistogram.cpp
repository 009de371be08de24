/*
 * Keeps a count per bin and finds the bin holding the k-th smallest entry while entries come and
 * go. Above the counts lies a tree of bit words: a bit on the lowest level marks an occupied bin,
 * and a bit on a higher level marks a non-zero word below it. A cursor stays where the last select
 * ended, with the number of entries in lower bins, so a small change needs only a short walk over
 * occupied bins.
 */
#include "patterns/DiscHistogram.h"

#include <bit>

namespace {

constexpr uint32_t none = UINT32_MAX;

} // namespace

DiscHistogram::DiscHistogram(uint32_t bins) : counts(bins, 0)
{
    // Each level has one bit per word of the level below, until one word suffices: 65536 bins give
    // 1024, 16 and 1 words.
    uint64_t positions = bins;
    do {
        const uint64_t words = (positions + 63) / 64;
        levels.emplace_back(words, 0);
        positions = words;
    } while (positions > 1);
}

void DiscHistogram::mark(uint32_t bin, bool occupied)
{
    uint32_t i = bin;
    for (std::vector<uint64_t>& level : levels) {
        uint64_t& word = level[i / 64];
        const bool wasEmpty = word == 0;
        if (occupied)
            word |= uint64_t(1) << (i % 64);
        else
            word &= ~(uint64_t(1) << (i % 64));
        // The level above changes only when this word turns empty or stops being so.
        if (wasEmpty == (word == 0))
            return;
        i /= 64;
    }
}

void DiscHistogram::add(uint32_t bin)
{
    if (counts[bin]++ == 0)
        mark(bin, true);
    // Entries under the cursor must be counted here, or the next select would start from a wrong
    // rank.
    if (bin < cursor)
        ++below;
}

void DiscHistogram::remove(uint32_t bin)
{
    if (--counts[bin] == 0)
        mark(bin, false);
    if (bin < cursor)
        --below;
}

uint32_t DiscHistogram::nextAt(int level, uint32_t i) const
{
    const std::vector<uint64_t>& words = levels[size_t(level)];
    const uint32_t word = i / 64;
    if (word >= words.size())
        return none;
    if (const uint64_t bits = words[word] & (~uint64_t(0) << (i % 64)))
        return word * 64 + uint32_t(std::countr_zero(bits));
    if (size_t(level) + 1 == levels.size())
        return none;
    // With only bins 5 and 200 occupied, a search from 6 finds word 0 exhausted; the level above
    // names word 3, whose lowest bit 8 gives 3 * 64 + 8 = 200.
    const uint32_t after = nextAt(level + 1, word + 1);
    if (after == none)
        return none;
    return after * 64 + uint32_t(std::countr_zero(words[after]));
}

uint32_t DiscHistogram::previousAt(int level, uint32_t i) const
{
    const std::vector<uint64_t>& words = levels[size_t(level)];
    const uint32_t word = i / 64;
    const int shift = 63 - int(i % 64);
    if (const uint64_t bits = (words[word] << shift) >> shift)
        return word * 64 + 63 - uint32_t(std::countl_zero(bits));
    if (word == 0 || size_t(level) + 1 == levels.size())
        return none;
    const uint32_t before = previousAt(level + 1, word - 1);
    if (before == none)
        return none;
    return before * 64 + 63 - uint32_t(std::countl_zero(words[before]));
}

uint32_t DiscHistogram::previous(uint32_t bin) const
{
    return previousAt(0, bin - 1);
}

// The rank k counts from zero and must be less than the number of entries held, or the upward walk
// runs out of bins. With two entries in bin 3 and one in bin 7, k = 1 gives 3 and k = 2 gives 7.
uint32_t DiscHistogram::select(uint32_t k)
{
    while (below > k) {
        cursor = previous(cursor);
        below -= counts[cursor];
    }
    while (below + counts[cursor] <= k) {
        below += counts[cursor];
        cursor = nextAt(0, cursor + 1);
    }
    return cursor;
}
