// The counts of the integer heights in the disc window of the median filters,
// with a tree of occupancy bitmaps over them, so that the k-th smallest height
// is found from the last one found in a few steps however wide the range.
#pragma once

#include <cstdint>
#include <vector>

class DiscHistogram {
public:
    // Bins 0 .. bins - 1, all empty. Throws std::bad_alloc when memory runs out.
    explicit DiscHistogram(uint32_t bins);

    void add(uint32_t bin);
    // The bin must hold a value.
    void remove(uint32_t bin);

    // The bin of the k-th smallest value (k from 0) of the n held, k < n.
    // Moves a cursor from the last answer, as consecutive windows differ little.
    uint32_t select(uint32_t k);
    // How many values lie in bins below the last answer of select().
    uint32_t countBelow() const { return below; }
    // The nearest occupied bin below the given one; there must be one.
    uint32_t previous(uint32_t bin) const;

private:
    void mark(uint32_t bin, bool occupied);
    // The first occupied position at or after i on a level, or none (UINT32_MAX).
    uint32_t nextAt(int level, uint32_t i) const;
    // The last occupied position at or before i on a level, or none (UINT32_MAX).
    uint32_t previousAt(int level, uint32_t i) const;

    std::vector<uint32_t> counts;
    // Level 0 has a bit per bin, each higher level a bit per word of the one below.
    std::vector<std::vector<uint64_t>> levels;
    uint32_t cursor = 0;
    uint32_t below = 0; // values in bins below the cursor
};
