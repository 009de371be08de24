// Zero-aware bilinear resampling of relief grids.
#include "patterns/ScaleResampler.h"

#include <algorithm>
#include <cmath>

namespace {

// Averages up to four neighbours by bilinear weight but counts only the non-zero ones, then
// divides by the weight counted, so an empty neighbour never pulls a height down. On the last row
// with A = 100, B = 0 and fx = 0.25, the sum is 75 over a weight of 0.75, which gives 100 again.
// At fx = 0.75 only 0.25 is counted and the cell stays empty.
float zeroAware(float A, float B, float C, float D, float fx, float fy, bool lastColumn, bool lastRow)
{
    if (lastColumn && lastRow)
        return A;
    double sum = 0;
    double weights = 0;
    auto add = [&](float v, double weight) {
        if (v != 0) {
            sum += v * weight;
            weights += weight;
        }
    };
    if (!lastColumn && !lastRow) {
        add(A, (1.0 - fx) * (1.0 - fy));
        add(B, fx * (1.0 - fy));
        add(C, (1.0 - fx) * fy);
        add(D, static_cast<double>(fx) * fy);
    } else if (lastColumn) {
        add(A, 1.0 - fy);
        add(C, fy);
    } else {
        add(A, 1.0 - fx);
        add(B, fx);
    }
    // Too little filled weight: the cell lies outside the relief's shape.
    if (weights < 0.5)
        return 0;
    return static_cast<float>(std::trunc(sum / weights + 0.5));
}

// Joins A with C and B with D down the columns, then the two results across. A zero partner is
// replaced by the other value, so with positive heights the result is zero only when all the cells
// read are zero.
float older(float A, float B, float C, float D, float fx, float fy, bool lastColumn, bool lastRow)
{
    if (lastColumn && lastRow)
        return A;
    auto edge = [](float p, float q, float f) {
        if (q == 0)
            return p;
        if (p == 0)
            return q;
        return std::trunc(p + (q - p) * f + 0.5f);
    };
    if (lastColumn)
        return edge(A, C, fy);
    if (lastRow)
        return edge(A, B, fx);
    const float left = A == 0 ? C : (C == 0 ? A : A + (C - A) * fy);
    const float right = B == 0 ? D : (D == 0 ? B : B + (D - B) * fy);
    if (left == 0)
        return std::trunc(right);
    if (right == 0)
        return std::trunc(left);
    return std::trunc((1 - fx) * left + fx * right + 0.5f);
}

} // namespace

void ScaleResampler::resample(const float* src, int w, int h, float* dst, int dw, int dh, bool binary,
                              bool olderRule)
{
    if (!src || !dst || w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
        return;
    // Destination cell d samples the source at d times the step, with no half-cell shift: from 4
    // columns to 8 the step is 0.5 and the samples lie at 0, 0.5, 1 and so on.
    const float sx = static_cast<float>(w) / static_cast<float>(dw);
    const float sy = static_cast<float>(h) / static_cast<float>(dh);
    for (int d = 0; d < dh; ++d) {
        const float ey = static_cast<float>(d) * sy;
        // A rounding step can land on the last row; it is then read as it.
        const int r = std::min(static_cast<int>(ey), h - 1);
        const float fy = ey - static_cast<float>(r);
        const bool lastRow = r >= h - 1;
        const float* row = src + static_cast<long long>(r) * w;
        const float* below = lastRow ? row : row + w;
        float* out = dst + static_cast<long long>(d) * dw;
        for (int k = 0; k < dw; ++k) {
            const float ex = static_cast<float>(k) * sx;
            const int c = std::min(static_cast<int>(ex), w - 1);
            const float fx = ex - static_cast<float>(c);
            const bool lastColumn = c >= w - 1;
            // Fractions are dropped before the zero tests, so a height between 0 and 1 counts as
            // empty.
            const float A = std::trunc(row[c]);
            const float B = lastColumn ? 0 : std::trunc(row[c + 1]);
            const float C = lastRow ? 0 : std::trunc(below[c]);
            const float D = lastRow || lastColumn ? 0 : std::trunc(below[c + 1]);
            float v = olderRule ? older(A, B, C, D, fx, fy, lastColumn, lastRow)
                                : zeroAware(A, B, C, D, fx, fy, lastColumn, lastRow);
            // The split works on the blended height: 524287 becomes 1 and 524288 becomes 1048576.
            if (binary)
                v = v == 0 ? 0 : (v < 524288 ? 1 : 1048576);
            out[k] = v;
        }
    }
}
