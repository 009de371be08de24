// The region map of a marked outline (1) in a zeroed grid, cell by cell, as
// a plain reference for the fast map: the outside flooded one cell at a time
// from the border (2), then each outline cell decided in place.
#pragma once

#include <utility>
#include <vector>

namespace testsupport {

inline void referenceRegionMap(std::vector<unsigned short>& cells, int w, int h)
{
    auto cell = [&](int i, int j) -> unsigned short& { return cells[size_t(j) * size_t(w) + size_t(i)]; };
    std::vector<std::pair<int, int>> stack;
    for (int i = 0; i < w; ++i) {
        stack.emplace_back(i, 0);
        stack.emplace_back(i, h - 1);
    }
    for (int j = 0; j < h; ++j) {
        stack.emplace_back(0, j);
        stack.emplace_back(w - 1, j);
    }
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        if (i < 0 || j < 0 || i >= w || j >= h || cell(i, j) != 0)
            continue;
        cell(i, j) = 2;
        stack.emplace_back(i - 1, j);
        stack.emplace_back(i + 1, j);
        stack.emplace_back(i, j - 1);
        stack.emplace_back(i, j + 1);
    }
    auto any = [&](int i, int j, unsigned short v) {
        for (int b = j - 1; b <= j + 1; ++b)
            for (int a = i - 1; a <= i + 1; ++a)
                if ((a != i || b != j) && a >= 0 && b >= 0 && a < w && b < h && cell(a, b) == v)
                    return true;
        return false;
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (cell(i, j) == 1 && !any(i, j, 2))
                cell(i, j) = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (cell(i, j) == 1 && !any(i, j, 0))
                cell(i, j) = 2;
}

} // namespace testsupport
