// Relating a pattern to what lies outside its grid: tracing its shape back
// into outlines and placing two patterns into one blended grid.
#include "patterns/Pattern.h"

#include "geometry/MooreTrace.h"
#include "geometry/PathList.h"
#include "patterns/FullResGrid.h"

#include <algorithm>
#include <cmath>

PathList Pattern::trace(int margin, int dx, int dy) const
{
    if (!body)
        return PathList();
    body->ensureFullRes();
    if (!body->grid)
        return PathList();
    return mooreTrace(body->grid, body->gridWidth, body->gridHeight, margin, dx, dy, -1);
}

Pattern Pattern::combine(const Pattern& other, int width, int height, int x1, int y1, int x2, int y2,
                         Blender::BlendType type, float factor) const
{
    if ((body && body->renderMode != Raster) || (other.body && other.body->renderMode != Raster))
        return *this;
    Pattern result(name, width, height, static_cast<const unsigned short*>(nullptr), 0, 0, 0, 0, 0);
    float* grid = result.body->grid;
    if (!grid)
        return result;
    const int rw = result.body->gridWidth;
    const int rh = result.body->gridHeight;
    auto target = [&](int x, int y) -> float* {
        if (x < 0 || y < 0 || x >= rw || y >= rh)
            return nullptr;
        return grid + x + static_cast<long long>(y) * rw;
    };
    int m = 0;
    FullResGrid mine(body, "Pattern::combine");
    for (int i = 0; i < mine.height(); ++i)
        for (int j = 0; j < mine.width(); ++j) {
            const float v = mine.at(j, i);
            float* cell = v != 0 ? target(x1 + j, y1 + i) : nullptr;
            if (!cell)
                continue;
            *cell = v;
            m = std::max(m, static_cast<int>(v));
        }
    const bool blends = factor < 1 || type != Blender::Normal;
    FullResGrid theirs(other.body, "Pattern::combine");
    for (int i = 0; i < theirs.height(); ++i)
        for (int j = 0; j < theirs.width(); ++j) {
            const float r = theirs.at(j, i);
            float* cell = r != 0 ? target(x2 + j, y2 + i) : nullptr;
            if (!cell)
                continue;
            const float u = *cell;
            // The blender works on the low 8 bits of both heights and its
            // answer is written as it comes.
            if (u != 0 && blends)
                *cell = static_cast<float>(Blender::blendPixel(
                    static_cast<unsigned char>(static_cast<int>(u) & 0xFF),
                    static_cast<unsigned char>(static_cast<int>(r) & 0xFF), type, factor));
            else
                *cell = r;
            m = std::max(m, static_cast<int>(r));
        }
    // An empty result keeps the smallest full scale a body can have.
    result.body->depth = std::max(m, 1);
    return result;
}
