// Rotation of relief grids by bilinear resampling with incremental steps.
#include "patterns/RotateResampler.h"
#include "core/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Cell (ix, iy) of the source; a framed source reads as if it had one empty
// cell more on every side, (ix, iy) counted on that larger grid.
template <bool framed> inline float cell(const float* src, int w, int h, int ix, int iy)
{
    if constexpr (framed)
        return ix >= 1 && ix <= w && iy >= 1 && iy <= h ? src[static_cast<long long>(iy - 1) * w + ix - 1]
                                                        : 0.0f;
    else
        return src[static_cast<long long>(iy) * w + ix];
}

// The bilinear value of the source at (x, y); whole numbers except at the
// very last cell, which is taken as it is. A framed source of w x h cells is
// sampled as the (w + 2) x (h + 2) grid with its empty frame.
template <bool framed> inline float sampleAt(const float* src, int w, int h, float x, float y, bool clipEdges)
{
    const int sw = framed ? w + 2 : w;
    const int sh = framed ? h + 2 : h;
    if (x < 0 || y < 0)
        return 0;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if (ix >= sw || iy >= sh)
        return 0;
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    if (ix < sw - 1 && iy < sh - 1) {
        float A, B, C, D;
        if (!framed || (ix >= 1 && ix < w && iy >= 1 && iy < h)) {
            // All four cells lie in the source itself.
            const float* p = framed ? src + static_cast<long long>(iy - 1) * w + ix - 1
                                    : src + static_cast<long long>(iy) * w + ix;
            A = p[0];
            B = p[1];
            C = p[w];
            D = p[w + 1];
        } else {
            A = cell<framed>(src, w, h, ix, iy);
            B = cell<framed>(src, w, h, ix + 1, iy);
            C = cell<framed>(src, w, h, ix, iy + 1);
            D = cell<framed>(src, w, h, ix + 1, iy + 1);
        }
        if (clipEdges && (A == 0 || B == 0 || C == 0 || D == 0))
            return 0;
        return std::trunc((1 - fx) * (A + (C - A) * fy) + fx * (B + (D - B) * fy) + 0.5f);
    }
    const float A = cell<framed>(src, w, h, ix, iy);
    if (ix == sw - 1 && iy < sh - 1)
        return std::trunc(A + (cell<framed>(src, w, h, ix, iy + 1) - A) * fy + 0.5f);
    if (iy == sh - 1 && ix < sw - 1)
        return std::trunc(A + (cell<framed>(src, w, h, ix + 1, iy) - A) * fx + 0.5f);
    return A;
}

// sampleAt in line for a position whose four cells all lie in the source,
// the common case of a sweep; the rest go through the call. Not kept in
// line, the call was most of a turn's time.
template <bool framed>
inline float sampleInside(const float* src, int w, int h, float x, float y, bool clipEdges)
{
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    // Framed, a whole part of 1 or more means a position of 1 or more.
    const bool inside =
        framed ? ix >= 1 && ix < w && iy >= 1 && iy < h : x >= 0 && y >= 0 && ix < w - 1 && iy < h - 1;
    if (!inside) {
        // Past the sampled sides (most of a canvas's margin) nothing, as
        // sampleAt answers there.
        if (x < 0 || y < 0 || ix >= (framed ? w + 2 : w) || iy >= (framed ? h + 2 : h))
            return 0;
        return sampleAt<framed>(src, w, h, x, y, clipEdges);
    }
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    const float* p = framed ? src + static_cast<long long>(iy - 1) * w + ix - 1
                            : src + static_cast<long long>(iy) * w + ix;
    const float A = p[0];
    const float B = p[1];
    const float C = p[w];
    const float D = p[w + 1];
    if (clipEdges && (A == 0 || B == 0 || C == 0 || D == 0))
        return 0;
    return std::trunc((1 - fx) * (A + (C - A) * fy) + fx * (B + (D - B) * fy) + 0.5f);
}

// How many cells along a written row the source cells are fetched ahead of
// their sampling.
constexpr float prefetchAhead = 16;

