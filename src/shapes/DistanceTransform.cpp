// The distance transform: a pass down the columns, then the lower envelope of
// parabolas along each row (after Felzenszwalb and Huttenlocher).
#include "shapes/DistanceTransform.h"

#include "core/RowThreads.h"

#include <algorithm>
#include <cstddef>

namespace {

// The one-dimensional transform of f[0 .. n-1] into d: d[q] = min over p of
// (q - p)^2 + f[p]. v and z are the envelope's parabolas and boundaries
// (n and n + 1 entries).
void envelope(const double* f, int n, double* d, int* v, double* z)
{
    int k = 0;
    v[0] = 0;
    z[0] = -DistanceFar;
    z[1] = DistanceFar;
    for (int q = 1; q < n; ++q) {
        const double fq = f[q] + double(q) * double(q);
        double s;
        for (;;) {
            const double p = v[k];
            s = (fq - (f[v[k]] + p * p)) / (2.0 * q - 2.0 * p);
            // A parabola meeting the boundary exactly is popped too.
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        if (s <= z[k]) {
            // Only at k == 0, whose boundary is -far: the new parabola wins everywhere.
            v[0] = q;
            z[1] = DistanceFar;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = DistanceFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double dq = double(q) - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

} // namespace

void distanceTransform(const unsigned char* mask, int width, int height, std::vector<double>& out)
{
    out.assign(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0, 0.0);
    if (width < 1 || height < 1)
        return;
    const size_t w = size_t(width);
    const long long cells = static_cast<long long>(width) * height;

    // Columns. The mask is binary, so a column's transform is the square of
    // the distance to the nearest target in the column (far when it has
    // none): a sweep down and a sweep up, both along whole rows, in bands of
    // columns on threads.
    const int bands = std::max(1, std::min(width / 64, 64));
    RowThreads::run(bands, cells, [&](int first, int last) {
        const size_t c0 = size_t(static_cast<long long>(width) * first / bands);
        const size_t c1 = size_t(static_cast<long long>(width) * last / bands);
        for (int y = 0; y < height; ++y) {
            const unsigned char* m = mask + size_t(y) * w;
            double* row = out.data() + size_t(y) * w;
            const double* above = y > 0 ? row - w : nullptr;
            for (size_t x = c0; x < c1; ++x)
                row[x] = m[x] == 0 ? 0.0 : above && above[x] < DistanceFar ? above[x] + 1 : DistanceFar;
        }
        for (int y = height - 2; y >= 0; --y) {
            double* row = out.data() + size_t(y) * w;
            const double* below = row + w;
            for (size_t x = c0; x < c1; ++x)
                if (below[x] + 1 < row[x])
                    row[x] = below[x] + 1;
        }
        for (int y = 0; y < height; ++y) {
            double* row = out.data() + size_t(y) * w;
            for (size_t x = c0; x < c1; ++x)
                if (row[x] < DistanceFar)
                    row[x] *= row[x];
        }
    });

    // Rows: the envelope over each row of the column result, with scratch
    // arrays once per band of rows.
    RowThreads::run(height, cells, [&](int first, int last) {
        std::vector<double> f(w), d(w), z(w + 1);
        std::vector<int> v(w);
        for (int y = first; y < last; ++y) {
            double* row = out.data() + size_t(y) * w;
            std::copy(row, row + w, f.begin());
            envelope(f.data(), width, d.data(), v.data(), z.data());
            std::copy(d.begin(), d.end(), row);
        }
    });
}
