// The fills' region mask: outline cells from the curves, the outside flooded
// by runs, the outline cells settled from their neighbours.
#include "shapes/RegionMask.h"

#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "paths/SmPath.h"
#include "patterns/RowThreads.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

struct Grid {
    unsigned short* cells;
    int width;
    int height;
    unsigned short& at(int i, int j) const { return cells[size_t(j) * size_t(width) + size_t(i)]; }
    // Whether any of the eight neighbours holds value.
    bool anyNeighbour(int i, int j, unsigned short value) const
    {
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                const int a = i + di, b = j + dj;
                if ((di || dj) && a >= 0 && a < width && b >= 0 && b < height && at(a, b) == value)
                    return true;
            }
        return false;
    }
};

// Marks 2 every 0 cell 4-connected to (i, j), a run of a row at a time.
void flood(const Grid& g, int i, int j, std::vector<std::pair<int, int>>& stack)
{
    stack.clear();
    stack.emplace_back(i, j);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (g.at(x, y) != 0)
            continue;
        int left = x, right = x;
        while (left > 0 && g.at(left - 1, y) == 0)
            --left;
        while (right + 1 < g.width && g.at(right + 1, y) == 0)
            ++right;
        for (int c = left; c <= right; ++c)
            g.at(c, y) = 2;
        // One seed per run of 0 cells above and below.
        for (const int row : {y - 1, y + 1}) {
            if (row < 0 || row >= g.height)
                continue;
            bool inRun = false;
            for (int c = left; c <= right; ++c) {
                const bool open = g.at(c, row) == 0;
                if (open && !inRun)
                    stack.emplace_back(c, row);
                inRun = open;
            }
        }
    }
}

} // namespace

void RegionMask::map(const SmPath& path, unsigned short* cells, int x0, int y0, int width, int height)
{
    if (!cells || path.curves().isEmpty() || width <= 0 || height <= 0)
        return;
    SmMap mapper;
    for (const SmCurve* c : path.curves())
        if (c && c->getCurve())
            mapper.mapCurve(c->getCurve(), cells, x0, y0, width, height);
    const Grid g{cells, width, height};

    // The outside: everything 4-connected to a border cell that is still 0.
    std::vector<std::pair<int, int>> stack;
    for (int i = 0; i < width; ++i) {
        flood(g, i, 0, stack);
        flood(g, i, height - 1, stack);
    }
    for (int j = 0; j < height; ++j) {
        flood(g, 0, j, stack);
        flood(g, width - 1, j, stack);
    }

    // The outline cells, found by bands of rows on threads.
    std::vector<std::vector<int>> outline(static_cast<size_t>(height));
    RowThreads::run(height, static_cast<long long>(width) * height, [&](int first, int last) {
        std::vector<int>& mine = outline[size_t(first)];
        for (int j = first; j < last; ++j)
            for (int i = 0; i < width; ++i)
                if (g.at(i, j) == 1)
                    mine.push_back(j * width + i);
    });
    std::vector<int> ones;
    for (const std::vector<int>& band : outline)
        ones.insert(ones.end(), band.begin(), band.end());
    // An outline cell without an outside neighbour counts as inside; then one
    // without an inside neighbour counts as outside. Neither step makes the
    // value its test looks for, so the order of the cells does not matter.
    std::vector<int> still;
    still.reserve(ones.size());
    std::vector<int> inside;
    for (const int c : ones) {
        if (g.anyNeighbour(c % width, c / width, 2))
            still.push_back(c);
        else
            inside.push_back(c);
    }
    for (const int c : inside)
        cells[size_t(c)] = 0;
    std::vector<int> outside;
    for (const int c : still)
        if (!g.anyNeighbour(c % width, c / width, 0))
            outside.push_back(c);
    for (const int c : outside)
        cells[size_t(c)] = 2;
}
