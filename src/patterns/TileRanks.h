// One tile of a relief with the margin its filter windows reach into, each
// cell's integer height replaced by its rank among the distinct heights there,
// so that a median window over the tile needs a histogram of at most 65536
// bins. Cells beyond the grid get the rank after the last.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

// The integer part of a height as the median family counts it; values no
// 64-bit integer holds (and NaN) count as the smallest one.
inline long long wholeHeight(float v)
{
    const float t = std::trunc(v);
    return t >= -9.2e18f && t <= 9.2e18f ? static_cast<long long>(t) : LLONG_MIN;
}

class TileRanks {
public:
    static constexpr int maxCells = 65535;

    // Ranks the cells of the rectangle (x, y, width, height) of a w x h grid;
    // the rectangle may reach past the grid and holds at most maxCells cells.
    void build(const float* src, int w, int h, int x, int y, int width, int height);

    // Row after row over the rectangle.
    const uint16_t* ranks() const { return cellRanks.data(); }
    // The rank of the cells beyond the grid, one past the last height's.
    uint32_t outside() const { return uint32_t(heights.size()); }
    long long height(uint32_t rank) const { return heights[rank]; }

private:
    std::vector<uint16_t> cellRanks;
    std::vector<long long> heights; // distinct, ascending
    std::vector<long long> values;
    std::vector<uint64_t> keys, spare;
};
