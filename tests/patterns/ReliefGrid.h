// Small relief grids for the relief editing tests: built from rows of
// heights and read back as plain vectors.
#pragma once

#include "patterns/Pattern.h"

#include <initializer_list>
#include <vector>

namespace ReliefGrid {

inline Pattern make(int w, int h, const std::vector<float>& cells, const QString& name = "relief")
{
    return Pattern(name, w, h, cells.data(), 0, 0, 0, w, 0);
}

inline Pattern filled(int w, int h, float v, const QString& name = "relief")
{
    return make(w, h, std::vector<float>(size_t(w) * h, v), name);
}

inline std::vector<float> cells(const Pattern& p)
{
    if (!p.body || !p.body->grid)
        return {};
    return std::vector<float>(p.body->grid, p.body->grid + size_t(p.body->gridWidth) * p.body->gridHeight);
}

inline float at(const Pattern& p, int x, int y)
{
    return p.body->grid[size_t(y) * p.body->gridWidth + x];
}

inline std::vector<unsigned char> bytes(const QList<unsigned char>& mask)
{
    return std::vector<unsigned char>(mask.cbegin(), mask.cend());
}

} // namespace ReliefGrid
