// The carved surface that the raster sink rebuilds from a G-code program: a
// grid of depths below the stock top, row 0 at the smallest board Y.
#pragma once

#include <cstdint>
#include <vector>

struct GCodeHeightGrid {
    // The most cells along either side.
    static constexpr int32_t MaxCells = 2048;

    int32_t cols = 0, rows = 0;
    double cell = 0;    // inches between neighbouring cell centres
    double deepest = 0; // the largest cell depth recorded while marking, inches
    // By index column + cols × row.
    std::vector<float> heights;  // depth below the stock top, inches
    std::vector<uint8_t> marked; // 1 when the cell holds a depth, sampled or filled in
    // Working lists of the marking (the sum and the number of the samples of
    // each cell), emptied by the sink's finish.
    std::vector<float> sums;
    std::vector<float> counts;

    size_t at(int32_t col, int32_t row) const { return size_t(col) + size_t(cols) * size_t(row); }
};
