/*
 * Turns the heights of a rectangle into dense ranks by collecting, sorting and numbering them.
 * Each cell inside the grid becomes a key that carries its place in the rectangle, so after
 * sorting by height the rank can be written back to the right cell, and equal heights, now
 * neighbours, share one rank. Heights spanning less than 32 bits are sorted digit by digit, wider
 * ones by comparison. The member vectors are reused between calls, so each build replaces the
 * previous results.
 */
#include "patterns/TileRanks.h"

#include <algorithm>
#include <bit>
#include <utility>

void TileRanks::build(const float* src, int w, int h, int x, int y, int width, int height)
{
    const int left = std::max(x, 0), right = std::min(x + width, w);
    const int top = std::max(y, 0), bottom = std::min(y + height, h);
    const size_t cells = size_t(width) * size_t(height);

    // The heights inside the grid, with their place in the rectangle.
    values.clear();
    keys.clear();
    long long low = LLONG_MAX, high = LLONG_MIN;
    for (int yy = top; yy < bottom; ++yy) {
        const float* line = src + static_cast<long long>(yy) * w;
        // May wrap below zero, which adding xx undoes: with x = 5 the first row starts at -5, and
        // column 5 lands on place 0.
        const uint32_t place = uint32_t(yy - y) * uint32_t(width) - uint32_t(x);
        for (int xx = left; xx < right; ++xx) {
            const long long v = wholeHeight(line[xx]);
            low = std::min(low, v);
            high = std::max(high, v);
            values.push_back(v);
            keys.push_back(place + uint32_t(xx));
        }
    }

    const size_t n = values.size();
    const uint64_t range = n ? uint64_t(high) - uint64_t(low) : 0;
    if (range < (uint64_t(1) << 32)) {
        // Offsets from the lowest height above the place (16 bits), sorted by
        // the offset's digits, least significant first.
        for (size_t i = 0; i < n; ++i)
            keys[i] |= (uint64_t(values[i]) - uint64_t(low)) << 16;
        constexpr int digitBits = 11;
        constexpr uint32_t digits = 1u << digitBits;
        spare.resize(n);
        uint32_t bucket[digits];
        // One pass per 11 bits of the range, none when all heights are equal. A range of 3000
        // needs 12 bits, so two passes run, at shifts 16 and 27.
        for (int shift = 16, bits = std::bit_width(range); bits > 0; shift += digitBits, bits -= digitBits) {
            std::fill(bucket, bucket + digits, 0u);
            for (size_t i = 0; i < n; ++i)
                ++bucket[(keys[i] >> shift) & (digits - 1)];
            uint32_t sum = 0;
            // Turns counts into start positions: 2, 0, 3 becomes 0, 2, 2.
            for (uint32_t& b : bucket)
                sum += std::exchange(b, sum);
            // Walking forward keeps equal digits in their earlier order, without which a later
            // pass would undo the one before.
            for (size_t i = 0; i < n; ++i)
                spare[bucket[(keys[i] >> shift) & (digits - 1)]++] = keys[i];
            keys.swap(spare);
        }
    } else {
        // Heights spread wider than 32 bits: sorted by comparison.
        std::vector<std::pair<long long, uint32_t>> pairs(n);
        for (size_t i = 0; i < n; ++i)
            pairs[i] = {values[i], uint32_t(keys[i])};
        std::sort(pairs.begin(), pairs.end());
        for (size_t i = 0; i < n; ++i) {
            values[i] = pairs[i].first;
            keys[i] = pairs[i].second;
        }
    }

    cellRanks.assign(cells, 0);
    heights.clear();
    const bool offsets = range < (uint64_t(1) << 32);
    for (size_t i = 0; i < n; ++i) {
        // The digit sort moves only the keys, so the height is rebuilt from its offset; values is
        // in sorted order only after the comparison sort.
        const long long v = offsets ? static_cast<long long>(uint64_t(low) + (keys[i] >> 16)) : values[i];
        if (heights.empty() || heights.back() != v)
            heights.push_back(v);
        cellRanks[keys[i] & 0xffff] = uint16_t(heights.size() - 1);
    }

    // Cells beyond the grid.
    const uint16_t beyond = uint16_t(heights.size());
    for (int yy = 0; yy < height; ++yy) {
        uint16_t* line = cellRanks.data() + size_t(yy) * width;
        if (y + yy < top || y + yy >= bottom) {
            std::fill(line, line + width, beyond);
            continue;
        }
        std::fill(line, line + (left - x), beyond);
        std::fill(line + (right - x), line + width, beyond);
    }
}
