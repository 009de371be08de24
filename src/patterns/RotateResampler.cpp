// Rotation of relief grids by bilinear resampling with incremental steps.
#include "patterns/RotateResampler.h"
#include "patterns/RowThreads.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The bilinear value of the source at (x, y); whole numbers except at the
// very last cell, which is taken as it is.
inline float sampleAt(const float* src, int w, int h, float x, float y, bool clipEdges)
{
    if (x < 0 || y < 0)
        return 0;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if (ix >= w || iy >= h)
        return 0;
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    const float* p = src + static_cast<long long>(iy) * w + ix;
    const float A = p[0];
    if (ix < w - 1 && iy < h - 1) {
        const float B = p[1];
        const float C = p[w];
        const float D = p[w + 1];
        if (clipEdges && (A == 0 || B == 0 || C == 0 || D == 0))
            return 0;
        return std::trunc((1 - fx) * (A + (C - A) * fy) + fx * (B + (D - B) * fy) + 0.5f);
    }
    if (ix == w - 1 && iy < h - 1)
        return std::trunc(A + (p[w] - A) * fy + 0.5f);
    if (iy == h - 1 && ix < w - 1)
        return std::trunc(A + (p[1] - A) * fx + 0.5f);
    return A;
}

} // namespace

QRect RotateResampler::rotate(float degrees, const float* src, int w, int h, float* dst, int& dw, int& dh,
                              bool clipEdges)
{
    if (!dst) {
        const int side =
            static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
        dw = side;
        dh = side;
    }
    QRect bounds;
    if (dh <= 0 || dw <= 0 || w <= 0 || h <= 0 || !src)
        return bounds;
    // Positions are stepped in single precision, one add per cell: the
    // rounding of these steps is part of the result that stored carvings
    // were made with.
    const float a = degrees * (-3.1415927f) / 180.0f;
    const float rowDx = std::sin(a);
    const float rowDy = std::cos(a);
    const float columnDx = std::sin(a + 1.5707964f);
    const float columnDy = std::cos(a + 1.5707964f);
    const float mx = static_cast<float>((dw + 1) / 2);
    const float my = static_cast<float>((dh + 1) / 2);
    const float sx = static_cast<float>((w + 1) / 2);
    const float sy = static_cast<float>((h + 1) / 2);
    // The rows' starting points are stepped one after the other as before;
    // each row then steps along itself alone, so bands of rows run on threads
    // with the very same sums.
    std::vector<float> rowXs(static_cast<size_t>(dh)), rowYs(static_cast<size_t>(dh));
    float rowX = sx - my * rowDx - mx * columnDx + 0.000001f;
    float rowY = sy - my * rowDy - mx * columnDy + 0.000001f;
    for (int i = 0; i < dh; ++i) {
        rowXs[size_t(i)] = rowX;
        rowYs[size_t(i)] = rowY;
        rowX += rowDx;
        rowY += rowDy;
    }
    std::mutex bandsDone;
    RowThreads::run(dh, static_cast<long long>(dw) * dh, [&](int firstRow, int lastRow) {
        QRect band;
        for (int i = firstRow; i < lastRow; ++i) {
            float x = rowXs[size_t(i)];
            float y = rowYs[size_t(i)];
            float* line = dst ? dst + static_cast<long long>(i) * dw : nullptr;
            int first = -1;
            int last = -1;
            for (int j = 0; j < dw; ++j) {
                const float v = sampleAt(src, w, h, x, y, clipEdges);
                if (line)
                    line[j] = v;
                if (v != 0) { // a NaN compares unequal too
                    if (first < 0)
                        first = j;
                    last = j;
                }
                x += columnDx;
                y += columnDy;
            }
            if (first >= 0)
                band |= QRect(QPoint(first, i), QPoint(last, i));
        }
        const std::lock_guard<std::mutex> lock(bandsDone);
        bounds |= band;
    });
    return bounds;
}
