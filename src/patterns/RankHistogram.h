// The counts of the ranks in the disc window of the median filters over one
// tile of a relief: at most 65536 ranks, with occupancy bitmaps over them, small
// enough to stay in the processor's cache while the window slides.
#pragma once

#include <cstdint>
#include <vector>

class RankHistogram {
public:
    static constexpr uint32_t capacity = 65536;

    RankHistogram();

    // Empties the histogram; only bins below `used` may hold values. A bin
    // holds fewer than 65536 values.
    void clear(uint32_t used);

    // Branch-free: the heights of a relief's noise make every test a coin toss.
    // A word's bit in level 1 may stay set after the word empties; searches
    // clear it when they pass.
    void add(uint32_t bin)
    {
        ++counts[bin];
        level0[bin / 64] |= bit(bin);
        level1[bin / 4096] |= bit(bin / 64);
        below += bin < cursor;
    }
    // The bin must hold a value.
    void remove(uint32_t bin)
    {
        const uint64_t emptied = uint64_t(--counts[bin] == 0) << (bin % 64);
        level0[bin / 64] &= ~emptied;
        below -= bin < cursor;
    }
    // One step of the window: the cells at base[leave[i]] leave it and those
    // at base[enter[i]] enter it, for i below n.
    void step(const uint16_t* base, const int* leave, const int* enter, int n)
    {
        uint16_t* c = counts.data();
        uint64_t* l0 = level0.data();
        uint32_t b = below;
        const uint32_t at = cursor;
        for (int i = 0; i < n; ++i) {
            const uint32_t out = base[leave[i]];
            l0[out / 64] &= ~(uint64_t(--c[out] == 0) << (out % 64));
            b -= out < at;
            const uint32_t in = base[enter[i]];
            ++c[in];
            l0[in / 64] |= bit(in);
            level1[in / 4096] |= bit(in / 64);
            b += in < at;
        }
        below = b;
    }
    uint32_t count(uint32_t bin) const { return counts[bin]; }

    // The bin of the k-th smallest value (k from 0), which must exist. Moves a
    // cursor from the last answer, as consecutive windows differ little.
    uint32_t select(uint32_t k);
    // How many values lie in bins below the last answer of select().
    uint32_t countBelow() const { return below; }
    // The nearest occupied bin below the given one; there must be one.
    uint32_t previous(uint32_t bin);

private:
    static uint64_t bit(uint32_t i) { return uint64_t(1) << (i % 64); }
    // The first occupied bin at or after i, the last at or before i.
    uint32_t firstFrom(uint32_t i);
    uint32_t lastUpTo(uint32_t i);

    std::vector<uint16_t> counts;
    // A bit per bin, and a bit per word of those.
    std::vector<uint64_t> level0;
    uint64_t level1[capacity / 64 / 64] = {};
    uint32_t cursor = 0;
    uint32_t below = 0; // values in bins below the cursor
};
