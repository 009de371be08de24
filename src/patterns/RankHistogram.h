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

    // Empties the histogram; only bins below `used` may hold values.
    void clear(uint32_t used);

    void add(uint32_t bin)
    {
        if (counts[bin]++ == 0)
            mark(bin);
        below += bin < cursor;
    }
    // The bin must hold a value.
    void remove(uint32_t bin)
    {
        if (--counts[bin] == 0)
            unmark(bin);
        below -= bin < cursor;
    }
    uint32_t count(uint32_t bin) const { return counts[bin]; }

    // The bin of the k-th smallest value (k from 0), which must exist. Moves a
    // cursor from the last answer, as consecutive windows differ little.
    uint32_t select(uint32_t k);
    // How many values lie in bins below the last answer of select().
    uint32_t countBelow() const { return below; }
    // The nearest occupied bin below the given one; there must be one.
    uint32_t previous(uint32_t bin) const;

private:
    static uint64_t bit(uint32_t i) { return uint64_t(1) << (i % 64); }
    void mark(uint32_t bin)
    {
        const uint32_t w0 = bin / 64;
        if (level0[w0] == 0) {
            const uint32_t w1 = w0 / 64;
            if (level1[w1] == 0)
                level2 |= bit(w1);
            level1[w1] |= bit(w0);
        }
        level0[w0] |= bit(bin);
    }
    void unmark(uint32_t bin)
    {
        const uint32_t w0 = bin / 64;
        level0[w0] &= ~bit(bin);
        if (level0[w0] == 0) {
            const uint32_t w1 = w0 / 64;
            level1[w1] &= ~bit(w0);
            if (level1[w1] == 0)
                level2 &= ~bit(w1);
        }
    }
    // The first occupied bin at or after i, the last at or before i.
    uint32_t firstFrom(uint32_t i) const;
    uint32_t lastUpTo(uint32_t i) const;

    std::vector<uint16_t> counts;
    // A bit per bin, a bit per word of those, a bit per word of those.
    std::vector<uint64_t> level0;
    uint64_t level1[capacity / 64 / 64] = {};
    uint64_t level2 = 0;
    uint32_t cursor = 0;
    uint32_t below = 0; // values in bins below the cursor
};