// The turn of src onto a dw x dh canvas, rows [rowFirst, rowLast) and columns
// [colFirst, colLast) of it written to out (row stride `stride`, the window's
// first cell at out[0]) when out is given; answers the rectangle of the
// window's non-zero cells. The positions step over the source's sampled
// sides (those of its frame when framed).
template <bool framed>
QRect sweep(float degrees, const float* src, int w, int h, int dw, int dh, int rowFirst, int rowLast,
            int colFirst, int colLast, float* out, long long stride, bool clipEdges)
{
    QRect bounds;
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
    const float sx = static_cast<float>(((framed ? w + 2 : w) + 1) / 2);
    const float sy = static_cast<float>(((framed ? h + 2 : h) + 1) / 2);
    // The rows' starting points are stepped one after the other; each row
    // then steps along itself alone, from its first column whether written or
    // not, so bands of rows run on threads with the very same sums.
    std::vector<float> rowXs(static_cast<size_t>(rowLast)), rowYs(static_cast<size_t>(rowLast));
    float rowX = sx - my * rowDx - mx * columnDx + 0.000001f;
    float rowY = sy - my * rowDy - mx * columnDy + 0.000001f;
    for (int i = 0; i < rowLast; ++i) {
        rowXs[size_t(i)] = rowX;
        rowYs[size_t(i)] = rowY;
        rowX += rowDx;
        rowY += rowDy;
    }
    std::mutex bandsDone;
    // A cell's four source cells lie along a slant through the source, seldom
    // in cache: a turn waits on memory cell by cell rather than filling the
    // bus, and every core there is shortens it.
    RowThreads::run(
        rowLast - rowFirst, static_cast<long long>(colLast) * (rowLast - rowFirst),
        [&](int firstBand, int lastBand) {
            QRect band;
            // Without an output only each row's first and last non-zero cells
            // count: the row's positions are stepped once and stored, then
            // sampled inward from both ends until a non-zero value.
            std::vector<float> xs(out ? 0 : size_t(colLast)), ys(out ? 0 : size_t(colLast));
            for (int i = rowFirst + firstBand; i < rowFirst + lastBand; ++i) {
                float x = rowXs[size_t(i)];
                float y = rowYs[size_t(i)];
                int j = 0;
                for (; j < colFirst; ++j) {
                    x += columnDx;
                    y += columnDy;
                }
                int first = -1;
                int last = -1;
                if (!out) {
                    for (; j < colLast; ++j) {
                        xs[size_t(j)] = x;
                        ys[size_t(j)] = y;
                        x += columnDx;
                        y += columnDy;
                    }
                    for (j = colFirst; j < colLast && first < 0; ++j)
                        if (sampleInside<framed>(src, w, h, xs[size_t(j)], ys[size_t(j)], clipEdges) !=
                            0) // a NaN too
                            first = j;
                    for (j = colLast - 1; first >= 0 && j >= first && last < 0; --j)
                        if (sampleInside<framed>(src, w, h, xs[size_t(j)], ys[size_t(j)], clipEdges) != 0)
                            last = j;
                } else {
                    float* line = out + (i - rowFirst) * stride - colFirst;
                    for (; j < colLast; ++j) {
                        // The cells a few steps on are asked for now, so
                        // that they are on their way while these are
                        // worked out; roughly placed is good enough.
                        const int aheadX = static_cast<int>(x + prefetchAhead * columnDx);
                        const int aheadY = static_cast<int>(y + prefetchAhead * columnDy);
                        if (aheadX >= 1 && aheadX < w && aheadY >= 1 && aheadY < h) {
                            const float* ahead = src + static_cast<long long>(aheadY - 1) * w + aheadX - 1;
                            __builtin_prefetch(ahead);
                            __builtin_prefetch(ahead + w);
                        }
                        const float v = sampleInside<framed>(src, w, h, x, y, clipEdges);
                        line[j] = v;
                        if (v != 0) { // a NaN compares unequal too
                            if (first < 0)
                                first = j;
                            last = j;
                        }
                        x += columnDx;
                        y += columnDy;
                    }
                }
                if (first >= 0)
                    band |= QRect(QPoint(first, i), QPoint(last, i));
            }
            const std::lock_guard<std::mutex> lock(bandsDone);
            bounds |= band;
        },
        RowThreads::hardwareThreads());
    return bounds;
}

} // namespace

QRect RotateResampler::rotate(float degrees, const float* src, int w, int h, float* dst, int& dw, int& dh,
                              bool clipEdges)
{
    if (!dst) {
        dw = canvasSide(w, h);
        dh = dw;
    }
    if (dh <= 0 || dw <= 0 || w <= 0 || h <= 0 || !src)
        return QRect();
    return sweep<false>(degrees, src, w, h, dw, dh, 0, dh, 0, dw, dst, dw, clipEdges);
}

int RotateResampler::canvasSide(int w, int h)
{
    return static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 1;
}

QRect RotateResampler::measureFramed(float degrees, const float* src, int w, int h, bool clipEdges)
{
    if (w <= 0 || h <= 0 || !src)
        return QRect();
    const int side = canvasSide(w + 2, h + 2);
    return sweep<true>(degrees, src, w, h, side, side, 0, side, 0, side, nullptr, 0, clipEdges);
}

void RotateResampler::rotateFramedWindow(float degrees, const float* src, int w, int h, const QRect& window,
                                         float* out, bool clipEdges)
{
    if (w <= 0 || h <= 0 || !src || !out || window.isEmpty())
        return;
    const int side = canvasSide(w + 2, h + 2);
    if ((window & QRect(0, 0, side, side)) != window)
        return;
    sweep<true>(degrees, src, w, h, side, side, window.top(), window.bottom() + 1, window.left(),
                window.right() + 1, out, window.width(), clipEdges);
}
